// The requests of a session's first load, and their start ahead of the store: the sign-in
// success plays for a moment before the signed-in tree mounts, and the lists of a user with
// thousands of conversations take about as long to be answered and read.

import { apiGetConvGroups, apiGetConversations, apiGetFriendGroups, apiGetFriendRequests, apiGetFriends, apiGetMe, type RequestOptions, type User } from '../../api';
import type { ContactLists } from '../actions';
import { BOOTSTRAP_TIMEOUT_MS } from './runtime';

export interface FirstLoad {
  me: User;
  lists: ContactLists;
}

export async function fetchContactLists(options: RequestOptions): Promise<ContactLists> {
  const [friends, requests, conversations, groups, convGroups] = await Promise.all([
    apiGetFriends(options),
    apiGetFriendRequests(options),
    apiGetConversations(options),
    apiGetFriendGroups(options),
    apiGetConvGroups(options),
  ]);
  return {
    friends: friends.friends ?? [],
    groups: groups.groups ?? [],
    assignments: groups.assignments ?? {},
    convGroups: convGroups.groups ?? [],
    convAssignments: convGroups.assignments ?? {},
    incoming: requests.incoming ?? [],
    outgoing: requests.outgoing ?? [],
    conversations: conversations.conversations ?? [],
  };
}

/** The first load's requests with the session's token; a request that never answers fails them. */
export async function fetchFirstLoad(token: string): Promise<FirstLoad> {
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(), BOOTSTRAP_TIMEOUT_MS);
  const options: RequestOptions = { token, signal: limit.signal };
  try {
    const [me, lists] = await Promise.all([apiGetMe(options), fetchContactLists(options)]);
    return { me: me.user, lists };
  } finally {
    clearTimeout(timer);
  }
}

let started: { token: string; load: Promise<FirstLoad> } | null = null;

/** Starts the first load of the session the token opens, for the store to take when it starts. */
export function prefetchFirstLoad(token: string): void {
  const load = fetchFirstLoad(token);
  // Failing here is for the store to handle when it takes the load; one never taken fails unheard.
  load.catch(() => undefined);
  started = { token, load };
}

/** The load started ahead for this token, once; null when none was. */
export function takeFirstLoad(token: string): Promise<FirstLoad> | null {
  const held = started;
  if (held === null || held.token !== token) return null;
  started = null;
  return held.load;
}
