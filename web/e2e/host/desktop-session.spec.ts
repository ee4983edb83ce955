import { existsSync } from 'node:fs';
import { expect, test } from '@playwright/test';
import { keyringDaemonsOf, startDesktopSession } from './desktopSession';

// scripts/desktop-session.sh, which every suite of the host runs in: nothing of a session
// outlives its command, and the script ends with the command's exit code.

test('a desktop session ends its keyring daemon and runtime folder with its command, keeping its exit code', async () => {
  const session = await startDesktopSession();
  expect(keyringDaemonsOf(session.runtimeDir)).toEqual([session.keyringPid]);
  expect(await session.end(3)).toBe(3);
  expect(keyringDaemonsOf(session.runtimeDir)).toEqual([]);
  expect(existsSync(session.runtimeDir)).toBe(false);
});
