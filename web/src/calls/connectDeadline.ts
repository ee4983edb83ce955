// Whether a call's media connection has come up, and the one deadline by which it must: a
// connection not up by then will not come up by itself.
export class ConnectDeadline {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private wasUp = false;

  constructor(private readonly deadlineMs: number) {}

  /** The connection has been up; a failure now is an interruption, not a failed start. */
  get everUp(): boolean {
    return this.wasUp;
  }

  /** Starts the deadline once per call; `expired` runs only if the connection never came up. */
  start(expired: () => void): void {
    if (this.timer !== null || this.wasUp) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      if (!this.wasUp) expired();
    }, this.deadlineMs);
  }

  markUp(): void {
    this.wasUp = true;
    this.clear();
  }

  reset(): void {
    this.wasUp = false;
    this.clear();
  }

  private clear(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
