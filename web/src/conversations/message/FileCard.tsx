import { File, FileCode, FileSpreadsheet, FileText, PenTool } from 'lucide-react';
import { fileTypeIcon, formatFileSize, shownFileName, type FileGlyph } from './fileKinds';
import { FileName } from './FileName';
import type { MessageView } from './messageView';
import { openWebAddress } from './openWebAddress';

const GLYPHS: Record<FileGlyph, typeof File> = {
  document: FileText,
  spreadsheet: FileSpreadsheet,
  pen: PenTool,
  code: FileCode,
  plain: File,
};

export function FileCard({ file }: { file: NonNullable<MessageView['file']> }) {
  const icon = fileTypeIcon(file.ext);
  const Glyph = GLYPHS[icon.glyph];
  return (
    <div className="msg-file" title={shownFileName(file.name)} role="button" onClick={() => openWebAddress(file.url)}>
      <span className="msg-file-icon" style={{ background: icon.color }} data-ext={file.ext}>
        <Glyph size={20} />
      </span>
      <span className="msg-file-info">
        <FileName className="msg-file-name" name={file.name} />
        <span className="msg-file-size">{formatFileSize(file.size)}</span>
      </span>
    </div>
  );
}
