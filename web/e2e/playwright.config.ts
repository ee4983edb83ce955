import { defineConfig } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from './harness/chromium';

// Two projects: "page" drives the built page in headless Debian Chromium against devserver/;
// "host" drives the real desktop binary over its DevTools endpoint and needs no browser.
export default defineConfig({
  testDir: '.',
  outputDir: '../../build/playwright/results',
  fullyParallel: true,
  forbidOnly: !!process.env.CI,
  retries: 0,
  workers: process.env.CI ? 4 : undefined,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  reporter: [['list']],
  projects: [
    {
      name: 'page',
      testMatch: 'page/**/*.spec.ts',
      use: {
        browserName: 'chromium',
        headless: true,
        launchOptions: { executablePath: CHROMIUM_PATH, args: chromiumArgs() },
        locale: 'zh-CN',
        timezoneId: 'Asia/Shanghai',
        trace: 'retain-on-failure',
      },
    },
    {
      name: 'host',
      testMatch: 'host/**/*.spec.ts',
      fullyParallel: false,
    },
  ],
});
