// Bearer-token lookup shared by both servers: the account server issues the token and the
// messaging server accepts the same one.
import type { IncomingHttpHeaders } from 'node:http';
import { HttpError } from './http.js';
import type { Session, StoredUser } from './model.js';
import type { DevState } from './state.js';

export function bearerToken(headers: IncomingHttpHeaders): string | undefined {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(headers.authorization ?? '');
  return match?.[1];
}

export function sessionOfRequest(
  state: DevState,
  headers: IncomingHttpHeaders,
): { session: Session; user: StoredUser } | undefined {
  const token = bearerToken(headers);
  return token === undefined ? undefined : state.sessionFor(token);
}

export function requireUser(state: DevState, headers: IncomingHttpHeaders): StoredUser {
  const found = sessionOfRequest(state, headers);
  if (found === undefined) throw new HttpError(401, 'UNAUTHORIZED', '登录已失效，请重新登录');
  return found.user;
}
