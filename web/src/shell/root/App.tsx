import { AuthProvider } from '../../account/AuthProvider';
import { hostPlatform, isDesktopHost } from '../../theme/platform';
import { AppGate } from './AppGate';
import { prefetchSignedIn } from './lazySignedInApp';

export function isShareOverlay(search: string): boolean {
  return new URLSearchParams(search).get('overlay') === 'share';
}

/** The page of the main window; the platform flags ride on its frame for styling. */
export function App() {
  return (
    <div className="app-frame" data-platform={hostPlatform} data-desktop-host={String(isDesktopHost)}>
      <AuthProvider onSignedIn={prefetchSignedIn}>
        <AppGate />
      </AuthProvider>
    </div>
  );
}
