import { Shield } from 'lucide-react';
import { LoginCheck } from './LoginCheck';
import type { LoginForm } from './useLoginForm';

/** The one-time code step of a sign-in with two-step verification. */
export function TwoStepFields({ form }: { form: LoginForm }) {
  const busy = form.phase !== 'idle';
  return (
    <>
      <p className="login-hint login-reveal">请输入身份验证器 App 中的 6 位验证码</p>
      <div className="login-field login-reveal">
        <Shield className="login-field-icon" size={16} aria-hidden="true" />
        <input
          className="login-input login-code-input"
          inputMode="numeric"
          autoComplete="one-time-code"
          placeholder="6 位验证码"
          autoFocus
          value={form.code}
          disabled={busy}
          onChange={(event) => form.setCode(event.target.value)}
        />
      </div>
      <div className="login-options login-reveal">
        <LoginCheck
          label="信任此设备（30 天内免验证）"
          checked={form.trustDevice}
          disabled={busy}
          onToggle={() => form.setTrustDevice(!form.trustDevice)}
        />
      </div>
    </>
  );
}
