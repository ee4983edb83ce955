import { lazy } from 'react';

// The sign-in screen loads only what it draws; the signed-in tree is a script of its own.
// The loader fetches and runs it once, so calling it ahead of use is the prefetch.

export const loadSignedInApp = () => import('./SignedInApp');

export const SignedInApp = lazy(loadSignedInApp);

/** Fetches the tree's script and starts the first load of the session the token opens. */
export function prefetchSignedIn(token: string): void {
  // A script that cannot be fetched is reported by the tree's own mount, which asks again.
  loadSignedInApp().then(
    (tree) => tree.prefetchFirstLoad(token),
    () => undefined,
  );
}
