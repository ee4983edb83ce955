// The messaging server's REST interface under /api, its media under /media, and the live
// events the operations cause.
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import type { WsHub } from '../ws-hub.js';
import type { Messaging } from './context.js';
import { Notifier } from './events.js';
import { followPresence } from './presence.js';
import { addCallRoutes } from './routes/calls.js';
import { addConversationRoutes } from './routes/conversations.js';
import { addDiscussionRoutes } from './routes/discussions.js';
import { addFriendRoutes } from './routes/friends.js';
import { addGroupRoutes } from './routes/groups.js';
import { addJoinRoutes } from './routes/joins.js';
import { addMessageActionRoutes } from './routes/message-actions.js';
import { addMessageRoutes } from './routes/messages.js';
import { addMomentRoutes } from './routes/moments.js';
import { addSavedRoutes } from './routes/saved.js';
import { addTagSectionRoutes } from './routes/tags.js';
import { MAX_UPLOAD_BYTES, UPLOAD_PATH, addUploadRoutes } from './routes/uploads.js';
import { addUserRoutes } from './routes/users.js';
import type { TurnRelay } from './turn-credentials.js';

/** Bodies the messaging listener must accept beyond the default limit. */
export const MESSAGING_LARGE_BODIES: Record<string, number> = { [UPLOAD_PATH]: MAX_UPLOAD_BYTES };

export function addMessagingRoutes(router: Router, state: DevState, hub: WsHub, turn?: TurnRelay): Messaging {
  const messaging: Messaging = { state, world: state.messaging, notify: new Notifier(state.messaging, hub), turn };
  for (const addRoutes of [
    addUserRoutes,
    addFriendRoutes,
    addTagSectionRoutes,
    addConversationRoutes,
    addMessageRoutes,
    addMessageActionRoutes,
    addGroupRoutes,
    addJoinRoutes,
    addSavedRoutes,
    addUploadRoutes,
    addCallRoutes,
    addDiscussionRoutes,
    addMomentRoutes,
  ]) {
    addRoutes(router, messaging);
  }
  followPresence(messaging, hub);
  return messaging;
}
