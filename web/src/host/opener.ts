import { invoke } from './core';

/** Opens an http:, https:, mailto: or tel: address with the system's default handler. */
export function openUrl(url: string): Promise<void> {
  return invoke<void>('plugin:opener|open_url', { url });
}
