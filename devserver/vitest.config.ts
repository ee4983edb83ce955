import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    include: ['test/**/*.test.ts'],
    // The command-line test runs the compiled entry point, so the build comes first.
    globalSetup: ['test/build.global.ts'],
  },
});
