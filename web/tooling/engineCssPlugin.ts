import type { Plugin } from 'vite';
import { findUnsupportedCss, formatFinding } from './engineCss.ts';

/**
 * Refuses a build whose emitted CSS has what the host's engine lacks: the minifier rewrites
 * the stylesheets, so the output is checked as well as the sources.
 */
export function hostEngineCss(): Plugin {
  return {
    name: 'nuvik-host-engine-css',
    apply: 'build',
    generateBundle(_, bundle) {
      const findings = Object.values(bundle).flatMap((output) =>
        output.type === 'asset' && output.fileName.endsWith('.css')
          ? findUnsupportedCss(String(output.source), output.fileName)
          : [],
      );
      if (findings.length > 0) this.error(`CSS the host's engine lacks:\n${findings.map(formatFinding).join('\n')}`);
    },
  };
}
