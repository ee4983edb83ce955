// Requests that a fault keeps waiting (delayed, held or hung). Releasing them drops their
// connections, so a hung client sees the server go away rather than a made-up answer; a held
// request is instead let through to its normal answer when a test says so.
import type { ServerResponse } from 'node:http';

interface Waiting {
  drop(): void;
  /** Lets a held request go on to its normal answer; null for the others. */
  answer: (() => void) | null;
}

export class HeldRequests {
  private readonly waiting = new Set<Waiting>();

  /** Resolves true after `ms`, or false once released; without `ms` only release ends it. */
  wait(res: ServerResponse, ms?: number): Promise<boolean> {
    return this.park(res, ms, false);
  }

  /** Resolves true once `answerHeld` lets it go, or false once released. */
  hold(res: ServerResponse): Promise<boolean> {
    return this.park(res, undefined, true);
  }

  /** How many held requests wait for `answerHeld`. */
  heldCount(): number {
    return [...this.waiting].filter((entry) => entry.answer !== null).length;
  }

  /** Lets every held request go on to its normal answer; returns how many there were. */
  answerHeld(): number {
    const held = [...this.waiting].filter((entry) => entry.answer !== null);
    for (const entry of held) entry.answer?.();
    return held.length;
  }

  releaseAll(): void {
    for (const entry of [...this.waiting]) entry.drop();
  }

  private park(res: ServerResponse, ms: number | undefined, answerable: boolean): Promise<boolean> {
    return new Promise((resolve) => {
      const timer = ms === undefined ? undefined : setTimeout(() => finish(true), ms);
      const finish = (goOn: boolean): void => {
        clearTimeout(timer);
        this.waiting.delete(entry);
        resolve(goOn);
      };
      const entry: Waiting = {
        drop: () => {
          res.socket?.destroy();
          finish(false);
        },
        answer: answerable ? () => finish(true) : null,
      };
      this.waiting.add(entry);
      // A client that gives up on its own frees the slot too.
      res.once('close', () => finish(false));
    });
  }
}
