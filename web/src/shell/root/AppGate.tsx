import { useEffect } from 'react';
import { useAuth } from '../../account/AuthProvider';
import { CallProvider } from '../../calls';
import { LoginPage } from '../../account/login/LoginPage';
import { ChatStoreProvider } from '../../messaging/store';
import { MainShell } from '../MainShell';
import { SplashScreen } from './SplashScreen';
import { applyWindowPreset } from './windowPresets';

/** Switches between splash, login page and the signed-in tree, and sizes the window to match. */
export function AppGate() {
  const { status, token } = useAuth();

  useEffect(() => {
    if (status === 'anon') void applyWindowPreset('login');
    else if (status === 'authed') void applyWindowPreset('main');
  }, [status]);

  // Keyed by the token: another account never inherits the previous one's state.
  const key = token ?? 'none';
  if (status === 'loading') return <SplashScreen key={key} />;
  if (status === 'anon') return <LoginPage key={key} />;
  return (
    <ChatStoreProvider key={key}>
      <CallProvider>
        <MainShell initialModule="messenger" />
      </CallProvider>
    </ChatStoreProvider>
  );
}
