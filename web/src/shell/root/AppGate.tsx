import { Suspense, useDeferredValue, useEffect, useMemo } from 'react';
import { useAuth } from '../../account/AuthProvider';
import { LoginPage } from './lazyLoginPage';
import { SignedInApp } from './lazySignedInApp';
import { SplashScreen } from './SplashScreen';
import { applyWindowPreset } from './windowPresets';

/** Switches between splash, login page and the signed-in tree, and sizes the window to match. */
export function AppGate() {
  const { status: current, token: currentToken } = useAuth();
  // Shown through a deferred value: while the script of the login page or of the signed-in
  // tree is still coming, the screen before it stays up instead of a fallback.
  const shown = useMemo(() => ({ status: current, token: currentToken }), [current, currentToken]);
  const { status, token } = useDeferredValue(shown);

  useEffect(() => {
    if (status === 'anon') void applyWindowPreset('login');
    else if (status === 'authed') void applyWindowPreset('main');
  }, [status]);

  // Keyed by the token: another account never inherits the previous one's state.
  const key = token ?? 'none';
  return (
    <Suspense fallback={<SplashScreen />}>
      {status === 'loading' ? (
        <SplashScreen key={key} />
      ) : status === 'anon' ? (
        <LoginPage key={key} />
      ) : (
        <SignedInApp key={key} />
      )}
    </Suspense>
  );
}
