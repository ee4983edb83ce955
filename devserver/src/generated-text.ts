// Long texts made on the server, so a control request that asks for megabytes stays small.
// The pattern is plain printable text (Chinese, Latin letters, digits and spaces, no "@"), so a
// client shows it as it is, and a test can make the same text to compare.

export const GENERATED_TEXT_PATTERN = '长文本 Nuvik 0123456789 ';

/** A text of exactly `length` characters: the pattern repeated and cut. */
export function generatedText(length: number): string {
  const whole = GENERATED_TEXT_PATTERN.repeat(Math.ceil(length / GENERATED_TEXT_PATTERN.length));
  return whole.slice(0, length);
}
