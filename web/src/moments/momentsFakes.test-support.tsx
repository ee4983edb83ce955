import { vi } from 'vitest';
import type { User, WsEvent } from '../messaging';
import { userViewOf, type ChatStoreValue } from '../messaging/store';
import { ME } from './fixtures.test-support';

// A chat store stand-in for the moments views: me, names and remarks, a hand-driven event stream.

export interface FakeMomentsStore {
  value: ChatStoreValue;
  emit(event: WsEvent): void;
  listenerCount(): number;
}

export function fakeMomentsStore(fields: Partial<ChatStoreValue> = {}, users: User[] = []): FakeMomentsStore {
  const listeners = new Set<(event: WsEvent) => void>();
  const table: Record<string, User> = { [ME.id]: ME };
  for (const user of users) table[user.id] = user;
  const remarks = fields.remarks ?? {};
  const value = {
    me: ME,
    meId: ME.id,
    remarks,
    getUser: (id: string) => userViewOf(table, remarks, id),
    momentsBadge: 0,
    clearMomentsBadge: vi.fn(),
    onWsEvent: (listener: (event: WsEvent) => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    ...fields,
  } as Partial<ChatStoreValue>;
  return {
    value: value as ChatStoreValue,
    emit: (event) => {
      for (const listener of [...listeners]) listener(event);
    },
    listenerCount: () => listeners.size,
  };
}
