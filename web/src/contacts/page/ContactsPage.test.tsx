import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type ConversationGroup } from '../../messaging/api';
import { userViewOf, type ChatStoreValue, type FriendGroupView } from '../../messaging/store';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { fakeChatStore, renderInStore } from '../../conversations/storeFakes.test-support';
import { finishExits } from '../../shell/kit/motionStub.test-support';
import { ContactsPage } from './ContactsPage';

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../shell/kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));

vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

const chen = user('u_chen', { name: '陈浩然', title: '前端工程师' });
const zhou = user('u_zhou', { name: '周梦琪' });
const team = conv('c_team', { type: 'group', name: '项目组', memberCount: 3 });
const design = conv('c_design', { type: 'group', name: '设计群', memberCount: 2 });

interface Setup {
  remarks?: Record<string, string>;
  groups?: FriendGroupView[];
  convGroups?: ConversationGroup[];
  convAssign?: Record<string, string[]>;
}

function contactsStore({ remarks = {}, groups = [], convGroups = [], convAssign = {} }: Setup = {}): ChatStoreValue {
  const users = { u_chen: chen, u_zhou: zhou };
  const resolved = () => Promise.resolve();
  return fakeChatStore({
    friends: [chen, zhou],
    conversations: [team, design],
    remarks,
    getUser: (id) => userViewOf(users, remarks, id),
    groups,
    groupIdsOf: () => [],
    convGroups,
    convGroupIdsOf: (id) => convAssign[id] ?? [],
    incoming: [],
    outgoing: [],
    pendingIncomingCount: 0,
    joinReqBadgeTotal: 0,
    groupNotices: null,
    setFriendRemark: vi.fn(resolved),
    removeFriend: vi.fn(resolved),
    createConvGroup: vi.fn(async (name: string) => ({ id: 'cg_new', name, sortOrder: 9 })),
    assignConvToGroup: vi.fn(resolved),
    reorderGroups: vi.fn(resolved),
    reorderConvGroups: vi.fn(resolved),
  });
}

function renderPage(store: ChatStoreValue) {
  const onNavigate = vi.fn();
  const rendered = renderInStore(<ContactsPage onNavigate={onNavigate} />, store);
  return { onNavigate, update: (next: ChatStoreValue) => rendered.rerender(<ContactsPage onNavigate={onNavigate} />, next) };
}

const friendRow = (id: string) => document.querySelector(`.ct-friend-row[data-friend-id="${id}"]`) as HTMLElement;
const drawer = () => document.querySelector('.ct-drawer') as HTMLElement;
const title = () => document.querySelector('.ct-main-title')?.textContent;

function openRemarkFromMenu(id: string) {
  fireEvent.contextMenu(friendRow(id), { clientX: 40, clientY: 40 });
  fireEvent.click(screen.getByRole('menuitem', { name: '设置备注' }));
  return screen.getByPlaceholderText('备注名，回车保存，空=清除') as HTMLInputElement;
}

afterEach(cleanup);

describe('remark editing from the friend menu', () => {
  it('opens the drawer with the field editing, filled with the remark; Escape leaves it unchanged', () => {
    const store = contactsStore({ remarks: { u_chen: '浩然' } });
    renderPage(store);
    const input = openRemarkFromMenu('u_chen');
    expect(drawer().classList.contains('is-open')).toBe(true);
    expect(input.value).toBe('浩然');
    expect(document.activeElement).toBe(input);

    fireEvent.change(input, { target: { value: '别的名字' } });
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(screen.queryByPlaceholderText('备注名，回车保存，空=清除')).toBeNull();
    expect(drawer().querySelector('.ct-remark-text')?.textContent).toBe('浩然');
    expect(store.setFriendRemark).not.toHaveBeenCalled();
  });

  it.each([
    ['the same remark', '浩然', null],
    ['the same remark with spaces', '  浩然 ', null],
    ['a new remark, trimmed', ' 小陈 ', '小陈'],
    ['an empty text, which clears it', '   ', ''],
  ])('Enter with %s sends %j', (_case, typed, sent) => {
    const store = contactsStore({ remarks: { u_chen: '浩然' } });
    renderPage(store);
    const input = openRemarkFromMenu('u_chen');
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.blur(input);
    if (sent === null) expect(store.setFriendRemark).not.toHaveBeenCalled();
    else expect(store.setFriendRemark).toHaveBeenCalledExactlyOnceWith('u_chen', sent);
  });

  it('ends editing when the drawer shows another friend', () => {
    renderPage(contactsStore());
    openRemarkFromMenu('u_chen');
    fireEvent.click(friendRow('u_zhou'));
    expect(screen.queryByPlaceholderText('备注名，回车保存，空=清除')).toBeNull();
    expect(within(drawer()).getByText('周梦琪')).toBeTruthy();
  });
});

describe('the drawer of a friend removed elsewhere', () => {
  it('keeps the last data and loses every friend action', () => {
    const store = contactsStore();
    const { update } = renderPage(store);
    fireEvent.click(friendRow('u_chen'));
    expect(within(drawer()).getByRole('button', { name: /发消息/ })).toHaveProperty('disabled', false);

    update({ ...store, friends: [zhou] });
    expect(within(drawer()).getByText('陈浩然')).toBeTruthy();
    expect(within(drawer()).getByText('前端工程师')).toBeTruthy();
    expect(within(drawer()).getByRole('button', { name: /发消息/ })).toHaveProperty('disabled', true);
    expect(within(drawer()).queryByText('删除好友')).toBeNull();
    expect(within(drawer()).queryByTitle('编辑备注')).toBeNull();
    expect(within(drawer()).queryByText(/分组（可多选/)).toBeNull();
  });
});

describe('deleting a friend from the drawer', () => {
  it('shows the fallback text on a failure, and closes the drawer once it succeeds', async () => {
    const store = contactsStore({ remarks: { u_chen: '浩然' } });
    const removeFriend = vi
      .fn<(id: string) => Promise<void>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce(undefined);
    renderPage({ ...store, removeFriend });
    fireEvent.click(friendRow('u_chen'));
    fireEvent.click(within(drawer()).getByRole('button', { name: '删除好友' }));
    const dialog = screen.getByRole('dialog', { name: '删除好友' });
    expect(dialog.textContent).toContain('确定将「浩然」从好友列表中删除吗？聊天记录会保留，重新加为好友即可恢复。');

    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    });
    expect(within(dialog).getByText('删除失败，请重试')).toBeTruthy();
    expect(drawer().classList.contains('is-open')).toBe(true);

    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    });
    expect(removeFriend).toHaveBeenCalledTimes(2);
    expect(removeFriend).toHaveBeenLastCalledWith('u_chen');
    expect(drawer().classList.contains('is-open')).toBe(false);
  });
});

describe('a viewed group that disappears', () => {
  it('a friend group sends the page back to all friends, with the drawer closed', () => {
    const groups = [{ id: 'fg1', name: '同事', friends: [chen] }];
    const store = contactsStore({ groups });
    const { update } = renderPage(store);
    fireEvent.click(screen.getByRole('button', { name: /同事/ }));
    expect(title()).toBe('同事');
    fireEvent.click(friendRow('u_chen'));
    expect(drawer().classList.contains('is-open')).toBe(true);

    update({ ...store, groups: [] });
    expect(title()).toBe('我的好友');
    expect(drawer().classList.contains('is-open')).toBe(false);
  });

  it('a conversation group sends the page back to all group chats, all still listed', () => {
    const convGroups = [{ id: 'cg1', name: '工作', sortOrder: 1 }];
    const store = contactsStore({ convGroups, convAssign: { c_team: ['cg1'] } });
    const { update } = renderPage(store);
    fireEvent.click(screen.getByRole('button', { name: /工作/ }));
    expect(title()).toBe('工作');
    expect(document.querySelectorAll('.ct-chat-row')).toHaveLength(1);

    update({ ...store, convGroups: [] });
    expect(title()).toBe('我的群聊');
    expect(document.querySelectorAll('.ct-chat-row')).toHaveLength(2);
  });
});

describe('conversation groups from a group chat', () => {
  it('counts a chat once in each group it carries and once among all group chats', () => {
    const convGroups = [
      { id: 'cg1', name: '工作', sortOrder: 1 },
      { id: 'cg2', name: '兴趣', sortOrder: 2 },
    ];
    renderPage(contactsStore({ convGroups, convAssign: { c_team: ['cg1', 'cg2'], c_lin_chen: ['cg1'] } }));
    const count = (name: string) =>
      screen.getByRole('button', { name: new RegExp(name) }).querySelector('.ct-side-item-count')?.textContent;
    expect([count('工作'), count('兴趣'), count('我的群聊')]).toEqual(['1', '1', '2']);
  });

  it('"新建分组…" clears the search, opens the field with its hint, and puts the chat into the new group', async () => {
    const store = contactsStore({ convGroups: [{ id: 'cg1', name: '工作', sortOrder: 1 }] });
    renderPage(store);
    fireEvent.click(screen.getByRole('button', { name: /我的群聊/ }));
    fireEvent.contextMenu(document.querySelector('.ct-chat-row[data-chat-id="c_design"]')!, { clientX: 5, clientY: 5 });
    fireEvent.change(screen.getByPlaceholderText('搜索'), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('menuitem', { name: '新建分组…' }));
    expect((screen.getByPlaceholderText('搜索') as HTMLInputElement).value).toBe('');
    expect(screen.getByText('创建后将把该群聊归入新分组')).toBeTruthy();

    const field = screen.getByPlaceholderText('分组名，回车创建，Esc 取消');
    fireEvent.change(field, { target: { value: ' 设计 ' } });
    await act(async () => {
      fireEvent.keyDown(field, { key: 'Enter' });
    });
    expect(store.createConvGroup).toHaveBeenCalledExactlyOnceWith('设计');
    expect(store.assignConvToGroup).toHaveBeenCalledExactlyOnceWith('c_design', 'cg_new');
    expect(screen.queryByPlaceholderText('分组名，回车创建，Esc 取消')).toBeNull();
  });

  it('a ticked group is taken off, an unticked one put on', () => {
    const store = { ...contactsStore({ convGroups: [{ id: 'cg1', name: '工作', sortOrder: 1 }, { id: 'cg2', name: '兴趣', sortOrder: 2 }], convAssign: { c_team: ['cg1'] } }), unassignConvFromGroup: vi.fn(() => Promise.resolve()) };
    renderPage(store);
    fireEvent.click(screen.getByRole('button', { name: /我的群聊/ }));
    const row = () => document.querySelector('.ct-chat-row[data-chat-id="c_team"]')!;
    fireEvent.contextMenu(row(), { clientX: 5, clientY: 5 });
    fireEvent.click(screen.getByRole('menuitem', { name: '工作' }));
    fireEvent.contextMenu(row(), { clientX: 5, clientY: 5 });
    fireEvent.click(screen.getByRole('menuitem', { name: '兴趣' }));
    expect(store.unassignConvFromGroup).toHaveBeenCalledExactlyOnceWith('c_team', 'cg1');
    expect(store.assignConvToGroup).toHaveBeenCalledExactlyOnceWith('c_team', 'cg2');
  });
});

describe('a group that cannot be made or deleted', () => {
  const sectionOf = (title: string) =>
    [...document.querySelectorAll<HTMLElement>('.ct-side-section')].find((section) =>
      section.querySelector('.ct-side-title')?.textContent?.startsWith(title),
    )!;
  const field = () => screen.getByPlaceholderText('分组名，回车创建，Esc 取消') as HTMLInputElement;
  const kinds = [
    { kind: 'friend', section: '好友分组', create: 'createGroup', remove: 'deleteGroup', all: '我的好友' },
    { kind: 'conv', section: '群组', create: 'createConvGroup', remove: 'deleteConvGroup', all: '我的群聊' },
  ] as const;

  it.each(kinds)('a $kind group refused on creation says why and keeps the typed name', async ({ section, create }) => {
    const made = vi
      .fn()
      .mockRejectedValueOnce(new ApiError(409, 'CONFLICT', '分组名已存在'))
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce({ id: 'g_new', name: '旅行', sortOrder: 9 });
    renderPage({ ...contactsStore(), [create]: made });
    fireEvent.click(within(sectionOf(section)).getByRole('button', { name: '新建分组' }));
    fireEvent.change(field(), { target: { value: ' 旅行 ' } });
    for (const text of ['分组名已存在', '创建失败']) {
      await act(async () => {
        fireEvent.keyDown(field(), { key: 'Enter' });
      });
      expect(within(sectionOf(section)).getByText(text)).toBeTruthy();
      expect(field().value).toBe(' 旅行 ');
      expect(field().disabled).toBe(false);
    }
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
    });
    expect(made).toHaveBeenCalledTimes(3);
    expect(made).toHaveBeenLastCalledWith('旅行');
    expect(screen.queryByPlaceholderText('分组名，回车创建，Esc 取消')).toBeNull();
  });

  it('a conversation group refused on creation from a chat\'s menu keeps that chat for the next try', async () => {
    const createConvGroup = vi
      .fn()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce({ id: 'cg_new', name: '设计', sortOrder: 9 });
    const store = { ...contactsStore(), createConvGroup };
    renderPage(store);
    fireEvent.click(screen.getByRole('button', { name: /我的群聊/ }));
    fireEvent.contextMenu(document.querySelector('.ct-chat-row[data-chat-id="c_design"]')!, { clientX: 5, clientY: 5 });
    fireEvent.click(screen.getByRole('menuitem', { name: '新建分组…' }));
    fireEvent.change(field(), { target: { value: '设计' } });
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
    });
    expect(screen.getByText('创建失败')).toBeTruthy();
    expect(screen.getByText('创建后将把该群聊归入新分组')).toBeTruthy();
    expect(store.assignConvToGroup).not.toHaveBeenCalled();
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
    });
    expect(store.assignConvToGroup).toHaveBeenCalledExactlyOnceWith('c_design', 'cg_new');
  });

  it.each(kinds)('a $kind group refused on deletion stays, with the reason in the confirmation', async (kind) => {
    const removed = vi
      .fn()
      .mockRejectedValueOnce(new ApiError(500, 'INTERNAL', '服务器繁忙'))
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce(undefined);
    const store = {
      ...contactsStore({
        groups: [{ id: 'g1', name: '同事', friends: [chen] }],
        convGroups: [{ id: 'g1', name: '同事', sortOrder: 1 }],
        convAssign: { c_team: ['g1'] },
      }),
      [kind.remove]: removed,
    };
    renderPage(store);
    fireEvent.click(within(sectionOf(kind.section)).getByRole('button', { name: /同事/ }));
    expect(title()).toBe('同事');
    fireEvent.click(screen.getByRole('button', { name: '删除分组' }));
    const dialog = screen.getByRole('dialog', { name: '删除分组' });
    for (const text of ['服务器繁忙', '删除失败，请重试']) {
      await act(async () => {
        fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
      });
      expect(within(dialog).getByText(text)).toBeTruthy();
      // The group is still there and still shown.
      expect(title()).toBe('同事');
      expect(within(sectionOf(kind.section)).getByRole('button', { name: /同事/ })).toBeTruthy();
    }
    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    });
    expect(removed).toHaveBeenCalledTimes(3);
    expect(removed).toHaveBeenLastCalledWith('g1');
    act(() => finishExits());
    expect(screen.queryByRole('dialog', { name: '删除分组' })).toBeNull();
    expect(title()).toBe(kind.all);
  });
});

describe('contact search', () => {
  it('a text of only spaces shows the sections, a text shows the matches', () => {
    renderPage(contactsStore());
    const search = screen.getByPlaceholderText('搜索');
    fireEvent.change(search, { target: { value: '   ' } });
    expect(screen.getByText('新的好友')).toBeTruthy();
    fireEvent.change(search, { target: { value: '梦琪' } });
    expect(screen.queryByText('新的好友')).toBeNull();
    fireEvent.click(document.querySelector('.ct-search-hit[data-friend-id="u_zhou"]')!);
    expect(within(drawer()).getByText('周梦琪')).toBeTruthy();
  });
});

describe('添加好友 in the header', () => {
  it('opens 新的好友 with the keyboard in its search field', () => {
    renderPage(contactsStore());
    expect(title()).toBe('我的好友');
    fireEvent.click(screen.getByRole('button', { name: '添加好友' }));
    expect(title()).toBe('新的好友');
    expect(document.activeElement).toBe(screen.getByPlaceholderText('输入用户名 / 邮箱，回车搜索'));
  });
});
