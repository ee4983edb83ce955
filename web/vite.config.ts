import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { eagerCommonJs } from './tooling/eagerCommonJs.ts';
import { hostEngineCss } from './tooling/engineCssPlugin.ts';

// The built page is embedded in the host executable and served from the page's origin root,
// so every asset path is absolute; the host serves every file of the build, the lazily
// fetched scripts included.
export default defineConfig({
  plugins: [react(), hostEngineCss(), eagerCommonJs()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
    // The host's engine (Qt WebEngine 6.4) is Chromium 102.
    target: 'chrome102',
    cssTarget: 'chrome102',
  },
});
