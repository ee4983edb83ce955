import { defineConfig } from '@playwright/test';

// The screen sharing benchmark through the real binary; run by hand, never by the test command.
export default defineConfig({
  testDir: '.',
  testMatch: '*.bench.ts',
  outputDir: '../../../build/playwright/screen-share-bench',
  workers: 1,
  retries: 0,
  timeout: 900_000,
  reporter: [['list']],
});
