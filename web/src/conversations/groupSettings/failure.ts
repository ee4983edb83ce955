// How a failed group action reads in the panel.

import { ApiError } from '../../messaging';

export const ACTION_FAILED = '操作失败，请稍后重试';

export function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError && error.message ? error.message : fallback;
}

/** Another manager handled the join request first: nothing is left to do or report. */
export function isAlreadyHandled(error: unknown): boolean {
  return error instanceof ApiError && (error.status === 404 || error.code === 'REQUEST_NOT_FOUND');
}
