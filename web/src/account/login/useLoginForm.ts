import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { TotpError } from '../accountClient';
import { useAuth } from '../AuthProvider';
import {
  autoLoginAccount,
  lastSavedAccount,
  listSavedAccounts,
  removeSavedAccount,
  type ListedAccount,
} from '../savedAccounts';
import { playLoginSuccess } from './loginMotion';
import { CODE_LENGTH, sanitizeCode, toggleOption, typedOverRemembered, type LoginOptions } from './loginRules';

export type LoginPhase = 'idle' | 'submitting' | 'success';

type Verify = (code: string, trustDevice: boolean) => Promise<void>;

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

/** The login page's state and actions; the components only render them. */
export function useLoginForm(rootRef: RefObject<HTMLElement | null>) {
  const { signIn } = useAuth();
  const [initial] = useState(lastSavedAccount);
  const [identifier, setIdentifier] = useState(initial?.identifier ?? '');
  const [password, setPassword] = useState(initial?.password ?? '');
  // The remembered password while it still fills the field: it is never shown in clear.
  const [remembered, setRemembered] = useState<string | null>(initial?.password ?? null);
  const [showPassword, setShowPassword] = useState(false);
  const [options, setOptions] = useState<LoginOptions>({
    remember: initial?.remember ?? true,
    autoLogin: initial?.autoLogin ?? false,
  });
  const [accounts, setAccounts] = useState<ListedAccount[]>(listSavedAccounts);
  const [menuOpen, setMenuOpen] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [phase, setPhase] = useState<LoginPhase>('idle');
  const [verify, setVerify] = useState<Verify | null>(null);
  const [code, setCode] = useState('');
  const [trustDevice, setTrustDevice] = useState(false);

  const onValidated = useCallback(async () => {
    setPhase('success');
    await playLoginSuccess(rootRef.current);
  }, [rootRef]);

  const submitCredentials = useCallback(
    async (id: string, secret: string, chosen: LoginOptions) => {
      if (id.trim() === '' || secret === '') {
        setError('请输入账号和密码');
        return;
      }
      setError(null);
      setPhase('submitting');
      try {
        const result = await signIn(id, secret, {
          remember: chosen.remember || chosen.autoLogin,
          autoLogin: chosen.autoLogin,
          onValidated,
        });
        if (result.twoFactor) {
          setCode('');
          setTrustDevice(false);
          setVerify(() => result.verify);
          setPhase('idle');
        }
      } catch (failure) {
        setError(errorText(failure, '登录失败,请重试'));
        setPhase('idle');
      }
    },
    [signIn, onValidated],
  );

  const submitCode = useCallback(async () => {
    if (!verify || code.length !== CODE_LENGTH) return;
    setError(null);
    setPhase('submitting');
    try {
      await verify(code, trustDevice);
    } catch (failure) {
      if (failure instanceof TotpError && failure.expired) setVerify(null);
      setCode('');
      setError(errorText(failure, '验证失败,请重试'));
      setPhase('idle');
    }
  }, [verify, code, trustDevice]);

  const autoAttempted = useRef(false);
  useEffect(() => {
    if (autoAttempted.current) return;
    autoAttempted.current = true;
    const account = autoLoginAccount();
    if (account?.password !== undefined) {
      void submitCredentials(account.identifier, account.password, { remember: true, autoLogin: true });
    }
  }, [submitCredentials]);

  return {
    identifier,
    password,
    passwordRemembered: remembered !== null,
    showPassword: showPassword && remembered === null,
    options,
    accounts,
    menuOpen,
    error,
    phase,
    twoStep: verify !== null,
    code,
    trustDevice,

    setIdentifier,
    editPassword(next: string, caret: number | null) {
      if (remembered !== null) {
        setRemembered(null);
        setPassword(typedOverRemembered(remembered, next, caret));
      } else {
        setPassword(next);
      }
    },
    toggleShowPassword: () => setShowPassword((shown) => !shown),
    toggleOption: (option: keyof LoginOptions) => setOptions((current) => toggleOption(current, option)),
    toggleMenu: () => setMenuOpen((open) => !open),
    closeMenu: () => setMenuOpen(false),
    chooseAccount(account: ListedAccount) {
      setIdentifier(account.identifier);
      setPassword(account.password ?? '');
      setRemembered(account.password ?? null);
      setOptions({ remember: account.remember, autoLogin: account.autoLogin });
      setError(null);
      setMenuOpen(false);
    },
    removeAccount(account: ListedAccount) {
      removeSavedAccount(account.identifier);
      const left = listSavedAccounts();
      setAccounts(left);
      if (left.length === 0) setMenuOpen(false);
      if (account.identifier === identifier) {
        setPassword('');
        setRemembered(null);
      }
    },
    setCode: (input: string) => setCode(sanitizeCode(input)),
    setTrustDevice,
    submit() {
      if (phase !== 'idle') return;
      if (verify) void submitCode();
      else void submitCredentials(identifier, password, options);
    },
    backToPassword() {
      setVerify(null);
      setCode('');
      setError(null);
    },
  };
}

export type LoginForm = ReturnType<typeof useLoginForm>;
