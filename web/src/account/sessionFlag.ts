// "This window holds a signed-in session": survives reloads of the window, not restarts.

export const SESSION_FLAG_KEY = 'nv_session_active';

export function setSessionFlag(): void {
  try {
    window.sessionStorage.setItem(SESSION_FLAG_KEY, '1');
  } catch {
    // A reload then shows the login page; nothing else depends on it.
  }
}

export function clearSessionFlag(): void {
  try {
    window.sessionStorage.removeItem(SESSION_FLAG_KEY);
  } catch {
    // Nothing to undo.
  }
}

export function hasSessionFlag(): boolean {
  try {
    return window.sessionStorage.getItem(SESSION_FLAG_KEY) === '1';
  } catch {
    return false;
  }
}
