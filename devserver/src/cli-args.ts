// Command-line options of the devserver executable.
import type { DevServerOptions } from './index.js';
import { isSeedName } from './seed.js';

export const USAGE = 'usage: node dist/main.js [--account-port N] [--messaging-port N] [--test-mode] [--seed demo|empty]';

function port(flag: string, value: string | undefined): number {
  const parsed = Number(value);
  if (value === undefined || !/^\d+$/.test(value) || parsed > 65535) throw new Error(`${flag} needs a port from 0 to 65535`);
  return parsed;
}

/** Options from the arguments after the script name; throws with a message on bad input. */
export function parseCliArgs(args: readonly string[]): DevServerOptions {
  const options: DevServerOptions = {};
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
      default:
        throw new Error(`unknown argument: ${flag}`);
    }
  }
  return options;
}
