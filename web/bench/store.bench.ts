// @vitest-environment node
// The cost of live messages in the chat store. Run: cd web && npx vitest bench --run bench/store.bench.ts
// Each group compares list sizes in one run; the naive merge (index, then re-sort the whole
// list) is the anchor the chunked list is measured against.

import { bench, describe } from 'vitest';
import type { Conversation, Message } from '../src/messaging/api';
import type { ChatAction } from '../src/messaging/store/actions';
import { createChatStore } from '../src/messaging/store/chatStore';
import { chatReducer } from '../src/messaging/store/reducer';
import { compareMessages } from '../src/messaging/store/rules/ordering';
import { initialChatState, type ChatState } from '../src/messaging/store/state';

const SIZES = [1_000, 10_000, 50_000];
const RUN = { time: 0, iterations: 400, warmupTime: 0, warmupIterations: 200 };

function message(convId: string, seq: number): Message {
  return {
    id: `${convId}-m${seq}`,
    seq,
    conversationId: convId,
    senderId: 'peer',
    type: 'text',
    text: `message ${seq}`,
    recalled: false,
    createdAt: new Date(Date.UTC(2024, 0, 1) + seq * 1_000).toISOString(),
  };
}

function conversation(id: string, seq: number): Conversation {
  return {
    id,
    type: 'p2p',
    name: id,
    unread: 1,
    myLastReadSeq: 0,
    peerLastReadSeq: 0,
    createdAt: '2024-01-01T00:00:00.000Z',
    pinned: false,
    muted: false,
    mentioned: false,
    lastMessage: { text: `message ${seq}`, at: message(id, seq).createdAt, senderId: 'peer' },
  };
}

function stateWith(size: number, conversations = 1): ChatState {
  let state = initialChatState;
  for (let c = 0; c < conversations; c++) {
    const id = `c${c}`;
    const messages = Array.from({ length: size }, (_, i) => message(id, i + 1));
    state = chatReducer(state, { type: 'CONV_UPSERT', conversation: conversation(id, size) });
    state = chatReducer(state, { type: 'MESSAGES_LOADED', convId: id, messages, hasMore: true });
  }
  return state;
}

function liveAction(convId: string, seq: number): ChatAction {
  return { type: 'MESSAGE_NEW', message: message(convId, seq), conversation: conversation(convId, seq) };
}

/** The merge as first written: index the whole list, then sort all of it again. */
function naiveMerge(held: readonly Message[], incoming: readonly Message[]): Message[] {
  const byId = new Map(held.map((m) => [m.id, m]));
  for (const m of incoming) byId.set(m.id, m);
  return [...byId.values()].sort(compareMessages);
}

describe('one live message (MESSAGE_NEW) into a list of n', () => {
  for (const size of SIZES) {
    let state: ChatState;
    let seq: number;
    bench(
      `chunked list, n=${size}`,
      () => {
        state = chatReducer(state, liveAction('c0', ++seq));
      },
      { ...RUN, setup: () => ((state = stateWith(size)), (seq = size)) },
    );
  }
  for (const size of [SIZES[0]!, SIZES.at(-1)!]) {
    let list: Message[];
    let seq: number;
    bench(
      `naive re-sort, n=${size}`,
      () => {
        list = naiveMerge(list, [message('c0', ++seq)]);
      },
      { ...RUN, setup: () => ((list = Array.from({ length: size }, (_, i) => message('c0', i + 1))), (seq = size)) },
    );
  }
});

describe('a page of 50 (the newest page again, MESSAGES_LOADED) into a list of n', () => {
  for (const size of SIZES) {
    let state: ChatState;
    const page = Array.from({ length: 50 }, (_, i) => ({ ...message('c0', size - 49 + i), text: 'again' }));
    bench(
      `chunked list, n=${size}`,
      () => {
        state = chatReducer(state, { type: 'MESSAGES_LOADED', convId: 'c0', messages: page, hasMore: true });
      },
      { ...RUN, setup: () => (state = stateWith(size)) },
    );
  }
});

// The anchor: one live message into one conversation of 50,000 messages; the fan-out should
// cost about a thousand of those, whatever the number of conversations.
describe('1,000 message.new events spread over 2,000 conversations of 20 messages', () => {
  let base: ChatState;
  bench(
    'store dispatch ×1000',
    () => {
      const store = createChatStore(base);
      for (let i = 0; i < 1_000; i++) store.dispatch(liveAction(`c${(i * 7) % 2_000}`, 21 + i));
    },
    { time: 0, iterations: 10, warmupTime: 0, warmupIterations: 2, setup: () => (base ??= stateWith(20, 2_000)) },
  );
  let anchor: ChatState;
  let seq: number;
  bench(
    'anchor: one live message into a list of 50,000',
    () => {
      anchor = chatReducer(anchor, liveAction('c0', ++seq));
    },
    { ...RUN, setup: () => ((anchor = stateWith(50_000)), (seq = 50_000)) },
  );
});
