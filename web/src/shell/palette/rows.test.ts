import { describe, expect, it } from 'vitest';
import type { Conversation, Message, User } from '../../messaging';
import { userViewOf } from '../../messaging/store';
import { matchLocal, messageRows } from './rows';

const user = (id: string, name: string, extra: Partial<User> = {}): User => ({
  id,
  name,
  avatarColor: '#3370ff',
  online: false,
  ...extra,
});
const chen = user('u_chen', '陈浩然', { username: 'chenhaoran', online: true, avatarColor: '#de7802' });
const zhou = user('u_zhou', '周梦琪', { username: 'zhoumengqi' });
const wu = user('u_wu', '吴越', { email: 'wu@example.com' });
const users = { u_chen: chen, u_zhou: zhou, u_wu: wu };
const getUser = (id: string) => userViewOf(users, { u_chen: '浩然哥' }, id);

const conversation = (id: string, fields: Partial<Conversation>): Conversation => ({
  id,
  type: 'p2p',
  name: '',
  unread: 0,
  myLastReadSeq: 0,
  peerLastReadSeq: 0,
  createdAt: '2025-03-01T00:00:00.000Z',
  pinned: false,
  muted: false,
  mentioned: false,
  ...fields,
});
const withChen = conversation('c_chen', { peer: chen, name: 'fallback', lastMessage: { text: '明天见', at: '', senderId: 'u_chen' } });
const team = conversation('c_team', { type: 'group', name: ' 设计组', memberCount: 5, avatarColor: null, avatarUrl: '/g.png' });
const orphan = conversation('c_old', { name: '旧会话' });
const conversations = [withChen, team, orphan];
const friends = [chen, zhou, wu];

const ids = (query: string) => {
  const found = matchLocal(query, conversations, friends, getUser);
  return { conversations: found.conversations.map((row) => row.id), contacts: found.contacts.map((row) => row.id) };
};

describe('local matching', () => {
  it.each([
    ['an empty query finds nothing', '  ', [], []],
    ['the remark of a peer', '浩然哥', ['c_chen'], []],
    ['the peer real name and user name also count for its conversation', 'CHENHAO', ['c_chen'], []],
    ['a friend with a conversation is never also a contact', '陈浩然', ['c_chen'], []],
    ['a group by its name', '设计', ['c_team'], []],
    ['a conversation without peer by its own name', '旧会话', ['c_old'], []],
    ['a contact by user name, trimmed and in any case', '  ZhouMeng ', [], ['u_zhou']],
    ['a contact by name', '吴', [], ['u_wu']],
  ])('%s', (_name, query, conversationIds, contactIds) => {
    expect(ids(query)).toEqual({ conversations: conversationIds, contacts: contactIds });
  });

  it('keeps the friend out of the contacts even when only the contact text matches', () => {
    // The conversation's own text ("浩然哥  x") misses the query; the friend's contact text holds it.
    const renamed = { ...withChen, peer: { ...chen, username: null, name: 'x' } };
    const found = matchLocal('陈浩然', [renamed], friends, getUser);
    expect(found.conversations).toEqual([]);
    expect(found.contacts).toEqual([]);
  });

  it('gives each row its sub line and avatar', () => {
    const all = matchLocal('e', [...conversations, conversation('c_zhou2', { peer: zhou })], [wu], getUser);
    const byId = Object.fromEntries(all.conversations.map((row) => [row.id, row]));
    expect(byId.c_chen).toMatchObject({
      title: '浩然哥',
      sub: '明天见',
      avatar: { name: '浩然哥', ownName: '陈浩然', color: '#de7802', userId: 'u_chen', online: true },
    });
    expect(byId.c_zhou2?.sub).toBe('@zhoumengqi');
    const groupRow = matchLocal('设计', conversations, [], getUser).conversations[0];
    expect(groupRow).toMatchObject({
      title: ' 设计组',
      sub: '5 人',
      avatar: { color: 'var(--avatar-blue)', glyph: '设', imageUrl: '/g.png' },
    });
    expect(matchLocal('吴', [], [wu], getUser).contacts[0]?.sub).toBe('wu@example.com');
    expect(matchLocal('zhou', [], [zhou], getUser).contacts[0]?.sub).toBe('@zhoumengqi');
  });
});

describe('message rows', () => {
  const message = (id: string, conversationId: string, senderId: string): Message =>
    ({ id, conversationId, senderId, seq: 7, text: '会议改到三点', type: 'text', recalled: false, createdAt: '' }) as Message;

  it.each([
    ['in a one-to-one conversation: the peer', message('m1', 'c_chen', 'u_chen'), '浩然哥', 'u_chen'],
    ['in a group: the group', message('m2', 'c_team', 'u_zhou'), ' 设计组', undefined],
    ['in an unknown conversation: the sender', message('m3', 'c_gone', 'u_zhou'), '周梦琪', 'u_zhou'],
  ])('titles a hit %s', (_name, hit, title, avatarUser) => {
    const [row] = messageRows([hit], conversations, getUser);
    expect(row).toMatchObject({ kind: 'msg', id: hit.id, conversationId: hit.conversationId, seq: 7, title });
    expect(row?.sub).toBe(`${getUser(hit.senderId).name}: 会议改到三点`);
    expect(row?.avatar.userId).toBe(avatarUser);
  });

  it('draws only the start of a huge text on its one line, for hits and conversations alike', () => {
    const huge = '长'.repeat(1_000_000);
    const [hit] = messageRows([{ ...message('m4', 'c_chen', 'u_chen'), text: huge }], conversations, getUser);
    const talk = conversation('c_huge', { peer: chen, lastMessage: { text: huge, at: '', senderId: 'u_chen' } });
    const [row] = matchLocal('浩然', [talk], [], getUser).conversations;
    for (const sub of [hit?.sub, row?.sub]) {
      expect(sub?.length).toBeLessThan(200);
      expect(sub).toContain('长长长');
    }
  });
});
