import { ApiError } from '../../messaging/api';

/** The server's message of a failed store action, else the fixed text of the place it failed in. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError && error.message ? error.message : fallback;
}
