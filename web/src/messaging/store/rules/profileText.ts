// The cleaning of my profile texts: they are shown on one line.

/** Every run of line breaks becomes one space; white space at either end is removed. */
export function cleanProfileText(text: string): string {
  return text.replace(/[\r\n]+/g, ' ').trim();
}
