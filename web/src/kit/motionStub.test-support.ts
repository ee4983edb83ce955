import { vi } from 'vitest';

// Stands in for the motion helpers in component tests: entries do nothing, and each exit's
// done callback is kept so a test decides when (or whether) the animation ends.
export const pendingExits: Array<() => void> = [];

export const motionStub = {
  popIn: vi.fn(),
  fadeIn: vi.fn(),
  fadeOut: vi.fn(),
  popOut: vi.fn((_target: unknown, done: () => void) => {
    pendingExits.push(done);
  }),
};

export function finishExits(): void {
  for (const done of pendingExits.splice(0)) done();
}

export function resetMotionStub(): void {
  pendingExits.length = 0;
  for (const spy of Object.values(motionStub)) spy.mockClear();
}
