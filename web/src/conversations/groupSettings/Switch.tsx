import clsx from 'clsx';

export interface SwitchRowProps {
  label: string;
  sub?: string;
  on: boolean;
  onToggle: () => void;
}

/** A settings row whose right side is an on/off switch. */
export function SwitchRow({ label, sub, on, onToggle }: SwitchRowProps) {
  return (
    <div className="msg-fs-row">
      <div className="msg-fs-row-label">
        <span className="msg-fs-row-text">{label}</span>
        {sub && <span className="msg-fs-row-sub">{sub}</span>}
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={label}
        className={clsx('kit-switch msg-fs-switch', on && 'on')}
        onClick={onToggle}
      >
        <span className="kit-switch-knob msg-fs-switch-knob" />
      </button>
    </div>
  );
}
