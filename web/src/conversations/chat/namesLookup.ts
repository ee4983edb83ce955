// The user lookup as the chat window hands it to what it builds: the timeline, the header, the
// mention list and the pin banner draw users' names and colours only, never their presence.

import type { UserView } from '../../messaging/store';
import { looksAlike } from '../message/messageView';

type GetUser = (userId: string) => UserView;

/**
 * Wraps each new store lookup; the wrapper keeps its identity while every user it has answered
 * for still looks alike, so news of presence, or of users it never drew, rebuilds nothing.
 * Answers always come from the newest lookup.
 */
export function createNamesLookup(): (getUser: GetUser) => GetUser {
  let held: { lookup: GetUser; source: { current: GetUser }; served: Map<string, UserView> } | null = null;
  return (getUser) => {
    if (held !== null) {
      const stillAlike = held.source.current === getUser || [...held.served].every(([id, view]) => looksAlike(view, getUser(id)));
      if (stillAlike) {
        held.source.current = getUser;
        return held.lookup;
      }
    }
    const source = { current: getUser };
    const served = new Map<string, UserView>();
    const lookup: GetUser = (userId) => {
      const view = source.current(userId);
      if (!served.has(userId)) served.set(userId, view);
      return view;
    };
    held = { lookup, source, served };
    return lookup;
  };
}
