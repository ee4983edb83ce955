// react-dom/client for the profiling build of the page: the same createRoot, from React's
// profiling build, with whatever the root renders wrapped in a <Profiler> that hands every
// commit's durations to window.__nvProfilerCommits (set up by the benchmark, absent elsewhere).
import { Profiler, createElement } from 'react';
import { createRoot as createProfilingRoot, hydrateRoot } from 'react-dom/profiling';

function onRender(id, phase, actualDuration, baseDuration, startTime, commitTime) {
  window.__nvProfilerCommits?.push({ phase, actualDuration, startTime, commitTime });
}

export function createRoot(container, options) {
  const root = createProfilingRoot(container, options);
  return {
    render: (children) => root.render(createElement(Profiler, { id: 'page', onRender }, children)),
    unmount: () => root.unmount(),
  };
}

export { hydrateRoot };
