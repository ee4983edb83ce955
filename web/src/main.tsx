import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { shouldResumeSession } from './account/resume';
import { App, isShareOverlay } from './shell/root/App';
import { loadLoginPage } from './shell/root/lazyLoginPage';
import { loadSignedInApp } from './shell/root/lazySignedInApp';
import { ShareOverlayPage } from './shell/root/ShareOverlayPage';
import { initWindow } from './shell/root/windowPresets';
import { applyStoredTheme } from './theme/theme';

applyStoredTheme();

const container = document.getElementById('root');
if (container) {
  const root = createRoot(container);
  if (isShareOverlay(window.location.search)) {
    root.render(
      <StrictMode>
        <ShareOverlayPage />
      </StrictMode>,
    );
  } else {
    root.render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    const resume = shouldResumeSession();
    // A resumed session needs the signed-in tree at once: fetch it while the session is checked;
    // any other start shows the login page after the splash.
    if (resume) void loadSignedInApp();
    else void loadLoginPage();
    void initWindow(resume);
  }
}
