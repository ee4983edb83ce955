import { describe, expect, it } from 'vitest';
import { compileCommonJsEagerly } from './eagerCommonJs.ts';

const RUNTIME = `var __commonJSMin = (cb, mod) => () => (mod || (cb((mod = { exports: {} }).exports, mod), cb = null), mod.exports);`;

describe('CommonJS wrappers compiled with the script', () => {
  it.each([
    ['exports and module', '__commonJSMin(((exports, module) => {', '__commonJSMin((function(exports, module) {'],
    ['exports only', '__commonJSMin(((exports) => {', '__commonJSMin((function(exports) {'],
    ['no parameters', '__commonJSMin((() => {', '__commonJSMin((function() {'],
    ['renamed parameters', '__commonJSMin(((exports$1, module$1) => {', '__commonJSMin((function(exports$1, module$1) {'],
  ])('rewrites a wrapper taking %s', (_name, head, expected) => {
    const result = compileCommonJsEagerly(`var require_a = /* @__PURE__ */ ${head}\n\tmodule.exports = 1;\n}));`);
    expect(result).toMatchObject({ rewritten: 1, unknown: 0 });
    expect(result.code).toContain(expected);
  });

  it('leaves code outside the wrappers as it was', () => {
    const code = `const text = "((exports) => {";\nconst f = ((a) => { return a; });\n`;
    expect(compileCommonJsEagerly(code)).toEqual({ code, rewritten: 0, unknown: 0 });
  });

  it('counts a wrapper in a form it does not know, so the build can refuse it', () => {
    const result = compileCommonJsEagerly(`var require_b = __commonJSMin(((exports) => exports.x = 1));`);
    expect(result).toMatchObject({ rewritten: 0, unknown: 1 });
  });

  it('keeps what the modules export, require order and cycles included', () => {
    const chunk = `${RUNTIME}
      var log = [];
      var require_b = /* @__PURE__ */ __commonJSMin(((exports) => {
        log.push('b');
        exports.fromA = require_a().early;
        exports.self = this;
      }));
      var require_a = /* @__PURE__ */ __commonJSMin(((exports, module) => {
        log.push('a');
        exports.early = 'early';
        module.exports.b = require_b();
      }));
      return { a: require_a(), log };`;
    const run = (code: string) => new Function(`"use strict";${code}`)();
    const rewritten = compileCommonJsEagerly(chunk);
    expect(rewritten.rewritten).toBe(2);
    expect(run(rewritten.code)).toEqual(run(chunk));
    expect(run(rewritten.code)).toEqual({ a: { early: 'early', b: { fromA: 'early', self: undefined } }, log: ['a', 'b'] });
  });
});
