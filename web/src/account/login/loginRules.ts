// The login form's small rules, kept apart from the components so they can be table-tested.

export const CODE_LENGTH = 6;

/** Digits only, at most six, whatever was typed or pasted. */
export function sanitizeCode(input: string): string {
  return input.replace(/\D/g, '').slice(0, CODE_LENGTH);
}

export interface LoginOptions {
  remember: boolean;
  autoLogin: boolean;
}

/** Automatic sign-in needs a remembered password, so the two options move together. */
export function toggleOption(options: LoginOptions, option: keyof LoginOptions): LoginOptions {
  if (option === 'remember') {
    const remember = !options.remember;
    return { remember, autoLogin: remember && options.autoLogin };
  }
  const autoLogin = !options.autoLogin;
  return { remember: options.remember || autoLogin, autoLogin };
}

const RESTING_OPACITIES = [0.18, 0.24, 0.34, 0.45] as const;

export function shapeRestingOpacity(position: number): number {
  return RESTING_OPACITIES[position] ?? 0.2;
}

/**
 * What the user typed into a field that held a remembered password. The remembered text is
 * never handed back: an edit keeps only the newly inserted characters (they end at the caret),
 * a deletion empties the field.
 */
export function typedOverRemembered(remembered: string, next: string, caret: number | null): string {
  let end = caret ?? next.length;
  if (caret === null) {
    // Without a caret, the tail both texts share is taken as untouched.
    const sharedTail = (length: number) =>
      length < remembered.length && remembered[remembered.length - 1 - length] === next[next.length - 1 - length];
    while (end > 0 && sharedTail(next.length - end)) end -= 1;
  }
  const keptTail = next.length - end;
  let start = 0;
  while (start < end && start < remembered.length - keptTail && remembered[start] === next[start]) start += 1;
  return next.slice(start, end);
}
