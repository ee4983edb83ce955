import { describe, expect, it } from 'vitest';
import { TEMP_SEQ_BASE, type Message } from '../api';
import { msg } from './fixtures.test-support';
import { MessageList } from './messageList';

const ids = (list: MessageList) => list.toArray().map((message) => message.id);

describe('merging messages', () => {
  it.each<[string, Message[], Message[], string[]]>([
    ['sorts by seq', [msg('b', 2)], [msg('a', 1), msg('c', 3)], ['a', 'b', 'c']],
    ['equal seq by creation time', [msg('late', 5, { createdAt: '2024-01-01T00:00:09.000Z' })], [msg('early', 5, { createdAt: '2024-01-01T00:00:01.000Z' })], ['early', 'late']],
    ['a pending copy sorts after every server message', [msg('p', TEMP_SEQ_BASE + 1, { pending: true })], [msg('s', 999_999)], ['s', 'p']],
    ['a duplicate id is held once', [msg('a', 1), msg('b', 2)], [msg('a', 1), msg('b', 2)], ['a', 'b']],
    [
      'a server copy replaces the pending copy with its client id',
      [msg('a', 1), msg('k', TEMP_SEQ_BASE + 1, { clientId: 'k', pending: true })],
      [msg('s', 2, { clientId: 'k' })],
      ['a', 's'],
    ],
  ])('%s', (_name, held, incoming, expected) => {
    expect(ids(MessageList.of(held).mergeMessages(incoming))).toEqual(expected);
  });

  it('never undoes a recall with an older copy, and keeps held reactions against a copy without them', () => {
    const reactions = [{ emoji: '👍', count: 1, userIds: ['u1'] }];
    const held = MessageList.of([msg('r', 1, { recalled: true, text: '' }), msg('x', 2, { reactions })]);
    const merged = held.mergeMessages([msg('r', 1), msg('x', 2, { text: 'edited' })]);
    expect(merged.get('r')).toMatchObject({ recalled: true, text: '' });
    expect(merged.get('x')).toMatchObject({ text: 'edited', reactions });
    // A recalled copy wins over everything, reactions included.
    expect(held.mergeMessages([msg('x', 2, { recalled: true })]).get('x')?.reactions).toBeUndefined();
  });

  it('keeps every version intact while later versions change, across chunk splits', () => {
    let list = MessageList.EMPTY;
    const versions: MessageList[] = [];
    // Out of order, so inserts land inside chunks and split them.
    for (let i = 0; i < 600; i++) {
      list = list.mergeMessages([msg(`m${(i * 7919) % 600}`, ((i * 7919) % 600) + 1)]);
      versions.push(list);
    }
    expect(list.length).toBe(600);
    expect(list.toArray().map((message) => message.seq)).toEqual(Array.from({ length: 600 }, (_, i) => i + 1));
    expect(versions[9]!.length).toBe(10);
    expect([...versions[9]!].every((message, i, all) => i === 0 || all[i - 1]!.seq < message.seq)).toBe(true);
    // An old version still answers lookups after its index moved to a newer one.
    const old = versions[100]!;
    const someId = old.at(50)!.id;
    expect(old.get(someId)?.id).toBe(someId);
    expect(list.at(-1)?.seq).toBe(600);
    expect(list.at(600)).toBeUndefined();
  });

  it('answers the same list when an edit changes nothing', () => {
    const list = MessageList.of([msg('a', 1), msg('b', 2)]);
    expect(list.updateById('missing', () => msg('x', 9))).toBe(list);
    expect(list.updateById('a', (held) => held)).toBe(list);
    expect(list.updateByClientId('nobody', () => msg('x', 9))).toBe(list);
    expect(list.filter(() => true)).toBe(list);
    expect(list.remove([])).toBe(list);
  });

  it('finds messages by client id in list order and removes them', () => {
    const plain = MessageList.of([msg('b', 2), msg('a', 1), msg('c', 3)]);
    const list = plain.update([plain.get('b')!, plain.get('a')!], (held) => ({ ...held, clientId: 'k' }));
    expect(list.withClientId('k').map((message) => message.id)).toEqual(['a', 'b']);
    expect(ids(list.remove(list.withClientId('k')))).toEqual(['c']);
    expect(list.findLast((message) => message.clientId === 'k')?.id).toBe('b');
  });
});
