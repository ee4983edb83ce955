import { useEffect } from 'react';
import { emit } from '../../host/event';
import { SHARE_STOP_EVENT } from '../../discussions/screenShare/shareOverlay';

// The always-on-top pill of the share-overlay window. It only asks the main window to stop
// sharing; the main window closes it.

function requestStop() {
  emit(SHARE_STOP_EVENT).catch(() => undefined);
}

/** Marks the document as the overlay window's, so the page around the pill takes its colour. */
export const SHARE_OVERLAY_WINDOW_CLASS = 'share-overlay-window';

export function ShareOverlayPage() {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.add(SHARE_OVERLAY_WINDOW_CLASS);
    return () => root.classList.remove(SHARE_OVERLAY_WINDOW_CLASS);
  }, []);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') requestStop();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  return (
    <div className="share-overlay">
      <div className="share-overlay-grab" data-nuvik-drag-region>
        <span className="share-overlay-dot" aria-hidden="true" />
        正在共享屏幕
      </div>
      <button type="button" className="share-overlay-stop" onClick={requestStop}>
        <span className="share-overlay-stop-icon" aria-hidden="true" />
        停止共享
      </button>
    </div>
  );
}
