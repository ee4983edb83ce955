import { lazy } from 'react';

// The sign-in screen loads only what it draws; the signed-in tree is a script of its own.
// The loader fetches and runs it once, so calling it ahead of use is the prefetch.

export const loadSignedInApp = () => import('./SignedInApp');

export const SignedInApp = lazy(loadSignedInApp);
