// The bearer token of the account session. It also authorises the messaging server, so the
// REST client and the WebSocket read it afresh for every request.

export const TOKEN_KEY = 'nv_bearer_token';

export function readToken(): string | null {
  try {
    const token = window.sessionStorage.getItem(TOKEN_KEY);
    return token === null || token === '' ? null : token;
  } catch {
    return null;
  }
}
