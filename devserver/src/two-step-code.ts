// Prints the current two-step code of each demo user with two-step verification on, so the
// demo can be signed into without an authenticator app: node devserver/dist/two-step-code.js
import { pathToFileURL } from 'node:url';
import { AccountState } from './account/account-state.js';
import { TOTP_STEP_SECONDS, totp } from './account/totp.js';
import { buildSeed } from './seed.js';

export interface DemoTwoStepCode {
  username: string;
  name: string;
  code: string;
  secondsLeft: number;
}

/** The codes a freshly seeded demo server accepts at the given time. */
export function demoTwoStepCodes(timeMs: number): DemoTwoStepCode[] {
  const accounts = new AccountState();
  accounts.reset('demo');
  const secondsLeft = TOTP_STEP_SECONDS - (Math.floor(timeMs / 1000) % TOTP_STEP_SECONDS);
  return buildSeed('demo')
    .users.filter((user) => accounts.recordOf(user.id).twoFactorEnabled)
    .map((user) => ({
      username: user.username,
      name: user.name,
      code: totp(accounts.recordOf(user.id).totpSecret, timeMs),
      secondsLeft,
    }));
}

if (process.argv[1] !== undefined && import.meta.url === pathToFileURL(process.argv[1]).href) {
  for (const entry of demoTwoStepCodes(Date.now())) {
    console.log(`${entry.name} (${entry.username}): ${entry.code}, valid for ${entry.secondsLeft} s more`);
  }
}
