import { Check, LoaderCircle, ShieldCheck, User } from 'lucide-react';
import { useLayoutEffect, useRef, type FormEvent } from 'react';
import { ACCOUNT_HOST_LABEL } from '../accountBase';
import { CredentialsFields } from './CredentialsFields';
import { LoginHeader } from './LoginHeader';
import { playLoginEntry } from './loginMotion';
import { CODE_LENGTH } from './loginRules';
import { LoginTitleBar } from './LoginTitleBar';
import { TwoStepFields } from './TwoStepFields';
import { useLoginForm } from './useLoginForm';

/** The page shown while nobody is signed in, in the small fixed window. */
export function LoginPage() {
  const rootRef = useRef<HTMLDivElement>(null);
  const form = useLoginForm(rootRef);

  useLayoutEffect(() => {
    if (!rootRef.current) return undefined;
    return playLoginEntry(rootRef.current);
  }, []);

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    form.submit();
  };

  const blocked = form.phase !== 'idle' || (form.twoStep && form.code.length !== CODE_LENGTH);
  return (
    <div className="login-root" ref={rootRef}>
      <LoginTitleBar />
      <LoginHeader />
      <form className="login-card" onSubmit={onSubmit} noValidate>
        <div className="login-tile">{form.twoStep ? <ShieldCheck size={30} /> : <User size={30} />}</div>
        <h1 className="login-title">{form.twoStep ? '两步验证' : '登录 Nuvik'}</h1>
        {form.twoStep ? <TwoStepFields form={form} /> : <CredentialsFields form={form} />}
        <div className="login-error" role="alert">
          {form.error !== null && (
            <span key={form.error} className="login-error-text">
              {form.error}
            </span>
          )}
        </div>
        <button
          type="submit"
          className="login-submit login-reveal"
          disabled={blocked}
          aria-busy={form.phase !== 'idle'}
        >
          {form.phase === 'submitting' ? (
            <LoaderCircle className="login-spin" size={18} aria-hidden="true" />
          ) : form.phase === 'success' ? (
            <Check className="login-done" size={18} aria-hidden="true" />
          ) : form.twoStep ? (
            '验证并登录'
          ) : (
            '登录'
          )}
        </button>
        {form.twoStep && (
          <button type="button" className="login-link" disabled={form.phase !== 'idle'} onClick={form.backToPassword}>
            返回账号密码登录
          </button>
        )}
        <p className="login-footer login-reveal">纽维统一账号 · {ACCOUNT_HOST_LABEL}</p>
      </form>
    </div>
  );
}
