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

describe('views of the drawn rows', () => {
  // 3,000 messages, a new day every 100: index 1,000 is the first of its day.
  const HELD = Array.from({ length: 3_000 }, (_, i) => m(i + 1, {}, 30 - Math.floor(i / 100)));
  const tail = (rows: number, list: readonly Message[] = HELD) => ({ start: list.length - rows, end: list.length });

  interface Drawing {
    list?: (held: readonly Message[]) => readonly Message[];
    drawn: { start: number; end: number };
    inputs?: ChatViewInputs;
  }

  // Each case is a run of drawings as the timeline asks for them; after every step the views
  // must be those of the drawn rows in a build of the whole list from nothing.
  it.each<[string, Drawing[]]>([
    ['the newest rows', [{ drawn: tail(100) }]],
    ['rows from the first of a day, labelled', [{ drawn: { start: 1_000, end: 1_100 } }]],
    ['rows from the middle of a day, unlabelled but for the next day', [{ drawn: { start: 1_050, end: 1_150 } }]],
    ['the oldest rows', [{ drawn: { start: 0, end: 100 } }]],
    ['rows drawn above, then let go below', [
      { drawn: tail(100) },
      { drawn: tail(150) },
      { drawn: { start: 2_800, end: 2_950 } },
    ]],
    ['a jump far back and back to the newest', [{ drawn: tail(100) }, { drawn: { start: 900, end: 1_100 } }, { drawn: tail(100) }]],
    ['a message arriving at the followed end', [{ drawn: tail(100) }, { list: (l) => [...l, m(3_001)], drawn: { start: 2_900, end: 3_001 } }]],
    // The same rows drawn, but the first of the day before them went: now they start the day.
    ['the message before the drawing goes, so its first row starts a day', [
      { drawn: { start: 1_001, end: 1_101 } },
      { list: (l) => l.filter((held) => held.seq !== 1_001), drawn: { start: 1_000, end: 1_100 } },
    ]],
    ['the read mark moves over drawn rows', [{ drawn: tail(100), inputs: inputs(P2P_CHAT, 2_950) }, { drawn: tail(100), inputs: inputs(P2P_CHAT, 2_990) }]],
    ['another chat', [{ drawn: tail(100) }, { drawn: tail(100), inputs: inputs(GROUP_CHAT) }]],
  ])('%s', (_name, steps) => {
    const build = createMessageViewBuilder(clock);
    let list: readonly Message[] = HELD;
    for (const step of steps) {
      list = step.list?.(list) ?? list;
      const stepInputs = step.inputs ?? inputs();
      const whole = createMessageViewBuilder(clock)(list, stepInputs);
      expect(build(list, stepInputs, step.drawn)).toEqual(whole.slice(step.drawn.start, step.drawn.end));
    }
  });

  // A record is touched when any of its members is read: the work of a drawing, not its time.
  type Build = ReturnType<typeof createMessageViewBuilder>;
  it.each<[string, (build: Build, held: readonly Message[]) => void, rows: number, bound: number]>([
    ['opening at the newest 100', () => undefined, 100, 100],
    ['drawing 50 more above', (build, held) => build(held, inputs(P2P_CHAT, 0), tail(100, held)), 150, 50],
    ['opening again after another chat', (build, held) => build(held, inputs(GROUP_CHAT), tail(100, held)), 100, 100],
  ])('%s of 3,000 touches the rows it draws and a neighbour, not the list', (_name, before, rows, bound) => {
    const touched = new Set<Message>();
    const held = HELD.map(
      (record) =>
        new Proxy(record, {
          get(target, key, receiver) {
            touched.add(target);
            return Reflect.get(target, key, receiver) as unknown;
          },
        }),
    );
    const build = createMessageViewBuilder(clock);
    before(build, held);
    touched.clear();
    build(held, inputs(P2P_CHAT, 0), tail(rows, held));
    expect(touched.size).toBeLessThanOrEqual(bound + 2);
  });
});
