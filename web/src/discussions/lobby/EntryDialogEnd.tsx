export interface EntryDialogEndProps {
  error: string | null;
  busy: boolean;
  /** The submit button's text, and its text while the request runs. */
  label: string;
  busyLabel: string;
  /** Disabled beyond the busy state (an empty field). */
  submitDisabled?: boolean;
  onCancel: () => void;
  onSubmit: () => void;
}

/** The error line under the form and the cancel and submit buttons of an entry dialog. */
export function EntryDialogEnd({ error, busy, label, busyLabel, submitDisabled = false, onCancel, onSubmit }: EntryDialogEndProps) {
  return (
    <>
      {error !== null && (
        <p className="afd-hint error" role="alert">
          {error}
        </p>
      )}
      <div className="dlob-footer">
        <button type="button" className="btn-plain" disabled={busy} onClick={onCancel}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={busy || submitDisabled} onClick={onSubmit}>
          {busy ? busyLabel : label}
        </button>
      </div>
    </>
  );
}
