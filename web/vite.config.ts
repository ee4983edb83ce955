import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The built page is embedded in the host executable and served from the page's origin root,
// so every asset path is absolute; the host serves every file of the build, the lazily
// fetched scripts included.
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
