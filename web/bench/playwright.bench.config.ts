import path from 'node:path';
import { defineConfig } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../e2e/harness/chromium';
import { REPO_ROOT } from '../e2e/harness/servers';

// The page server of the harness serves the profiling build (bench/vite.profile.config.ts);
// NUVIK_BENCH_WEB_DIST names another folder holding one.
process.env.NUVIK_WEB_DIST = process.env.NUVIK_BENCH_WEB_DIST ?? path.join(REPO_ROOT, 'build/web-profile');

// Benchmarks of the page in headless Chromium; run by hand, never by the test command.
export default defineConfig({
  testDir: '.',
  testMatch: '*.bench.spec.ts',
  outputDir: '../../build/playwright/bench-results',
  workers: 1,
  retries: 0,
  timeout: 300_000,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    launchOptions: { executablePath: CHROMIUM_PATH, args: chromiumArgs() },
    locale: 'zh-CN',
    timezoneId: 'Asia/Shanghai',
  },
});
