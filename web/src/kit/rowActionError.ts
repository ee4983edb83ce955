export const ROW_ACTION_FALLBACK_ERROR = '操作失败，请稍后重试';

// Messaging-server failures carry the server's own Chinese message; the error is recognised
// by its name so this kit does not depend on the REST client.
export function rowActionErrorText(error: unknown): string {
  if (error instanceof Error && error.name === 'ApiError' && error.message) return error.message;
  return ROW_ACTION_FALLBACK_ERROR;
}
