// Runs in the page before React loads (an init script of the benchmark). Poses as the DevTools
// hook so every commit's fiber tree can be walked: a list row (ChatListItemRow) or timeline row
// (MessageRowView) that did work in the commit counts as redrawn. Subtrees React bailed out of
// keep their old child fibers and are skipped, so stale flags of earlier renders do not count.
// Every component that did work is also tallied by name with its own render time, to tell
// which views an event draws.
(() => {
  const ROWS = { ChatListItemRow: 'list', MessageRowView: 'timeline' };
  const PERFORMED_WORK = 1;
  const counts = { list: 0, timeline: 0 };
  const work = new Map();
  window.__nvProfilerCommits = [];
  window.__nvRenderCounts = counts;
  window.__nvComponentWork = work;
  const nameOf = (fiber) => {
    const type = fiber.type;
    if (typeof type !== 'function' && (typeof type !== 'object' || type === null)) return undefined;
    return type.displayName || type.name || type.type?.name || type.render?.name || undefined;
  };
  const noteWork = (fiber) => {
    const name = nameOf(fiber);
    if (!name) return;
    const held = work.get(name) ?? { renders: 0, selfMs: 0 };
    held.renders += 1;
    held.selfMs += fiber.selfBaseDuration ?? 0;
    work.set(name, held);
  };
  // Per commit, the components where its work began (drew while their parent did not).
  window.__nvCommitRoots = [];
  const countRedrawn = (top) => {
    const roots = [];
    const stack = [[top, false]];
    while (stack.length > 0) {
      const [fiber, parentRedrawn] = stack.pop();
      const previous = fiber.alternate;
      const kind = ROWS[nameOf(fiber)];
      const redrawn = previous === null || (fiber.flags & PERFORMED_WORK) !== 0;
      if (redrawn) noteWork(fiber);
      const named = nameOf(fiber) !== undefined;
      if (redrawn && named && !parentRedrawn) roots.push(nameOf(fiber));
      if (kind && redrawn) counts[kind] += 1;
      const descend = previous === null || fiber.child !== previous.child || (fiber.flags & PERFORMED_WORK) !== 0;
      const below = named ? redrawn : parentRedrawn || redrawn;
      if (descend) for (let child = fiber.child; child; child = child.sibling) stack.push([child, below]);
    }
    window.__nvCommitRoots.push(roots);
  };
  let nextRendererId = 1;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject(renderer) {
      const id = nextRendererId++;
      this.renderers.set(id, renderer);
      return id;
    },
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
    onCommitFiberRoot(_id, root) {
      countRedrawn(root.current);
    },
  };
  window.__nvBenchReset = () => {
    counts.list = 0;
    counts.timeline = 0;
    work.clear();
    window.__nvProfilerCommits.length = 0;
    window.__nvCommitRoots.length = 0;
  };
})();
