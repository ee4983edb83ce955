// The account server: the sign-on protocol under /api/auth and the avatar files and images.
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import { addAvatarRoutes } from './avatar-routes.js';
import { addSessionRoutes } from './session.js';
import { addSignInRoutes } from './sign-in.js';

export function addAccountRoutes(router: Router, state: DevState): void {
  addSignInRoutes(router, state);
  addSessionRoutes(router, state);
  addAvatarRoutes(router, state);
}
