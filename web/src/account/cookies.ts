// Set-Cookie values of sign-in replies, as far as the client needs them: the verification
// cookie handed back for two-step verification, and the trust-device cookie.

export interface ParsedCookie {
  name: string;
  value: string;
  expired: boolean;
}

export function parseSetCookie(setCookie: string): ParsedCookie | null {
  const [first = '', ...attributes] = setCookie.split(';');
  const equals = first.indexOf('=');
  if (equals < 1) return null;
  const expired = attributes.some((attribute) => {
    const [key = '', value = ''] = attribute.split('=');
    return key.trim().toLowerCase() === 'max-age' && value.trim() === '0';
  });
  return { name: first.slice(0, equals).trim(), value: first.slice(equals + 1).trim(), expired };
}

/** The Cookie header for the verification request: every live cookie of the reply. */
export function verificationCookie(setCookies: readonly string[]): string {
  return setCookies
    .map(parseSetCookie)
    .filter((cookie): cookie is ParsedCookie => cookie !== null && !cookie.expired && cookie.value !== '')
    .map((cookie) => `${cookie.name}=${cookie.value}`)
    .join('; ');
}

/**
 * What a reply does to the stored trust-device cookie: undefined leaves it, null removes it,
 * a text replaces it. The last trust-device cookie of the reply decides.
 */
export function trustCookieChange(setCookies: readonly string[]): string | null | undefined {
  let change: string | null | undefined;
  for (const setCookie of setCookies) {
    const cookie = parseSetCookie(setCookie);
    if (cookie === null || !cookie.name.includes('trust_device')) continue;
    change = cookie.expired || cookie.value === '' ? null : `${cookie.name}=${cookie.value}`;
  }
  return change;
}
