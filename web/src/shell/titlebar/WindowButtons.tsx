import { Copy, Minus, Square, X } from 'lucide-react';
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from './windowControls';
import { useMaximized } from './useMaximized';

/** Minimise, maximise or restore, and close; the caller shows them only inside the desktop host. */
export function WindowButtons() {
  const maximized = useMaximized();
  const maximizeLabel = maximized ? '还原' : '最大化';
  return (
    <div className="tb-window-buttons">
      <button type="button" className="tb-window-btn" title="最小化" aria-label="最小化" onClick={minimizeWindow}>
        <Minus size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="tb-window-btn"
        title={maximizeLabel}
        aria-label={maximizeLabel}
        onClick={toggleMaximizeWindow}
      >
        {maximized ? (
          <Copy size={14} className="tb-restore-icon" aria-hidden="true" />
        ) : (
          <Square size={13} aria-hidden="true" />
        )}
      </button>
      <button type="button" className="tb-window-btn tb-close" title="关闭" aria-label="关闭" onClick={closeWindow}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
