// Stands in for the composer until it is part of this build: the input area keeps its place at
// the bottom of the window and sends nothing.

export function ComposerPlaceholder() {
  return (
    <div className="msg-composer-placeholder">
      <textarea className="msg-composer-placeholder-input" disabled aria-disabled="true" />
    </div>
  );
}
