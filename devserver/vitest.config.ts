import { availableParallelism } from 'node:os';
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
    // A worker per core: Vitest's default keeps a core for its own process, which mostly waits on
    // the workers, so on two cores one of them sat idle through most of the run.
    maxWorkers: availableParallelism(),
    hookTimeout: 20_000,
  },
});
