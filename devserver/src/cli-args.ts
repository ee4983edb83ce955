// Command-line options of the devserver executable.
import type { DevServerOptions } from './index.js';
import { isSeedName } from './seed.js';

export const USAGE =
  'usage: node dist/main.js [--account-port N] [--messaging-port N] [--test-mode] [--seed demo|empty]' +
  ' [--turn-url URL ... --turn-secret TEXT [--turn-ttl SECONDS]]';

function port(flag: string, value: string | undefined): number {
  const parsed = Number(value);
  if (value === undefined || !/^\d+$/.test(value) || parsed > 65535) throw new Error(`${flag} needs a port from 0 to 65535`);
  return parsed;
}

function turnUrl(value: string | undefined): string {
  if (value === undefined || !/^turns?:[^\s]+$/.test(value)) throw new Error('--turn-url needs a turn: or turns: address');
  return value;
}

function ttl(value: string | undefined): number {
  const parsed = Number(value);
  if (value === undefined || !/^\d+$/.test(value) || parsed < 1) throw new Error('--turn-ttl needs a whole number of seconds above 0');
  return parsed;
}

/** Options from the arguments after the script name; throws with a message on bad input. */
export function parseCliArgs(args: readonly string[]): DevServerOptions {
  const options: DevServerOptions = {};
  const turnUrls: string[] = [];
  let turnSecret: string | undefined;
  let turnTtl: number | undefined;
  for (let index = 0; index < args.length; index++) {
    const flag = args[index];
    switch (flag) {
      case '--account-port':
        options.accountPort = port(flag, args[++index]);
        break;
      case '--messaging-port':
        options.messagingPort = port(flag, args[++index]);
        break;
      case '--test-mode':
        options.testMode = true;
        break;
      case '--seed': {
        const seed = args[++index];
        if (seed === undefined || !isSeedName(seed)) throw new Error('--seed needs demo or empty');
        options.seed = seed;
        break;
      }
      case '--turn-url':
        turnUrls.push(turnUrl(args[++index]));
        break;
      case '--turn-secret': {
        const secret = args[++index];
        if (secret === undefined || secret === '') throw new Error('--turn-secret needs the relay\'s shared secret');
        turnSecret = secret;
        break;
      }
      case '--turn-ttl':
        turnTtl = ttl(args[++index]);
        break;
      default:
        throw new Error(`unknown argument: ${flag}`);
    }
  }
  // A relay needs both its addresses and its secret; either alone would hand out credentials
  // that no relay accepts.
  if (turnSecret !== undefined || turnUrls.length > 0 || turnTtl !== undefined) {
    if (turnSecret === undefined || turnUrls.length === 0) throw new Error('a relay needs --turn-url and --turn-secret together');
    options.turn = { urls: turnUrls, secret: turnSecret, ...(turnTtl === undefined ? {} : { ttlSec: turnTtl }) };
  }
  return options;
}
