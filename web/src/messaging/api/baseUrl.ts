// The messaging server's base address. REST paths, uploads, server-relative media addresses
// and the WebSocket address are all appended to it, so its trailing slashes go once, here.

import { settings } from '../../settings';

export function trimTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}

export const MESSAGING_BASE_URL = trimTrailingSlashes(settings.messagingBaseUrl);

/** Server-relative addresses (every text beginning with "/", "//" included) load from the messaging server. */
export function resolveMediaUrl(url: string, baseUrl: string = MESSAGING_BASE_URL): string {
  return url.startsWith('/') ? baseUrl + url : url;
}
