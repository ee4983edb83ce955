import { lazy } from 'react';

// The module pages are scripts apart from the shell; the shell mounts every pane at once, so
// each is fetched as soon as the shell is drawn.

export const ContactsPage = lazy(() => import('../contacts/ContactsPage').then((m) => ({ default: m.ContactsPage })));

export const MomentsPage = lazy(() => import('../moments/MomentsPage').then((m) => ({ default: m.MomentsPage })));

export const DiscussionModule = lazy(() =>
  import('../discussions/DiscussionModule').then((m) => ({ default: m.DiscussionModule })),
);
