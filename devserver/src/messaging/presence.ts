// Online state follows the sockets: a user's contacts hear when the first socket opens and
// the last one closes. Going offline also ends that user's call and takes them out of rooms,
// as their client has already given both up.
import type { WsHub } from '../ws-hub.js';
import type { Messaging } from './context.js';
import { endCall, liveCallsOf } from './routes/calls.js';
import { leaveDiscussion } from './routes/discussions.js';

export function followPresence(messaging: Messaging, hub: WsHub): void {
  const { world, notify } = messaging;
  hub.onPresenceChange((userId, online) => {
    const user = world.user(userId);
    if (user === undefined) return;
    user.online = online;
    notify.toUsers(world.contactsOf(userId), { type: 'presence', userId, online });
    if (online) return;
    for (const call of liveCallsOf(messaging, userId)) endCall(messaging, call, 'failed');
    for (const room of world.discussions.values()) leaveDiscussion(messaging, room, userId);
  });
}
