// The next frame, for work that should land once per drawn frame. A window that is hidden
// draws no frames, so a timer stands in for the frame that does not come.

const HIDDEN_WINDOW_MS = 100;

/** Calls `callback` once at the next frame; returns the cancel. */
export function nextFrame(callback: () => void): () => void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    cancel();
    callback();
  };
  const frame = requestAnimationFrame(run);
  const timer = setTimeout(run, HIDDEN_WINDOW_MS);
  const cancel = () => {
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  return cancel;
}
