import { describe, expect, it } from 'vitest';
import type { Message } from '../../messaging';
import type { UserView } from '../../messaging/store';
import { GROUP_CHAT, P2P_CHAT, getUser, message } from '../chat/viewFixtures.test-support';
import type { ChatEntity, ChatViewInputs } from './messageView';
import { createMessageViewBuilder } from './viewBuilder';

const TODAY = new Date('2026-12-16T08:00:00.000Z');
const clock = () => TODAY;

function inputs(chat: ChatEntity = P2P_CHAT, peerLastReadSeq = 5, lookup = getUser): ChatViewInputs {
  return { conversation: { id: chat.id, type: chat.type, peerLastReadSeq }, chat, meId: 'me', getUser: lookup };
}

/** Message `n` of the list, on the day `day` days before today. */
function m(n: number, extra: Partial<Message> = {}, day = 0): Message {
  const createdAt = new Date(Date.UTC(2026, 11, 16 - day, 3, 0, n % 60)).toISOString();
  return message(`m${n}`, { seq: n, createdAt, senderId: n % 3 === 0 ? 'me' : 'u2', ...extra });
}

const range = (from: number, to: number, day = 0) => Array.from({ length: to - from }, (_, i) => m(from + i, {}, day));
const replaced = (list: readonly Message[], n: number, change: Partial<Message>) =>
  list.map((held) => (held.seq === n ? { ...held, ...change } : held));

interface Step {
  list: (held: readonly Message[]) => readonly Message[];
  inputs?: ChatViewInputs;
}

const renamed = (id: string) => (who: string): UserView => (who === id ? { ...getUser(who), name: '新名字' } : getUser(who));

describe('incremental view builder', () => {
  // Each case is a run of lists as the store hands them on; after every step the views must
  // equal those a builder makes from nothing.
  it.each<[string, Step[]]>([
    ['append one, then many', [{ list: () => range(1, 6) }, { list: (l) => [...l, m(6)] }, { list: (l) => [...l, ...range(7, 12)] }]],
    ['prepend an older page across a day', [{ list: () => range(20, 25) }, { list: (l) => [...range(10, 20, 1), ...l] }]],
    ['prepend a page of the same day', [{ list: () => range(20, 25) }, { list: (l) => [...range(15, 20), ...l] }]],
    ['replace a pending copy by the server copy', [
      { list: () => [...range(1, 4), m(99, { pending: true, senderId: 'me' })] },
      { list: (l) => [...l.slice(0, -1), m(4, { senderId: 'me' })] },
    ]],
    ['recall in the middle', [{ list: () => range(1, 8) }, { list: (l) => replaced(l, 4, { recalled: true, text: '' }) }]],
    ['edit the newest', [{ list: () => range(1, 5) }, { list: (l) => replaced(l, 4, { text: 'changed' }) }]],
    ['a reaction', [
      { list: () => range(1, 5) },
      { list: (l) => replaced(l, 2, { reactions: [{ emoji: '👍', count: 2, userIds: ['u2', 'u3'] }] }) },
    ]],
    ['delete the first of a day', [
      { list: () => [...range(1, 3, 2), ...range(3, 6, 1), ...range(6, 8)] },
      { list: (l) => l.filter((held) => held.seq !== 3) },
    ]],
    ['delete the last', [{ list: () => range(1, 5) }, { list: (l) => l.slice(0, -1) }]],
    ['the read mark moves both ways', [
      { list: () => range(1, 10) },
      { list: (l) => [...l, m(10)], inputs: inputs(P2P_CHAT, 9) },
      { list: (l) => l, inputs: inputs(P2P_CHAT, 2) },
    ]],
    ['a renamed sender, then presence news', [
      { list: () => range(1, 6) },
      { list: (l) => l, inputs: inputs(P2P_CHAT, 5, renamed('u2')) },
      { list: (l) => [...l, m(6)], inputs: inputs(P2P_CHAT, 5, (who) => ({ ...renamed('u2')(who), online: true })) },
    ]],
    ['another chat', [{ list: () => range(1, 4) }, { list: (l) => l, inputs: inputs(GROUP_CHAT) }]],
    ['everything at once', [
      { list: () => range(10, 20, 1) },
      { list: (l) => [...range(5, 10, 2), ...replaced(l, 15, { recalled: true }).filter((held) => held.seq !== 12), ...range(20, 23)] },
    ]],
  ])('%s', (_name, steps) => {
    const build = createMessageViewBuilder(clock);
    let list: readonly Message[] = [];
    for (const step of steps) {
      list = step.list(list);
      const stepInputs = step.inputs ?? inputs();
      expect(build(list, stepInputs)).toEqual(createMessageViewBuilder(clock)(list, stepInputs));
    }
  });

  it('hands on unchanged views, and the same array when nothing it draws changed', () => {
    const build = createMessageViewBuilder(clock);
    const list = range(1, 5);
    const first = build(list, inputs());
    expect(build(list, inputs(P2P_CHAT, 5, (id) => ({ ...getUser(id), online: true })))).toBe(first);
    // m0 takes the day's label from m1; m2 changed; m5 is new.
    const next = build([m(0), ...replaced(list, 2, { text: 'changed' }), m(5)], inputs());
    expect(next.map((view) => first.includes(view))).toEqual([false, false, false, true, true, false]);
  });

  it('labels days against the day it is: a new day relabels the held views', () => {
    let now = TODAY;
    const build = createMessageViewBuilder(() => now);
    const list = [m(1, {}, 1), m(2)];
    expect(build(list, inputs()).map((view) => view.dateDivider)).toEqual(['昨天', '今天']);
    now = new Date(TODAY.getTime() + 24 * 3_600_000);
    expect(build(list, inputs()).map((view) => view.dateDivider)).toEqual([expect.stringMatching(/^12月15日/), '昨天']);
  });

  // A record is touched when any of its members is read: the work of a change, not its time.
  it.each<[string, (held: readonly Message[]) => Message[]]>([
    ['a live message appended', (held) => [...held, m(1_001)]],
    ['an older page put in front', (held) => [...range(-30, 0), ...held]],
    ['a message recalled in the middle', (held) => replaced(held, 500, { recalled: true })],
  ])('%s touches the changed records and their neighbours, not the list', (_name, change) => {
    const touched = new Set<Message>();
    const counted = (record: Message) =>
      new Proxy(record, {
        get(target, key, receiver) {
          touched.add(target);
          return Reflect.get(target, key, receiver) as unknown;
        },
      });
    const build = createMessageViewBuilder(clock);
    const held = range(1, 1_001).map(counted);
    build(held, inputs(P2P_CHAT, 0));
    const next = change(held).map((record) => (held.includes(record) ? record : counted(record)));
    touched.clear();
    build(next, inputs(P2P_CHAT, 0));
    expect(touched.size).toBeLessThanOrEqual(40);
  });
});
