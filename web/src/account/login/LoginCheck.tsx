import { Check } from 'lucide-react';

/** One of the login page's custom check boxes. */
export function LoginCheck({
  label,
  checked,
  disabled,
  onToggle,
}: {
  label: string;
  checked: boolean;
  disabled: boolean;
  onToggle(): void;
}) {
  return (
    <label className="login-check">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={onToggle} />
      <span className="login-check-box" aria-hidden="true">
        {checked && <Check size={11} strokeWidth={3} />}
      </span>
      {label}
    </label>
  );
}
