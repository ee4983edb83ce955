// Message content may carry any address; only web addresses leave the page, through the
// system's handler in the host and a new, unlinked tab in a browser.

import { openUrl } from '../../host/opener';
import { isDesktopHost } from '../../theme/platform';

export function isWebAddress(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/** Returns whether the address was handed on. */
export function openWebAddress(url: string, desktop: boolean = isDesktopHost): boolean {
  if (!isWebAddress(url)) return false;
  if (desktop) void openUrl(url).catch(() => undefined);
  else window.open(url, '_blank', 'noopener,noreferrer');
  return true;
}
