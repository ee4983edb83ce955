import type { BrowserContext, Page, Request } from '@playwright/test';

// A settled page: no animation that will end is still running (CSS animations and transitions,
// and the page's gsap tweens), and no request the page waits on is in flight, over two frames
// in a row. Checks that read computed styles, geometry or pixels wait for it first: a busy or a
// newly started machine stretches every entry fade and every save past the check's next step.

/** Animations that repeat forever (spinners, shimmer, the login page's drift) never end, so they never count. */
export interface SettleOptions {
  /** Leave requests out: the check itself holds one (a routed request it releases later). */
  requests?: boolean;
  timeout?: number;
}

const DEFAULT_TIMEOUT = 15_000;

// Resource kinds whose answers change what the page shows; media and event streams may stay open.
export const AWAITED_KINDS = new Set(['document', 'fetch', 'xhr', 'script', 'stylesheet', 'font', 'image']);

const inFlight = new WeakMap<BrowserContext, Set<Request>>();

/** Counts the context's requests from now on; the fixtures call it for every context they hand out. */
export function trackRequests(context: BrowserContext): void {
  if (inFlight.has(context)) return;
  const pending = new Set<Request>();
  inFlight.set(context, pending);
  context.on('request', (request) => {
    if (AWAITED_KINDS.has(request.resourceType())) pending.add(request);
  });
  const done = (request: Request) => pending.delete(request);
  context.on('requestfinished', done);
  context.on('requestfailed', done);
  context.on('close', () => pending.clear());
}

function pendingOf(page: Page): Request[] {
  const pending = inFlight.get(page.context());
  if (!pending) throw new Error('settled(): this page was not opened through the fixtures, so its requests are not counted');
  return [...pending].filter((request) => {
    const frame = request.frame();
    return !frame || frame.page() === page;
  });
}

/**
 * Resolves with an empty list once two frames in a row show nothing moving, or, at the
 * deadline, with what still moves. Runs in the page (also over a host's DevTools connection), so
 * it is self-contained.
 */
export function motionAtRest(timeoutMs: number): Promise<string[]> {
  type Tween = {
    paused(): boolean;
    totalProgress(): number;
    reversed(): boolean;
    repeat(): number;
    targets(): unknown[];
    parent: Tween | null;
  };
  type Timeline = Tween & { getChildren(nested: boolean, tweens: boolean, timelines: boolean): Tween[] };

  const describe = (target: unknown): string => {
    if (!(target instanceof Element)) return String(target);
    const classes = [...target.classList].slice(0, 3).join('.');
    return classes ? `${target.localName}.${classes}` : target.localName;
  };
  const moving = (): string[] => {
    const found: string[] = [];
    for (const animation of document.getAnimations()) {
      if (animation.playState !== 'running' && !animation.pending) continue;
      const end = Number(animation.effect?.getComputedTiming().endTime ?? Infinity);
      if (!Number.isFinite(end)) continue;
      const name =
        (animation as Partial<CSSAnimation>).animationName ??
        (animation as Partial<CSSTransition>).transitionProperty ??
        'animation';
      const target = animation.effect instanceof KeyframeEffect ? animation.effect.target : null;
      found.push(`${name} on ${describe(target)}`);
    }
    const root = (globalThis as Record<string, unknown>).__NUVIK_MOTION__ as Timeline | undefined;
    for (const tween of root?.getChildren(true, true, false) ?? []) {
      // A tween played backwards is done at its start.
      if (tween.reversed() ? tween.totalProgress() <= 0 : tween.totalProgress() >= 1) continue;
      let still = false;
      for (let step: Tween | null = tween; step && step !== root; step = step.parent) {
        if (step.paused() || step.repeat() === -1) still = true;
      }
      if (!still) found.push(`gsap tween of ${tween.targets().map(describe).join(', ')}`);
    }
    return found;
  };

  return new Promise((resolve) => {
    let quietFrames = 0;
    // A hidden page draws no frames; the deadline holds all the same.
    const timer = setTimeout(() => resolve([...moving(), `${quietFrames} quiet frames drawn`]), timeoutMs);
    const frame = () => {
      quietFrames = moving().length === 0 ? quietFrames + 1 : 0;
      if (quietFrames < 2) {
        requestAnimationFrame(frame);
        return;
      }
      clearTimeout(timer);
      resolve([]);
    };
    requestAnimationFrame(frame);
  });
}

/** Waits until the page is settled (see the top of this file); fails naming what still moves or loads. */
export async function settled(page: Page, { requests = true, timeout = DEFAULT_TIMEOUT }: SettleOptions = {}): Promise<void> {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (requests) {
      while (pendingOf(page).length > 0) {
        if (Date.now() > deadline) {
          const urls = pendingOf(page).map((request) => `${request.method()} ${request.url()}`);
          throw new Error(`the page did not settle within ${timeout} ms: still waiting on ${urls.join(', ')}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
    }
    const stillMoving = await page.evaluate(motionAtRest, Math.max(0, deadline - Date.now()));
    if (stillMoving.length > 0) {
      throw new Error(`the page did not settle within ${timeout} ms: still moving ${stillMoving.join('; ')}`);
    }
    // An answer that came while the motion ended may start more of both.
    if (!requests || pendingOf(page).length === 0) return;
  }
}

/**
 * Plays the page's gsap motion `factor` times slower from its first document on, as a slow
 * machine would: a check that reads the page before its motion ends then fails on every machine.
 */
export async function slowMotion(page: Page, factor: number): Promise<void> {
  await page.addInitScript((scale) => {
    let timeline: { timeScale(value: number): unknown } | undefined;
    Object.defineProperty(globalThis, '__NUVIK_MOTION__', {
      configurable: true,
      get: () => timeline,
      set: (value: { timeScale(value: number): unknown }) => {
        timeline = value;
        value.timeScale(scale);
      },
    });
  }, 1 / factor);
}
