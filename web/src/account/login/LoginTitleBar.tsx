import { Minus, X } from 'lucide-react';
import { isDesktopHost } from '../../theme/platform';
import { getCurrentWindow } from '../../host/window';

function windowControl(action: 'minimize' | 'close') {
  const window = getCurrentWindow();
  (action === 'minimize' ? window.minimize() : window.close()).catch(() => undefined);
}

/** Stands in for the missing window frame: a drag region, and inside the host its two buttons. */
export function LoginTitleBar() {
  return (
    <div className="login-titlebar" data-nuvik-drag-region>
      <span className="login-brand">Nuvik</span>
      {isDesktopHost && (
        <div className="login-window-buttons">
          <button type="button" className="login-window-btn" title="最小化" aria-label="最小化" onClick={() => windowControl('minimize')}>
            <Minus size={14} />
          </button>
          <button
            type="button"
            className="login-window-btn login-window-close"
            title="关闭"
            aria-label="关闭"
            onClick={() => windowControl('close')}
          >
            <X size={14} />
          </button>
        </div>
      )}
    </div>
  );
}
