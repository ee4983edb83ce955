// The control API that tests use over HTTP, on both listeners, only in test mode. One
// control plane serves both servers: the log and the faults name the server they concern.
import type { ServerResponse } from 'node:http';
import { addAccountControls } from './account/account-controls.js';
import { addMessagingControls } from './messaging/test-controls.js';
import { CorruptionTable, parseCorruptionSpec } from './corruptions.js';
import { FaultTable, faultReply, parseFaultSpec } from './faults.js';
import { HeldRequests } from './held-requests.js';
import { HttpError, jsonReply, type Reply, type RequestContext, type ServerName } from './http.js';
import { toAccountUser, type StoredUser } from './model.js';
import { RequestLog } from './request-log.js';
import { Router } from './router.js';
import type { DevState } from './state.js';
import type { WsHub } from './ws-hub.js';

export const CONTROL_PREFIX = '/__test/';

const RESET_CLOSE_CODE = 1012;
const MAX_CLOSE_REASON_BYTES = 123;

/** Close codes an endpoint may send: the registered ones that are not reserved, and 3000-4999. */
function isSendableCloseCode(code: unknown): code is number {
  if (!Number.isInteger(code)) return false;
  const value = code as number;
  return (value >= 1000 && value <= 1014 && ![1004, 1005, 1006].includes(value)) || (value >= 3000 && value <= 4999);
}

function fields(body: unknown): Record<string, unknown> {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    throw new HttpError(400, 'INVALID_REQUEST', 'the body must be a JSON object');
  }
  return body as Record<string, unknown>;
}

function invalid(message: string): HttpError {
  return new HttpError(400, 'INVALID_REQUEST', message);
}

export class TestControls {
  readonly log = new RequestLog();
  readonly faults = new FaultTable();
  readonly corruptions = new CorruptionTable();
  private readonly held = new HeldRequests();
  private readonly router = new Router();

  constructor(
    private readonly state: DevState,
    private readonly hub: WsHub,
  ) {
    this.addRoutes();
    addAccountControls(this.router, this.state);
    addMessagingControls(this.router, this.state.messaging, this.hub);
    this.hub.makeFramesWith((userId, event) => this.corruptions.corruptEvent(userId, event));
  }

  owns(path: string): boolean {
    return path.startsWith(CONTROL_PREFIX);
  }

  dispatch(ctx: Omit<RequestContext, 'params'>): Promise<Reply> {
    return this.router.dispatch(ctx);
  }

  /**
   * Applies the fault set for this request, if any. Returns the reply to send instead of
   * the normal one, 'continue' to answer normally, or 'dropped' when a release cut it off.
   */
  async applyFault(server: ServerName, method: string, path: string, res: ServerResponse): Promise<Reply | 'continue' | 'dropped'> {
    const action = this.faults.take(server, method, path);
    if (action === undefined) return 'continue';
    switch (action.kind) {
      case 'status':
      case 'text':
        return faultReply(action);
      case 'delay':
        return (await this.held.wait(res, action.ms)) ? 'continue' : 'dropped';
      case 'hold':
        return (await this.held.hold(res)) ? 'continue' : 'dropped';
      case 'hang':
        await this.held.wait(res);
        return 'dropped';
    }
  }

  reset(): void {
    this.state.reset();
    this.faults.clear();
    this.corruptions.clear();
    this.log.clear();
    this.held.releaseAll();
    this.hub.closeAll(RESET_CLOSE_CODE, 'reset');
  }

  /** Lets every held request go, for shutting down. */
  releaseAll(): void {
    this.held.releaseAll();
  }

  private addRoutes(): void {
    const ok = jsonReply(200, { ok: true });
    this.router
      .get('/__test/log', (ctx) => {
        const server = ctx.query.get('server');
        if (server !== null && server !== 'account' && server !== 'messaging') throw invalid('server must be "account" or "messaging"');
        return jsonReply(200, { entries: this.log.list(server ?? undefined) });
      })
      .delete('/__test/log', () => {
        this.log.clear();
        return ok;
      })
      .get('/__test/faults', () => jsonReply(200, { faults: this.faults.list() }))
      .post('/__test/faults', (ctx) => jsonReply(201, { fault: this.faults.add(parseFaultSpec(ctx.body)) }))
      .delete('/__test/faults', () => {
        this.faults.clear();
        return ok;
      })
      .delete('/__test/faults/:id', (ctx) => {
        if (!this.faults.remove(ctx.params.id ?? '')) throw new HttpError(404, 'NOT_FOUND', 'no such fault');
        return ok;
      })
      .get('/__test/corrupt', () => jsonReply(200, { corruptions: this.corruptions.list() }))
      .post('/__test/corrupt', (ctx) => {
        const spec = parseCorruptionSpec(ctx.body);
        if (spec.target.kind === 'event' && spec.target.userId !== undefined) this.existingUser(spec.target.userId);
        return jsonReply(201, { corruption: this.corruptions.add(spec) });
      })
      .delete('/__test/corrupt', () => {
        this.corruptions.clear();
        return ok;
      })
      .delete('/__test/corrupt/:id', (ctx) => {
        if (!this.corruptions.remove(ctx.params.id ?? '')) throw new HttpError(404, 'NOT_FOUND', 'no such corruption');
        return ok;
      })
      .get('/__test/held', () => jsonReply(200, { held: this.held.heldCount() }))
      .post('/__test/held/answer', () => jsonReply(200, { answered: this.held.answerHeld() }))
      .post('/__test/sessions', (ctx) => {
        const user = this.existingUser(fields(ctx.body).userId);
        const session = this.state.createSession(user.id);
        return jsonReply(201, { token: session.token, session, user: toAccountUser(user) });
      })
      .post('/__test/push', (ctx) => {
        const body = fields(ctx.body);
        const user = this.existingUser(body.userId);
        if (body.event === undefined) throw invalid('event is required');
        return jsonReply(200, { delivered: this.hub.push(user.id, body.event) });
      })
      .post('/__test/close', (ctx) => {
        const body = fields(ctx.body);
        const user = this.existingUser(body.userId);
        if (!isSendableCloseCode(body.code)) throw invalid('code must be 1000-1003, 1007-1014 or 3000-4999');
        const reason = body.reason ?? '';
        if (typeof reason !== 'string' || Buffer.byteLength(reason) > MAX_CLOSE_REASON_BYTES) {
          throw invalid(`reason must be a string of at most ${MAX_CLOSE_REASON_BYTES} bytes`);
        }
        return jsonReply(200, { closed: this.hub.closeUser(user.id, body.code, reason) });
      })
      .post('/__test/reset', () => {
        this.reset();
        return ok;
      });
  }

  private existingUser(value: unknown): StoredUser {
    const user = typeof value === 'string' ? this.state.users.get(value) : undefined;
    if (user === undefined) throw invalid('userId must name a user');
    return user;
  }
}
