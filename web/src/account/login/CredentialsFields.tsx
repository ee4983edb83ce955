import { ChevronDown, Eye, EyeOff, Lock, User } from 'lucide-react';
import { useRef } from 'react';
import { useDismiss } from '../../kit';
import { LoginCheck } from './LoginCheck';
import { SavedAccountMenu } from './SavedAccountMenu';
import type { LoginForm } from './useLoginForm';

/** Account, password and the two options. */
export function CredentialsFields({ form }: { form: LoginForm }) {
  const fieldRef = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const busy = form.phase !== 'idle';
  const hasAccounts = form.accounts.length > 0;
  useDismiss([fieldRef, menuRef], form.closeMenu, { enabled: form.menuOpen, escape: false });

  return (
    <>
      <div className="login-field-wrap login-reveal">
        <div className="login-field" ref={fieldRef}>
          <User className="login-field-icon" size={16} aria-hidden="true" />
          <input
            className="login-input"
            placeholder="用户名或邮箱"
            autoComplete="username"
            autoFocus
            value={form.identifier}
            disabled={busy}
            onChange={(event) => form.setIdentifier(event.target.value)}
          />
          {hasAccounts && (
            <button
              type="button"
              className={`kit-ghost-btn login-field-btn login-menu-toggle${form.menuOpen ? ' is-open' : ''}`}
              title="切换账号"
              aria-label="切换账号"
              aria-expanded={form.menuOpen}
              tabIndex={-1}
              disabled={busy}
              onClick={form.toggleMenu}
            >
              <ChevronDown size={16} />
            </button>
          )}
        </div>
        {form.menuOpen && hasAccounts && (
          <SavedAccountMenu
            ref={menuRef}
            accounts={form.accounts}
            onChoose={form.chooseAccount}
            onRemove={form.removeAccount}
          />
        )}
      </div>
      <div className="login-field login-reveal">
        <Lock className="login-field-icon" size={16} aria-hidden="true" />
        <input
          className="login-input"
          type={form.showPassword ? 'text' : 'password'}
          placeholder="密码"
          autoComplete="current-password"
          value={form.password}
          disabled={busy}
          onChange={(event) => form.editPassword(event.target.value, event.target.selectionStart)}
        />
        <button
          type="button"
          className="kit-ghost-btn login-field-btn"
          title={form.showPassword ? '隐藏密码' : '显示密码'}
          aria-label={form.showPassword ? '隐藏密码' : '显示密码'}
          tabIndex={-1}
          disabled={busy || form.passwordRemembered}
          onClick={form.toggleShowPassword}
        >
          {form.showPassword ? <EyeOff size={16} /> : <Eye size={16} />}
        </button>
      </div>
      <div className="login-options login-reveal">
        <LoginCheck
          label="记住密码"
          checked={form.options.remember}
          disabled={busy}
          onToggle={() => form.toggleOption('remember')}
        />
        <LoginCheck
          label="自动登录"
          checked={form.options.autoLogin}
          disabled={busy}
          onToggle={() => form.toggleOption('autoLogin')}
        />
      </div>
    </>
  );
}
