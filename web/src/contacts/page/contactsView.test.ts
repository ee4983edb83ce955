import { describe, expect, it } from 'vitest';
import type { User } from '../../messaging/api';
import { userViewOf } from '../../messaging/store';
import {
  ALL_GROUP_CHATS,
  contactSearchResults,
  contactsHeader,
  fallbackView,
  friendRowsOf,
  INITIAL_VIEW,
  type ContactsView,
  type HeaderFacts,
} from './contactsView';

const user = (id: string, name: string, email?: string): User => ({
  id,
  name,
  avatarColor: '#3370ff',
  online: false,
  ...(email === undefined ? {} : { email }),
});

describe('friend rows', () => {
  it('show the remark as the name and keep the own name', () => {
    const chen = user('u_chen', '陈浩然');
    const [row] = friendRowsOf([chen], (id) => userViewOf({ u_chen: chen }, { u_chen: '浩然（前端）' }, id));
    expect(row).toMatchObject({ id: 'u_chen', name: '浩然（前端）', realName: '陈浩然' });
  });
});

describe('contact search', () => {
  const friends = [
    user('u1', 'Alice', 'Alice.Wong@Example.com'),
    user('u2', 'bob', 'b.j@ALICE.org'),
    user('u3', '周梦琪', 'zhou@example.com'),
    user('u4', 'NoMail'),
  ];
  const rows = friendRowsOf(friends, (id) =>
    userViewOf(Object.fromEntries(friends.map((f) => [f.id, f])), { u3: '设计 Mia' }, id),
  );
  const found = (text: string) => contactSearchResults(rows, text)?.map((row) => row.id) ?? null;

  it.each([
    ['blank text shows the sections', '   ', null],
    ['empty text shows the sections', '', null],
    ['a name with its own case', 'Ali', ['u1']],
    ['a capital letter does not match a small one in a name', 'Bob', []],
    ['the e-mail local part ignores case', 'WONG', ['u1']],
    ['the e-mail domain does not count', 'example', []],
    ['the domain that spells a name does not count', 'alice', ['u1']],
    ['the remark matches', 'Mia', ['u3']],
    ['the own name behind a remark matches', '梦琪', ['u3']],
    ['surrounding spaces are trimmed', '  zhou ', ['u3']],
    ['no address, no name: nothing', 'mail', []],
  ])('%s', (_case, text, expected) => {
    expect(found(text)).toEqual(expected);
  });
});

describe('view fallback', () => {
  const groups = [{ id: 'fg1', name: '同事', friends: [] }];
  const convGroups = [{ id: 'cg1', name: '工作', sortOrder: 1 }];

  it.each<[string, ContactsView, ContactsView | null]>([
    ['a friend group still there', { kind: 'friend-group', id: 'fg1' }, null],
    ['a deleted friend group goes to all friends', { kind: 'friend-group', id: 'gone' }, INITIAL_VIEW],
    ['a conversation group still there', { kind: 'groups', groupId: 'cg1' }, null],
    ['a deleted conversation group goes to all group chats', { kind: 'groups', groupId: 'gone' }, ALL_GROUP_CHATS],
    ['all group chats always stand', ALL_GROUP_CHATS, null],
    ['new friends always stand', { kind: 'friend-requests' }, null],
  ])('%s', (_case, view, expected) => {
    expect(fallbackView(view, groups, convGroups)).toEqual(expected);
  });
});

describe('main header', () => {
  const facts: HeaderFacts = { pendingIncomingCount: 2, noticeCount: 3, friendCount: 5, groupChatCount: 4, group: null };
  const row = (view: ContactsView, extra: Partial<HeaderFacts> = {}) => {
    const header = contactsHeader(view, { ...facts, ...extra });
    return [header.breadcrumb, header.title, header.count, header.action];
  };

  it.each<[string, ContactsView, Partial<HeaderFacts>, unknown[]]>([
    ['new friends', { kind: 'friend-requests' }, {}, ['通知 / 新的好友', '新的好友', '2 条待处理申请', null]],
    ['new friends with none pending', { kind: 'friend-requests' }, { pendingIncomingCount: 0 }, ['通知 / 新的好友', '新的好友', null, null]],
    ['group notices', { kind: 'group-notices' }, {}, ['通知 / 群通知', '群通知', '3 条待处理申请', null]],
    ['group notices not loaded', { kind: 'group-notices' }, { noticeCount: null }, ['通知 / 群通知', '群通知', null, null]],
    ['group notices loaded empty', { kind: 'group-notices' }, { noticeCount: 0 }, ['通知 / 群通知', '群通知', null, null]],
    ['all friends', INITIAL_VIEW, {}, ['好友 / 我的好友', '我的好友', '共 5 人', 'add-friend']],
    [
      'a friend group',
      { kind: 'friend-group', id: 'fg1' },
      { group: { name: '同事', count: 2 } },
      ['好友分组 / 同事', '同事', '共 2 人', 'manage-group'],
    ],
    ['all group chats', ALL_GROUP_CHATS, {}, ['群组 / 我的群聊', '我的群聊', '共 4 个群聊', 'create-group']],
    [
      'a conversation group',
      { kind: 'groups', groupId: 'cg1' },
      { group: { name: '工作', count: 1 } },
      ['群组 / 工作', '工作', '共 1 个群聊', 'manage-group'],
    ],
  ])('%s', (_case, view, extra, expected) => {
    expect(row(view, extra)).toEqual(expected);
  });
});
