// Test controls of the account server under /__test/account/: a user's two-step settings and
// secret, e-mail verification, the error of a user's next sign-in or verification, the clock.
import { HttpError, jsonReply, type RequestContext } from '../http.js';
import type { StoredUser } from '../model.js';
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import { bodyFields } from './account-errors.js';
import type { ForcedError, ForcedErrorStep } from './account-state.js';

const STEPS: readonly ForcedErrorStep[] = ['sign-in', 'verify'];

function invalid(message: string): HttpError {
  return new HttpError(400, 'INVALID_REQUEST', message);
}

function objectBody(ctx: RequestContext): Record<string, unknown> {
  const fields = bodyFields(ctx.body);
  if (fields === undefined) throw invalid('the body must be a JSON object');
  return fields;
}

function optionalBoolean(fields: Record<string, unknown>, key: string): boolean | undefined {
  const value = fields[key];
  if (value !== undefined && typeof value !== 'boolean') throw invalid(`${key} must be a boolean`);
  return value;
}

function optionalText(fields: Record<string, unknown>, key: string): string | undefined {
  const value = fields[key];
  if (value !== undefined && typeof value !== 'string') throw invalid(`${key} must be a string`);
  return value;
}

function parseForcedError(fields: Record<string, unknown>): { step: ForcedErrorStep; error: ForcedError } {
  const step = fields.step as ForcedErrorStep;
  if (!STEPS.includes(step)) throw invalid('step must be "sign-in" or "verify"');
  const status = fields.status;
  if (!Number.isInteger(status) || (status as number) < 400 || (status as number) > 599) throw invalid('status must be 400-599');
  const code = optionalText(fields, 'code');
  const message = optionalText(fields, 'message');
  return { step, error: { status: status as number, ...(code === undefined ? {} : { code }), ...(message === undefined ? {} : { message }) } };
}

export function addAccountControls(router: Router, state: DevState): void {
  const { account } = state;
  const userOf = (ctx: RequestContext): StoredUser => {
    const user = state.users.get(ctx.params.id ?? '');
    if (user === undefined) throw new HttpError(404, 'NOT_FOUND', 'no such user');
    return user;
  };
  const describe = (user: StoredUser) => {
    const record = account.recordOf(user.id);
    const now = account.now();
    const trustedDevices = [...account.trustedDevices.values()]
      .filter((device) => device.userId === user.id && device.expiresAt > now)
      .map((device) => ({ expiresAt: new Date(device.expiresAt).toISOString() }));
    return jsonReply(200, {
      userId: user.id,
      twoFactorEnabled: record.twoFactorEnabled,
      totpSecret: record.totpSecret,
      emailVerified: record.emailVerified,
      trustedDevices,
      now,
    });
  };

  router
    .get('/__test/account/users/:id', (ctx) => describe(userOf(ctx)))
    .post('/__test/account/users/:id', (ctx) => {
      const user = userOf(ctx);
      const fields = objectBody(ctx);
      const twoFactorEnabled = optionalBoolean(fields, 'twoFactorEnabled');
      const emailVerified = optionalBoolean(fields, 'emailVerified');
      const record = account.recordOf(user.id);
      if (twoFactorEnabled !== undefined) record.twoFactorEnabled = twoFactorEnabled;
      if (emailVerified !== undefined) record.emailVerified = emailVerified;
      return describe(user);
    })
    .post('/__test/account/users/:id/next-error', (ctx) => {
      const user = userOf(ctx);
      const { step, error } = parseForcedError(objectBody(ctx));
      account.forceError(step, user.id, error);
      return jsonReply(200, { ok: true });
    })
    .post('/__test/account/clock', (ctx) => {
      const advanceMs = objectBody(ctx).advanceMs;
      if (!Number.isInteger(advanceMs) || (advanceMs as number) < 0) throw invalid('advanceMs must be a whole number of at least 0');
      account.advanceClock(advanceMs as number);
      return jsonReply(200, { now: account.now() });
    });
}
