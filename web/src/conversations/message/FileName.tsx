import { fileNameParts } from './fileKinds';

/** A file name cut with an ellipsis before its extension, which stays whole and reads left to right
 * (the tooltip of the element around it is `shownFileName`, the same text). */
export function FileName({ name, className }: { name: string; className: string }) {
  const { stem, ext } = fileNameParts(name);
  return (
    <span className={className}>
      <span className="msg-file-stem">{stem}</span>
      {ext !== '' && <span className="msg-file-ext">{ext}</span>}
    </span>
  );
}
