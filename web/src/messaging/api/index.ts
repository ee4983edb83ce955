export { MESSAGING_BASE_URL, resolveMediaUrl, trimTrailingSlashes } from './baseUrl';
export {
  ApiError,
  INVALID_REQUEST_MESSAGE,
  NETWORK_ERROR_MESSAGE,
  networkError,
  readApiError,
  type ApiErrorCode,
} from './error';
export { dropDeadConnections, onNetworkFailure } from './connections';
export { serverNow } from './serverClock';
export { apiRequest, apiUpload, type HttpMethod, type RequestOptions, type UploadSize } from './client';
export type { ReplyReader } from './read/reply';
export { buildSearchQuery, type MessagePageQuery, type PagingQuery, type SearchPaging } from './path';
export * from './records';
export * from './endpoints';
