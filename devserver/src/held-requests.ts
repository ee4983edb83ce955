// Requests that a fault keeps waiting (delayed or hung). Releasing them drops their
// connections, so a hung client sees the server go away rather than a made-up answer.
import type { ServerResponse } from 'node:http';

export class HeldRequests {
  private readonly releases = new Set<() => void>();

  /** Resolves true after `ms`, or false once released; without `ms` only release ends it. */
  wait(res: ServerResponse, ms?: number): Promise<boolean> {
    return new Promise((resolve) => {
      const timer = ms === undefined ? undefined : setTimeout(() => finish(true), ms);
      const release = (): void => {
        res.socket?.destroy();
        finish(false);
      };
      const finish = (elapsed: boolean): void => {
        clearTimeout(timer);
        this.releases.delete(release);
        resolve(elapsed);
      };
      this.releases.add(release);
      // A client that gives up on its own frees the slot too.
      res.once('close', () => finish(false));
    });
  }

  releaseAll(): void {
    for (const release of [...this.releases]) release();
  }
}
