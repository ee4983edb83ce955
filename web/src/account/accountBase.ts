import { trimTrailingSlashes } from '../messaging/api/baseUrl';
import { settings } from '../settings';

// Addresses of the account server (single sign-on).

export const ACCOUNT_BASE_URL: string = trimTrailingSlashes(settings.accountBaseUrl);
export const AUTH_API_BASE: string = `${ACCOUNT_BASE_URL}/api/auth`;

/** The account server's host as the login page's footer shows it. */
export function accountHostLabel(baseUrl: string): string {
  return baseUrl.replace(/^https?:\/\//i, '');
}

export const ACCOUNT_HOST_LABEL: string = accountHostLabel(ACCOUNT_BASE_URL);
