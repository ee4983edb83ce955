import type { Plugin } from 'vite';

// The bundler wraps each CommonJS dependency (React and its DOM renderer among them) in an
// arrow function that runs on the first require. The host's engine compiles the page's own
// scripts on the page's thread with no code cache, and it pre-parses such an arrow, then
// parses it again in full when the wrapper first runs. A parenthesized function expression is
// compiled in the script's own compile instead, once: the entry's ~190 kB of renderer are
// parsed one time, not two. As plain calls in strict code, both forms see the same `this`.
const ARROW_WRAPPER = /__commonJSMin\(\(\(([\w$]*(?:, [\w$]+)*)\) => \{/g;
const ANY_WRAPPER = /__commonJSMin\(\(/g;

export interface WrapperRewrite {
  code: string;
  rewritten: number;
  /** Wrappers in a form this rewrite does not know: the bundler's output changed. */
  unknown: number;
}

export function compileCommonJsEagerly(code: string): WrapperRewrite {
  let rewritten = 0;
  const out = code.replace(ARROW_WRAPPER, (_match, params: string) => {
    rewritten += 1;
    return `__commonJSMin((function(${params}) {`;
  });
  const all = code.match(ANY_WRAPPER)?.length ?? 0;
  return { code: out, rewritten, unknown: all - rewritten };
}

export function eagerCommonJs(): Plugin {
  return {
    name: 'nuvik-eager-commonjs',
    apply: 'build',
    renderChunk(code, chunk) {
      const result = compileCommonJsEagerly(code);
      if (result.unknown > 0) {
        this.error(`${chunk.fileName}: ${result.unknown} CommonJS wrapper(s) in a form the eager-compile rewrite does not know`);
      }
      return result.rewritten > 0 ? { code: result.code, map: null } : null;
    },
  };
}
