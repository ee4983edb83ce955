import { ENGINE_FEATURES, HOST_CHROMIUM, type EngineFeature, type FeatureSite } from './engineFeatures.ts';

// Finds, in a stylesheet's text, the features of the table the host's engine lacks. A small
// scanner over rules and declarations (comments and string contents blanked first, so their
// text never matches), enough for the plain CSS this page writes.

export interface CssFinding {
  file: string;
  line: number;
  column: number;
  feature: string;
  since: number;
  fix: string;
  /** The text that matched: the selector, at-rule prelude or declaration. */
  text: string;
}

/** Block kinds: a style rule holds declarations, a group holds rules, keyframes hold keyframe rules. */
type Block = 'style' | 'group' | 'keyframes';

const GROUP_AT_RULES = /^@(?:media|supports|layer|container|scope|starting-style|document)\b/i;

/** The same text with comments and the inside of strings turned into spaces (line breaks kept). */
function blankNoise(css: string): string {
  return css.replace(/\/\*[\s\S]*?\*\/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'/g, (token) => {
    const keep = token.startsWith('/*') ? '' : token[0]!;
    const inner = token.slice(keep.length, token.length - keep.length).replace(/[^\n]/g, ' ');
    return keep + inner + keep;
  });
}

function lineStarts(text: string): number[] {
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === '\n') starts.push(i + 1);
  return starts;
}

export function findUnsupportedCss(css: string, file: string, chromium = HOST_CHROMIUM): CssFinding[] {
  const text = blankNoise(css);
  const starts = lineStarts(text);
  const features = ENGINE_FEATURES.filter((entry) => entry.since > chromium);
  const findings: CssFinding[] = [];

  const report = (entry: EngineFeature, at: number, snippet: string) => {
    let line = starts.length - 1;
    while (starts[line]! > at) line--;
    const { feature, since, fix } = entry;
    const shown = snippet.replace(/\s+/g, ' ');
    findings.push({ file, line: line + 1, column: at - starts[line]! + 1, feature, since, fix, text: shown });
  };
  const match = (site: FeatureSite, subject: string, at: number, snippet = subject) => {
    for (const entry of features) {
      if (entry.site === site && (entry.pattern?.test(subject) ?? true)) report(entry, at, snippet);
    }
  };

  const stack: Block[] = [];
  let start = 0;
  let i = 0;
  const pending = () => {
    const raw = text.slice(start, i);
    const lead = raw.length - raw.trimStart().length;
    return { body: raw.trim(), at: start + lead };
  };
  for (; i < text.length; i++) {
    const char = text[i];
    if (char !== '{' && char !== '}' && char !== ';') continue;
    const { body, at } = pending();
    const parent = stack.at(-1);
    if (char === '{') {
      if (body.startsWith('@')) {
        match('at-rule', body, at);
        stack.push(/^@(?:-webkit-)?keyframes\b/i.test(body) ? 'keyframes' : GROUP_AT_RULES.test(body) ? 'group' : 'style');
      } else {
        if (parent === 'style') match('nested-rule', '', at, body);
        if (parent !== 'keyframes') match('selector', body, at);
        stack.push('style');
      }
    } else if (body !== '') {
      if (parent === 'style') {
        const colon = body.indexOf(':');
        if (colon > 0) {
          const property = body.slice(0, colon).trim().toLowerCase();
          match('property', property, at, body);
          match('value', body.slice(colon + 1), at, body);
        }
      } else if (body.startsWith('@')) {
        match('at-rule', body, at);
      }
    }
    if (char === '}') stack.pop();
    start = i + 1;
  }
  return findings;
}

/** One line per finding: where, what, since when, and what to write instead. */
export function formatFinding(finding: CssFinding): string {
  const { file, line, column, feature, since, fix, text } = finding;
  return `${file}:${line}:${column}: ${feature} (Chromium ${since}, the host has ${HOST_CHROMIUM}) in "${text}": ${fix}`;
}
