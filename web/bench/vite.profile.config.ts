import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, mergeConfig } from 'vite';
import base from '../vite.config.ts';

// The page as the devserver profile builds it, but on React's profiling build with the root
// wrapped in a <Profiler> (profiled-root.js stands in for react-dom/client). Names are kept
// unminified so the benchmark can tell list rows and timeline rows apart in the fiber tree.
const here = path.dirname(fileURLToPath(import.meta.url));
const WEB_ROOT = path.resolve(here, '..');

export default mergeConfig(base, {
  root: WEB_ROOT,
  resolve: {
    alias: [{ find: /^react-dom\/client$/, replacement: path.join(here, 'profiled-root.js') }],
  },
  build: {
    outDir: path.resolve(WEB_ROOT, '../build/web-profile'),
    emptyOutDir: true,
    minify: false,
  },
});
