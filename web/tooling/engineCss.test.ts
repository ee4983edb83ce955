// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { findUnsupportedCss, formatFinding } from './engineCss';
import { ENGINE_FEATURES } from './engineFeatures';

const STYLES = path.resolve(import.meta.dirname, '../styles');

describe('findUnsupportedCss', () => {
  it.each([
    ['individual transform properties', '.a {\n  top: 50%;\n  translate: -50% -50%;\n}', 3],
    ['individual transform properties', '@keyframes k { to { rotate: 10deg } }', 1],
    ['individual transform properties', '.a { scale: 1.2 }', 1],
    [':has()', 'html:has(.share-overlay) body { color: red }', 1],
    ['CSS nesting', '.a {\n  color: red;\n  &:hover { color: blue }\n}', 3],
    ['CSS nesting', '.a { .b { color: blue } }', 1],
    ['container queries', '@container side (min-width: 400px) { .a { color: red } }', 1],
    ['container queries', '.a { container-type: inline-size }', 1],
    ['container query units', '.a { width: 50cqi }', 1],
    ['color-mix()', '.a { color: color-mix(in srgb, red 50%, blue) }', 1],
    ['light-dark()', '.a { color: light-dark(#000, #fff) }', 1],
    ['dynamic viewport units', '.a { height: 100dvh }', 1],
    ['dynamic viewport units', '.a { min-height: calc(100svh - 10px) }', 1],
    ['@starting-style', '@starting-style { .a { opacity: 0 } }', 1],
    ['text-wrap', '.a { text-wrap: balance }', 1],
    ['text-wrap', '.a { text-wrap: pretty }', 1],
    ['@scope', '@scope (.card) { img { border: 0 } }', 1],
    ['subgrid', '.a { grid-template-columns: subgrid }', 1],
    ['field-sizing', 'textarea { field-sizing: content }', 1],
    ['lh units', '.a { margin-top: 0.5lh }', 1],
    ['rlh units', '.a { margin-top: 1rlh }', 1],
    ['media query range syntax', '@media (width >= 600px) { .a { color: red } }', 1],
    ['oklab/oklch/lab/lch colours', '.a { color: oklch(70% 0.1 200) }', 1],
    [':nth-child(… of S)', 'li:nth-child(2 of .on) { color: red }', 1],
    ['linear() easing', '.a { transition: opacity 1s linear(0, 1) }', 1],
    ['unprefixed mask', '.a { mask-image: url(a.svg) }', 1],
    ['scrollbar-width/scrollbar-color', '.a { scrollbar-width: thin }', 1],
    [':user-valid/:user-invalid', 'input:user-invalid { border-color: red }', 1],
  ])('finds %s in %j at line %i', (feature, css, line) => {
    const findings = findUnsupportedCss(css, 'x.css');
    expect(findings.map((finding) => [finding.feature, finding.line])).toEqual([[feature, line]]);
  });

  it.each([
    ['transform functions and class names that look alike', '.im-scale, .cad-preview-mask:hover { transform: translate(-50%, -50%) scale(1.2) }'],
    ['features the engine has', '.a { inset: 0; aspect-ratio: 4 / 3; gap: 4px; color: rgb(0 0 0 / 55%) } .b:is(.c, .d):focus-visible { width: 10vh }'],
    ['a media query of min and max', '@media (min-width: 600px) and (max-width: 900px) { .a { color: red } }'],
    ['comments and strings', '/* translate: 1px; :has(.x) */ .a::after { content: "a:has(b) { translate: 1px }" }'],
    ['keyframe selectors', '@keyframes k { from { opacity: 0 } 50% { opacity: 1 } }'],
    ['-webkit- prefixed mask', '.a { -webkit-mask-image: url(a.svg) }'],
    ['line-height values', '.a { line-height: 1.5; font: 12px/1.4 sans-serif }'],
  ])('finds nothing in %s', (_, css) => {
    expect(findUnsupportedCss(css, 'x.css')).toEqual([]);
  });

  it('knows each feature only above the engine it is asked about', () => {
    const css = '.a { translate: 1px } .b:has(.c) { color: red }';
    expect(findUnsupportedCss(css, 'x.css', 104).map((finding) => finding.feature)).toEqual([':has()']);
    expect(findUnsupportedCss(css, 'x.css', 156)).toEqual([]);
  });

  it('says where, what and how to fix it', () => {
    const [finding] = findUnsupportedCss('.a {\n  color: red;\n  translate: -50% 0;\n}', 'styles/a.css');
    expect(formatFinding(finding!)).toBe(
      'styles/a.css:3:3: individual transform properties (Chromium 104, the host has 102) in "translate: -50% 0": ' +
        ENGINE_FEATURES[0]!.fix,
    );
  });
});

describe('the stylesheets', () => {
  it('use only CSS the host engine has', () => {
    const findings = readdirSync(STYLES)
      .filter((name) => name.endsWith('.css'))
      .flatMap((name) => findUnsupportedCss(readFileSync(path.join(STYLES, name), 'utf8'), `styles/${name}`));
    expect(findings.map(formatFinding)).toEqual([]);
  });
});
