import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { hostEngineCss } from './tooling/engineCssPlugin.ts';

// The built page is embedded in the host executable, so every asset path is absolute
// from the page's origin root and nothing is split into lazily fetched chunks.
export default defineConfig({
  plugins: [react(), hostEngineCss()],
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
