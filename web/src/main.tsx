import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { applyStoredTheme } from './theme/theme';
import { hostPlatform, isDesktopHost } from './theme/platform';

applyStoredTheme();

function StartPage() {
  return (
    <main className="start-page" data-platform={hostPlatform} data-desktop-host={String(isDesktopHost)}>
      Nuvik
    </main>
  );
}

const container = document.getElementById('root');
if (container) {
  createRoot(container).render(
    <StrictMode>
      <StartPage />
    </StrictMode>,
  );
}
