/** The own name a record hands its avatar beside the shown name: only under a remark, since
 * otherwise the shown name already gives the letter of the photo. */
export function ownNameBeside(shown: string, own: string | undefined): string | undefined {
  return own !== undefined && own !== shown ? own : undefined;
}
