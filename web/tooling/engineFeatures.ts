// CSS the host's web engine (Qt WebEngine 6.4, Chromium 102) does not have. The engine drops a
// declaration, selector or rule it does not know without a word, so each of these breaks the
// layout only inside the host, never in the newer browser the page checks run in.

export const HOST_CHROMIUM = 102;

/** Where in a stylesheet a feature shows. */
export type FeatureSite =
  /** the selector of a style rule */
  | 'selector'
  /** an at-rule's name and prelude, e.g. "@media (width >= 600px)" */
  | 'at-rule'
  /** a declaration's property name */
  | 'property'
  /** a declaration's value */
  | 'value'
  /** a style rule inside another style rule */
  | 'nested-rule';

export interface EngineFeature {
  feature: string;
  site: FeatureSite;
  /** What the text at the site matches; a nested rule needs none. */
  pattern?: RegExp;
  /** The first Chromium release that has it. */
  since: number;
  fix: string;
}

const unit = (units: string) => new RegExp(`(?:^|[^\\w-])[+-]?(?:\\d*\\.)?\\d+(?:${units})\\b`, 'i');

export const ENGINE_FEATURES: readonly EngineFeature[] = [
  {
    feature: 'individual transform properties',
    site: 'property',
    pattern: /^(?:translate|rotate|scale)$/,
    since: 104,
    fix: 'use transform: translate()/rotate()/scale(), or centre by layout when script animates transform',
  },
  { feature: ':has()', site: 'selector', pattern: /:has\(/i, since: 105, fix: 'set a class from the page and select on it' },
  { feature: 'CSS nesting', site: 'nested-rule', since: 112, fix: 'write the nested rule out at the top level' },
  { feature: 'container queries', site: 'at-rule', pattern: /^@container\b/i, since: 105, fix: 'use @media or a class' },
  {
    feature: 'container queries',
    site: 'property',
    pattern: /^container(?:-type|-name)?$/,
    since: 105,
    fix: 'use @media or a class',
  },
  { feature: 'container query units', site: 'value', pattern: unit('cqw|cqh|cqi|cqb|cqmin|cqmax'), since: 105, fix: 'use %, vw/vh or px' },
  { feature: 'color-mix()', site: 'value', pattern: /\bcolor-mix\(/i, since: 111, fix: 'write the mixed colour out' },
  { feature: 'light-dark()', site: 'value', pattern: /\blight-dark\(/i, since: 123, fix: 'set the colour per theme with a variable' },
  {
    feature: 'dynamic viewport units',
    site: 'value',
    pattern: unit('[dsl]v(?:h|w|i|b|min|max)'),
    since: 108,
    fix: 'use vh/vw or % (the host window has no collapsing toolbars)',
  },
  { feature: '@starting-style', site: 'at-rule', pattern: /^@starting-style\b/i, since: 117, fix: 'animate the entry from script' },
  {
    feature: 'text-wrap',
    site: 'property',
    pattern: /^text-wrap(?:-mode|-style)?$/,
    since: 114,
    fix: 'use white-space for nowrap, drop balance/pretty',
  },
  { feature: '@scope', site: 'at-rule', pattern: /^@scope\b/i, since: 118, fix: 'use a class prefix' },
  { feature: 'subgrid', site: 'value', pattern: /\bsubgrid\b/i, since: 117, fix: 'repeat the parent tracks' },
  { feature: 'field-sizing', site: 'property', pattern: /^field-sizing$/, since: 123, fix: 'size the field from script' },
  { feature: 'lh units', site: 'value', pattern: unit('lh'), since: 109, fix: 'multiply the line height out in px or em' },
  { feature: 'rlh units', site: 'value', pattern: unit('rlh'), since: 111, fix: 'multiply the root line height out in px or rem' },
  {
    feature: 'media query range syntax',
    site: 'at-rule',
    pattern: /^@(?:media|container)\b[^{]*(?:<|>)/i,
    since: 104,
    fix: 'use min-width/max-width',
  },
  {
    feature: 'oklab/oklch/lab/lch colours',
    site: 'value',
    pattern: /\b(?:ok)?(?:lab|lch)\(/i,
    since: 111,
    fix: 'write the colour as rgb() or hex',
  },
  { feature: ':nth-child(… of S)', site: 'selector', pattern: /:nth-(?:last-)?child\([^)]*\bof\b/i, since: 111, fix: 'add a class' },
  { feature: 'linear() easing', site: 'value', pattern: /\blinear\(/i, since: 113, fix: 'use cubic-bezier()' },
  {
    feature: 'unprefixed mask',
    site: 'property',
    pattern: /^mask(?:-image|-size|-position|-repeat|-mode|-origin|-clip|-composite)?$/,
    since: 120,
    fix: 'write -webkit-mask… (the engine knows only the prefixed form)',
  },
  {
    feature: 'scrollbar-width/scrollbar-color',
    site: 'property',
    pattern: /^scrollbar-(?:width|color)$/,
    since: 121,
    fix: 'style ::-webkit-scrollbar',
  },
  { feature: ':user-valid/:user-invalid', site: 'selector', pattern: /:user-(?:in)?valid\b/i, since: 119, fix: 'set a class once the field was touched' },
  {
    feature: 'anchor positioning',
    site: 'property',
    pattern: /^(?:anchor-name|position-anchor|position-area|position-try(?:-.*)?)$/,
    since: 125,
    fix: 'position from script',
  },
  { feature: 'round()/mod()/rem()', site: 'value', pattern: /\b(?:round|mod|rem)\(/i, since: 125, fix: 'compute the value out' },
  { feature: 'abs()/sign()', site: 'value', pattern: /\b(?:abs|sign)\(/i, since: 138, fix: 'compute the value out' },
  { feature: 'unprefixed image-set()', site: 'value', pattern: /(?:^|[^-])\bimage-set\(/i, since: 113, fix: 'write -webkit-image-set()' },
  {
    feature: 'view transitions',
    site: 'property',
    pattern: /^view-transition-(?:name|class)$/,
    since: 111,
    fix: 'animate from script',
  },
  {
    feature: 'scroll-driven animations',
    site: 'property',
    pattern: /^(?:animation-timeline|animation-range(?:-start|-end)?|scroll-timeline(?:-.*)?|view-timeline(?:-.*)?)$/,
    since: 115,
    fix: 'animate from a scroll listener',
  },
  { feature: 'transition-behavior', site: 'property', pattern: /^transition-behavior$/, since: 117, fix: 'animate from script' },
  { feature: 'interpolate-size/calc-size()', site: 'property', pattern: /^interpolate-size$/, since: 129, fix: 'animate a measured size' },
  { feature: 'white-space-collapse', site: 'property', pattern: /^white-space-collapse$/, since: 114, fix: 'use white-space' },
];
