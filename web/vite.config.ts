import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The built page is embedded in the host executable, so every asset path is absolute
// from the page's origin root and nothing is split into lazily fetched chunks.
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
  },
});
