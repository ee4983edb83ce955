import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import { fakeChatStore } from '../conversations/storeFakes.test-support';
import type { Discussion, DiscussionType } from '../messaging/api';
import { ChatStoreContext, type ChatStoreValue } from '../messaging/store';
import { DiscussionContext, type DiscussionContextValue } from './provider/context';

// A discussion provider stand-in for the lobby and room tests: no room, no media, spies for
// every action.

export function fakeDiscussion(overrides: Partial<DiscussionContextValue> = {}): DiscussionContextValue {
  return {
    room: null,
    participants: [],
    remoteCam: new Map(),
    remoteScreen: new Map(),
    localCamStream: null,
    localScreenStream: null,
    peerStates: new Map(),
    micOn: false,
    camOn: false,
    screenOn: false,
    camAllowed: true,
    hand: false,
    messages: [],
    joining: false,
    notice: null,
    join: vi.fn(async () => undefined),
    leave: vi.fn(async () => undefined),
    endRoom: vi.fn(async () => undefined),
    toggleMic: vi.fn(async () => undefined),
    toggleCamera: vi.fn(async () => undefined),
    toggleScreen: vi.fn(async () => undefined),
    toggleHand: vi.fn(),
    muteParticipant: vi.fn(),
    sendMessage: vi.fn(async () => undefined),
    invite: vi.fn(async () => undefined),
    ...overrides,
  };
}

export function discussion(id: string, fields: Partial<Discussion> = {}): Discussion {
  const type: DiscussionType = fields.type ?? 'meeting';
  return {
    id,
    title: `讨论 ${id}`,
    type,
    visibility: 'public',
    status: 'live',
    host: { id: 'u_host', name: '主持人', avatarColor: '#3370ff' },
    hostId: 'u_host',
    liveCount: 2,
    code: '123456789',
    createdAt: '2026-12-16T06:00:00.000Z',
    endedAt: null,
    ...fields,
  };
}

/** Renders inside both providers; `rerender` keeps them and may swap either value. */
export function renderInDiscussion(
  ui: ReactElement,
  value: DiscussionContextValue = fakeDiscussion(),
  store: ChatStoreValue = fakeChatStore(),
) {
  const wrap = (next: ReactElement, nextValue: DiscussionContextValue, nextStore: ChatStoreValue) => (
    <ChatStoreContext.Provider value={nextStore}>
      <DiscussionContext.Provider value={nextValue}>{next}</DiscussionContext.Provider>
    </ChatStoreContext.Provider>
  );
  const result = render(wrap(ui, value, store));
  return {
    ...result,
    rerender(next: ReactElement, nextValue: DiscussionContextValue = value, nextStore: ChatStoreValue = store) {
      result.rerender(wrap(next, nextValue, nextStore));
    },
  };
}
