import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    include: ['test/**/*.test.ts'],
    // The command-line test runs the compiled entry point, so the build comes first.
    globalSetup: ['test/build.global.ts'],
    // Servers, child processes and password hashing: generous limits keep a busy or
    // two-core machine from failing tests that are merely slow there.
    testTimeout: 20_000,
    hookTimeout: 20_000,
  },
});
