// What only the account server keeps: two-step settings and secrets, pending verifications,
// trusted devices, uploaded avatar files, the errors tests line up, and a clock tests can move.
import { randomBytes } from 'node:crypto';
import type { SeedName } from '../seed.js';
import type { RgbaImage } from './images/rgba.js';
import { generateTotpSecret } from './totp.js';

export interface AccountRecord {
  twoFactorEnabled: boolean;
  /** Base32 seed of the one-time codes. */
  totpSecret: string;
  emailVerified: boolean;
  /** Time step of the last accepted code; a code is good once. */
  lastTotpStep: number;
}

/** A reply a test asked for: `code` and `message` form the body; neither means an empty body. */
export interface ForcedError {
  status: number;
  code?: string;
  message?: string;
}

export type ForcedErrorStep = 'sign-in' | 'verify';

export interface TwoFactorChallenge {
  userId: string;
  expiresAt: number;
  failures: number;
}

export interface TrustedDevice {
  userId: string;
  expiresAt: number;
}

export interface AvatarFile {
  id: string;
  ownerId: string;
  contentType: string;
  bytes: Buffer;
  image: RgbaImage;
}

// The demo's two-step user, so the verification screen can be shown without the controls;
// an authenticator app takes this secret from the README.
const DEMO_TWO_FACTOR: Record<string, string> = { u_zhou: 'NUVIKDEMOZHOUMENGQITWOSTEPSECRET' };

export function randomToken(): string {
  return randomBytes(32).toString('base64url');
}

export class AccountState {
  private readonly records = new Map<string, AccountRecord>();
  readonly challenges = new Map<string, TwoFactorChallenge>();
  readonly trustedDevices = new Map<string, TrustedDevice>();
  readonly avatarFiles = new Map<string, AvatarFile>();
  private readonly forcedErrors = new Map<string, ForcedError>();
  private clockOffsetMs = 0;

  reset(seed: SeedName): void {
    this.records.clear();
    this.challenges.clear();
    this.trustedDevices.clear();
    this.avatarFiles.clear();
    this.forcedErrors.clear();
    this.clockOffsetMs = 0;
    if (seed === 'demo') {
      for (const [userId, secret] of Object.entries(DEMO_TWO_FACTOR)) {
        this.records.set(userId, { twoFactorEnabled: true, totpSecret: secret, emailVerified: true, lastTotpStep: -1 });
      }
    }
  }

  /** Milliseconds since the epoch on the account server's clock. */
  now(): number {
    return Date.now() + this.clockOffsetMs;
  }

  advanceClock(ms: number): void {
    this.clockOffsetMs += ms;
  }

  /** The user's record, made on first use with a fresh secret and two-step off. */
  recordOf(userId: string): AccountRecord {
    let record = this.records.get(userId);
    if (record === undefined) {
      record = { twoFactorEnabled: false, totpSecret: generateTotpSecret(), emailVerified: true, lastTotpStep: -1 };
      this.records.set(userId, record);
    }
    return record;
  }

  forceError(step: ForcedErrorStep, userId: string, error: ForcedError): void {
    this.forcedErrors.set(`${step}:${userId}`, error);
  }

  /** The error lined up for the user's next request of this step, used up by taking it. */
  takeForcedError(step: ForcedErrorStep, userId: string): ForcedError | undefined {
    const key = `${step}:${userId}`;
    const error = this.forcedErrors.get(key);
    this.forcedErrors.delete(key);
    return error;
  }
}
