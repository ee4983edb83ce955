import { availableParallelism } from 'node:os';
import { defineConfig } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from './harness/chromium';

const pageUse = {
  browserName: 'chromium' as const,
  headless: true,
  launchOptions: { executablePath: CHROMIUM_PATH, args: chromiumArgs() },
  locale: 'zh-CN',
  timezoneId: 'Asia/Shanghai',
  // A failed check keeps its trace of actions and page snapshots, but no film strip: filming a
  // page that moves (the login page's shapes drift for as long as it is open) costs a core of
  // the machine, which starved every check beside it on two cores.
  trace: { mode: 'retain-on-failure' as const, screenshots: false },
};

const MEDIA_SPECS = [
  'page/calls.spec.ts',
  'page/discussion-lobby.spec.ts',
  'page/discussion-rooms.spec.ts',
  'page/relay.spec.ts',
  'page/relay-failures.spec.ts',
];

// "page" drives the built page in headless Debian Chromium against devserver/, "media" the same
// for calls and rooms; "host" drives the real desktop binary over its DevTools endpoint.
export default defineConfig({
  testDir: '.',
  outputDir: '../../build/playwright/results',
  fullyParallel: true,
  forbidOnly: !!process.env.CI,
  retries: 0,
  // A worker per core this run may use, at most four: the count honours the CPU affinity, as
  // nproc does, where Playwright's own default counts every core of the machine.
  workers: Math.min(4, availableParallelism()),
  timeout: 30_000,
  expect: { timeout: 5_000 },
  reporter: [['list']],
  projects: [
    {
      name: 'page',
      testMatch: 'page/**/*.spec.ts',
      testIgnore: MEDIA_SPECS,
      use: pageUse,
    },
    {
      // Calls and rooms run several browsers with live audio and video each: one test at a
      // time, so they never starve the other tests (or each other) of the machine.
      name: 'media',
      testMatch: MEDIA_SPECS,
      workers: 1,
      use: pageUse,
    },
    {
      name: 'host',
      testMatch: 'host/**/*.spec.ts',
      fullyParallel: false,
    },
  ],
});
