// What a failed photo load leads to. An override address that fails is dropped for the
// normal address; the normal address is tried twice more, 1.5 s and then 3 s later, and
// after that the letter stays.

export const PHOTO_RETRY_LIMIT = 2;
export const PHOTO_RETRY_STEP_MS = 1500;

export type PhotoErrorStep =
  | { kind: 'drop-override' }
  | { kind: 'retry'; delayMs: number }
  | { kind: 'fail' };

export function photoErrorStep(usingOverride: boolean, retry: number): PhotoErrorStep {
  if (usingOverride) return { kind: 'drop-override' };
  if (retry < PHOTO_RETRY_LIMIT) return { kind: 'retry', delayMs: (retry + 1) * PHOTO_RETRY_STEP_MS };
  return { kind: 'fail' };
}
