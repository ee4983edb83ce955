import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  test: {
    // Calendar rules are checked in a zone with daylight saving time.
    env: { TZ: 'Europe/Berlin' },
    // A worker per core: Vitest's default keeps a core for its own process, which mostly waits on
    // the workers, so on two cores one of them sat idle through most of the run.
    maxWorkers: availableParallelism(),
    projects: [
      // Components render into a document; building one costs about a second per file on a
      // small machine, which rules have no use for. A rule check that needs the document (storage,
      // media queries, events) says so with a `@vitest-environment jsdom` comment of its own.
      // Benchmarks run once, with the rules.
      {
        extends: true,
        test: { name: 'components', environment: 'jsdom', include: ['src/**/*.test.tsx'], benchmark: { include: [] } },
      },
      {
        extends: true,
        test: { name: 'rules', environment: 'node', include: ['src/**/*.test.ts', 'tooling/**/*.test.ts'] },
      },
    ],
  },
});
