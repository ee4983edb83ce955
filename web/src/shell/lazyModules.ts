import { lazy } from 'react';

// The sign-in screen loads only what it draws; the signed-in tree and the module pages
// are separate scripts. A loader fetches and runs its script once, so calling it ahead
// of use is the prefetch.

export const loadSignedInApp = () => import('./root/SignedInApp');

export const SignedInApp = lazy(loadSignedInApp);

export const ContactsPage = lazy(() => import('../contacts/ContactsPage').then((m) => ({ default: m.ContactsPage })));

export const MomentsPage = lazy(() => import('../moments/MomentsPage').then((m) => ({ default: m.MomentsPage })));

export const DiscussionModule = lazy(() =>
  import('../discussions/DiscussionModule').then((m) => ({ default: m.DiscussionModule })),
);
