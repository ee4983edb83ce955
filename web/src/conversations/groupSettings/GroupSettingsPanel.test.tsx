import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Conversation, type JoinRequest, type Member, type MemberRole, type User } from '../../messaging';
import { userViewOf, type ChatStoreValue } from '../../messaging/store';
import { finishExits, resetMotionStub } from '../../kit/motionStub.test-support';
import { renderInStore } from '../storeFakes.test-support';
import { GroupQrDialog } from './GroupQrDialog';
import { GroupSettingsPanel } from './GroupSettingsPanel';
import { Profiler } from 'react';
import { conv, msg, user } from '../../messaging/store/fixtures.test-support';
import { renderInLiveStore } from '../../messaging/store/liveStore.test-support';

vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name }: { name: string }) => <span className="fake-avatar">{name}</span>,
}));
// Every drawing: what the library was asked to draw and where it put it.
const qrDrawings = vi.hoisted(() => [] as Array<{ options: unknown; holder?: HTMLElement }>);
vi.mock('qr-code-styling', () => ({
  default: class {
    private readonly drawing: { options: unknown; holder?: HTMLElement };
    constructor(options: unknown) {
      this.drawing = { options };
      qrDrawings.push(this.drawing);
    }
    append(holder: HTMLElement) {
      this.drawing.holder = holder;
      holder.append(document.createElement('canvas'));
    }
  },
}));

// The avatar picture's upload, answered by each test.
const apiUpload = vi.hoisted(() => vi.fn());
vi.mock('../../messaging', async (importActual) => ({ ...(await importActual<object>()), apiUpload }));

const ME = 'u_me';
const CONV = 'c_g';

function person(id: string, name: string): User {
  return { id, name, avatarColor: '#123456', online: false };
}

function member(id: string, name: string, role: MemberRole, muteUntil: string | null = null): Member {
  return { ...person(id, name), role, muteUntil };
}

function group(extra: Partial<Conversation> = {}): Conversation {
  return {
    id: CONV,
    type: 'group',
    name: '产品小分队',
    unread: 0,
    myLastReadSeq: 0,
    peerLastReadSeq: 0,
    createdAt: '2025-03-01T00:00:00.000Z',
    pinned: false,
    muted: false,
    mentioned: false,
    memberCount: 3,
    ownerId: 'u_owner',
    avatarColor: '#f59e0b',
    avatarUrl: null,
    nameCustomized: true,
    announcement: '周五发布',
    joinCode: '123456789',
    searchable: false,
    muteAll: false,
    ...extra,
  };
}

const later = () => new Date(Date.now() + 3_600_000).toISOString();

interface Setup {
  role?: MemberRole;
  conversation?: Partial<Conversation>;
  members?: Member[] | null;
  friends?: User[];
  requests?: JoinRequest[];
  store?: Partial<ChatStoreValue>;
}

function setup({ role = 'owner', conversation = {}, members, friends = [], requests, store = {} }: Setup = {}) {
  const list =
    members === null
      ? undefined
      : (members ?? [
          member(role === 'owner' ? ME : 'u_owner', role === 'owner' ? '我' : '群主', 'owner'),
          member('u_admin', '管理员甲', 'admin'),
          member('u_plain', '成员乙', 'member'),
          ...(role === 'owner' ? [] : [member(ME, '我', role)]),
        ]);
  const users: Record<string, User> = {};
  for (const entry of [...(list ?? []), ...friends]) users[entry.id] = entry;
  const resolved = vi.fn(async () => undefined);
  const value = {
    meId: ME,
    friends,
    conversations: [group({ ownerId: role === 'owner' ? ME : 'u_owner', ...conversation })],
    members: list ? { [CONV]: list } : {},
    joinRequests: requests ? { [CONV]: requests } : {},
    joinReqBadge: {},
    getUser: (id: string) => userViewOf(users, {}, id),
    loadMembers: vi.fn(async () => undefined),
    loadJoinRequests: vi.fn(async () => undefined),
    clearJoinReqBadge: vi.fn(),
    inviteMembers: resolved,
    removeMember: vi.fn(async () => undefined),
    renameGroupConversation: vi.fn(async () => undefined),
    setGroupAdmin: vi.fn(async () => undefined),
    removeGroupAdmin: vi.fn(async () => undefined),
    transferOwner: vi.fn(async () => undefined),
    dissolveGroup: vi.fn(async () => undefined),
    setGroupAnnouncement: vi.fn(async () => undefined),
    setGroupAvatar: vi.fn(async () => undefined),
    setGroupSearchable: vi.fn(async () => undefined),
    setMuteAll: vi.fn(async () => undefined),
    muteMember: vi.fn(async () => undefined),
    unmuteMember: vi.fn(async () => undefined),
    muteConversation: vi.fn(async () => undefined),
    unmuteConversation: vi.fn(async () => undefined),
    approveJoinRequest: vi.fn(async () => undefined),
    declineJoinRequest: vi.fn(async () => undefined),
    ...store,
  } as unknown as ChatStoreValue;
  const onClose = vi.fn();
  renderInStore(<GroupSettingsPanel convId={CONV} onClose={onClose} />, value);
  return { store: value, onClose };
}

const panel = () => screen.getByRole('dialog', { name: '群设置' });
const memberRow = (id: string) => panel().querySelector(`[data-member-id="${id}"]`) as HTMLElement;
const moreOf = (id: string) => within(memberRow(id)).queryByTitle('成员操作');
const menuLabels = () => screen.getAllByRole('menuitem').map((item) => item.textContent);

async function openMenuOf(id: string) {
  fireEvent.click(moreOf(id) as HTMLElement);
  await screen.findByRole('menu');
}

function rejecting(message: string) {
  return vi.fn(async () => {
    throw new ApiError(500, 'SERVER', message);
  });
}

// The panel fetches its QR dialog on first use: loaded once here, it comes at the next tick.
beforeAll(() => import('./GroupQrDialog'));
beforeEach(() => resetMotionStub());
afterEach(() => {
  finishExits();
  cleanup();
  vi.unstubAllGlobals();
});

describe('on a live store', () => {
  it('is drawn again by news of its group, not by news of other conversations or users', async () => {
    const group = conv('g1', { type: 'group', name: '产品组', ownerId: 'me', memberCount: 2 });
    const member = (id: string, role: MemberRole): Member => ({ ...user(id), role, muteUntil: null });
    const commits = vi.fn();
    const { socket, runFrame } = await renderInLiveStore(
      <Profiler id="panel" onRender={commits}>
        <GroupSettingsPanel convId="g1" onClose={vi.fn()} />
      </Profiler>,
      {
        'GET /api/me': () => ({ user: user('me') }),
        'GET /api/friends': () => ({ friends: [user('u3')] }),
        'GET /api/conversations': () => ({ conversations: [group, conv('c2', { peer: user('u3') })] }),
        'GET /api/conversations/g1/members': () => ({ members: [member('me', 'owner'), member('u2', 'member')] }),
        'GET /api/conversations/g1/join-requests': () => ({ requests: [] }),
      },
    );
    await act(async () => undefined);
    commits.mockClear();
    act(() => {
      socket().emit({ type: 'message.new', message: msg('x1', 1, { conversationId: 'c2', senderId: 'u3' }), conversation: conv('c2', { peer: user('u3'), unread: 1 }) });
      socket().emit({ type: 'typing', conversationId: 'c2', userId: 'u3' });
      runFrame();
    });
    expect(commits).not.toHaveBeenCalled();
    act(() => {
      socket().emit({ type: 'conversation.upsert', conversation: { ...group, name: '新名字' } });
      runFrame();
    });
    expect(commits).toHaveBeenCalled();
  });
});

describe('what each role sees', () => {
  it('gives an ordinary member a read-only panel with only leaving', () => {
    setup({ role: 'member' });
    expect(screen.queryByText('编辑')).toBeNull();
    expect(screen.queryByRole('switch', { name: '全员禁言' })).toBeNull();
    expect(screen.queryByRole('switch', { name: '可通过关键词搜索' })).toBeNull();
    expect(screen.getByRole('switch', { name: '消息免打扰' })).toBeTruthy();
    expect(screen.queryByTitle('点击修改群名')).toBeNull();
    expect(screen.queryByTitle('更换群头像')).toBeNull();
    expect(screen.queryAllByTitle('成员操作')).toHaveLength(0);
    expect(screen.getByText('退出群聊')).toBeTruthy();
    expect(screen.queryByText('解散群聊')).toBeNull();
  });

  it('lists members by role and marks me', () => {
    setup({
      role: 'member',
      members: [member('u_plain', '成员乙', 'member'), member(ME, '我', 'member'), member('u_admin', '管理员甲', 'admin'), member('u_owner', '群主', 'owner')],
    });
    const names = [...panel().querySelectorAll('.msg-group-member-name')].map((node) => node.textContent);
    expect(names).toEqual(['群主', '管理员甲', '成员乙', '我（我）']);
    expect(screen.getByText('群成员（4）')).toBeTruthy();
    expect(screen.getByText('共 4 人')).toBeTruthy();
  });

  it('gives an administrator the menu only on plain members other than himself', async () => {
    setup({ role: 'admin', members: [member('u_owner', '群主', 'owner'), member('u_admin', '管理员甲', 'admin'), member(ME, '我', 'admin'), member('u_plain', '成员乙', 'member', later())] });
    expect(moreOf('u_owner')).toBeNull();
    expect(moreOf('u_admin')).toBeNull();
    expect(moreOf(ME)).toBeNull();
    await openMenuOf('u_plain');
    expect(menuLabels()).toEqual(['解除禁言', '移出群聊']);
    expect(within(memberRow('u_plain')).getByText('禁言中')).toBeTruthy();
  });

  it('gives the owner no menu on his own row and "取消管理员" first on an administrator', async () => {
    setup();
    expect(moreOf(ME)).toBeNull();
    await openMenuOf('u_admin');
    expect(menuLabels()).toEqual(['取消管理员', '转让群主', '禁言', '移出群聊']);
  });

  it('shows a failed member load', async () => {
    setup({ members: null, store: { loadMembers: vi.fn(async () => Promise.reject(new Error('down'))) } });
    expect(await screen.findByText('成员加载失败')).toBeTruthy();
  });
});

describe('editing the group', () => {
  it.each([
    ['   ', null],
    ['产品小分队', null],
    [`${'长'.repeat(35)}`, '长'.repeat(30)],
  ])('renaming to %j sends %j', (typed, sent) => {
    const { store } = setup();
    fireEvent.click(screen.getByTitle('点击修改群名'));
    const input = screen.getByRole('textbox', { name: '群名称' });
    expect(document.activeElement).toBe(input);
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.blur(input);
    if (sent === null) expect(store.renameGroupConversation).not.toHaveBeenCalled();
    else expect(store.renameGroupConversation).toHaveBeenCalledWith(CONV, sent);
  });

  it('drops a rename cancelled with Escape and keeps the panel open', () => {
    const { store, onClose } = setup();
    fireEvent.click(screen.getByTitle('点击修改群名'));
    const input = screen.getByRole('textbox', { name: '群名称' });
    fireEvent.change(input, { target: { value: '新名字' } });
    fireEvent.keyDown(input, { key: 'Escape' });
    fireEvent.blur(input);
    expect(store.renameGroupConversation).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows a refused rename under the name', async () => {
    setup({ store: { renameGroupConversation: rejecting('群名称最多 30 个字') } });
    fireEvent.click(screen.getByTitle('点击修改群名'));
    const input = screen.getByRole('textbox', { name: '群名称' });
    fireEvent.change(input, { target: { value: '新名字' } });
    fireEvent.blur(input);
    expect(await screen.findByText('群名称最多 30 个字')).toBeTruthy();
  });

  it('closes an unchanged announcement without a request, and shows a failed save', async () => {
    const { store } = setup({ store: { setGroupAnnouncement: vi.fn(async () => Promise.reject(new Error('x'))) } });
    fireEvent.click(screen.getByText('编辑'));
    fireEvent.click(screen.getByText('保存'));
    expect(store.setGroupAnnouncement).not.toHaveBeenCalled();
    expect(screen.queryByRole('textbox', { name: '群公告' })).toBeNull();

    fireEvent.click(screen.getByText('编辑'));
    fireEvent.change(screen.getByRole('textbox', { name: '群公告' }), { target: { value: '改期到下周' } });
    expect(screen.getByText('5/500')).toBeTruthy();
    fireEvent.click(screen.getByText('保存'));
    expect(await screen.findByText('保存失败，请稍后重试')).toBeTruthy();
    expect(store.setGroupAnnouncement).toHaveBeenCalledWith(CONV, '改期到下周');
    expect(screen.getByRole('textbox', { name: '群公告' })).toBeTruthy();
  });

  it('offers "添加" without an announcement', () => {
    setup({ conversation: { announcement: null } });
    expect(screen.getByText('暂无群公告')).toBeTruthy();
    expect(screen.getByText('添加')).toBeTruthy();
  });

  it.each([
    ['a PDF', () => new File(['x'], 'a.pdf', { type: 'application/pdf' }), '群头像必须是图片'],
    [
      'a picture over 20 MB',
      () => Object.defineProperty(new File(['x'], 'a.png', { type: 'image/png' }), 'size', { value: 20 * 1024 * 1024 + 1 }),
      '图片超过 20MB，请压缩后再试',
    ],
  ])('refuses %s before uploading', async (_case, makeFile, refusal) => {
    const { store } = setup();
    const file = makeFile();
    fireEvent.change(screen.getByTestId('group-avatar-file'), { target: { files: [file] } });
    expect(await screen.findByText(refusal)).toBeTruthy();
    expect(store.setGroupAvatar).not.toHaveBeenCalled();
  });

  describe('a picked picture', () => {
    const picture = () => new File(['png'], 'a.png', { type: 'image/png' });
    const pick = (file: File) => fireEvent.change(screen.getByTestId('group-avatar-file'), { target: { files: [file] } });
    const avatarButton = () => screen.getByTitle('更换群头像');

    it('is uploaded and set as the group avatar, busy until both are done', async () => {
      let answer: (value: { id: string }) => void = () => undefined;
      apiUpload.mockReset().mockReturnValue(new Promise((resolve) => (answer = resolve)));
      const { store } = setup();
      const file = picture();
      pick(file);
      expect(apiUpload).toHaveBeenCalledWith(file);
      expect(avatarButton().className).toContain('busy');
      expect(store.setGroupAvatar).not.toHaveBeenCalled();
      await act(async () => answer({ id: 'up_1' }));
      expect(store.setGroupAvatar).toHaveBeenCalledWith(CONV, 'up_1');
      expect(avatarButton().className).not.toContain('busy');
      expect(document.querySelector('.msg-group-inline-err')).toBeNull();
    });

    it.each<[string, () => unknown, Partial<ChatStoreValue>, string, boolean]>([
      ['a failed upload', () => Promise.reject(new Error('offline')), {}, '更换头像失败，请稍后重试', false],
      [
        'a refused upload',
        () => Promise.reject(new ApiError(413, 'TOO_LARGE', '文件过大')),
        {},
        '文件过大',
        false,
      ],
      [
        'a refused avatar change',
        async () => ({ id: 'up_1' }),
        { setGroupAvatar: vi.fn(async () => Promise.reject(new ApiError(403, 'FORBIDDEN', '没有权限'))) },
        '没有权限',
        true,
      ],
    ])('shows %s under the name and can be picked again', async (_name, upload, store, text, setCalled) => {
      apiUpload.mockReset().mockImplementation(upload);
      const { store: value } = setup({ store });
      pick(picture());
      expect(await screen.findByText(text)).toBeTruthy();
      expect(avatarButton().className).not.toContain('busy');
      expect((value.setGroupAvatar as ReturnType<typeof vi.fn>).mock.calls.length > 0).toBe(setCalled);
      // A new pick clears the old failure and tries again.
      apiUpload.mockReset().mockReturnValue(new Promise(() => undefined));
      pick(picture());
      expect(screen.queryByText(text)).toBeNull();
      expect(apiUpload).toHaveBeenCalledTimes(1);
    });
  });

  it('restores the default avatar, showing a failure', async () => {
    const { store } = setup({ conversation: { avatarUrl: '/uploads/a.png' }, store: { setGroupAvatar: vi.fn(async () => Promise.reject(new Error('x'))) } });
    fireEvent.click(screen.getByTitle('更换群头像'));
    fireEvent.click(await screen.findByRole('menuitem', { name: '恢复默认头像' }));
    expect(store.setGroupAvatar).toHaveBeenCalledWith(CONV, null);
    expect(await screen.findByText('操作失败，请稍后重试')).toBeTruthy();
  });
});

describe('switches', () => {
  it('refuses search by name for a group whose name was never chosen, but always lets it be turned off', async () => {
    const { store } = setup({ conversation: { nameCustomized: false } });
    fireEvent.click(screen.getByRole('switch', { name: '可通过关键词搜索' }));
    expect(screen.getByText('开启前请先修改群名')).toBeTruthy();
    expect(store.setGroupSearchable).not.toHaveBeenCalled();
    cleanup();

    const off = setup({ conversation: { nameCustomized: false, searchable: true } });
    fireEvent.click(screen.getByRole('switch', { name: '可通过关键词搜索' }));
    expect(off.store.setGroupSearchable).toHaveBeenCalledWith(CONV, false);
  });

  it('shows a failed mute-all and clears it at the next try', async () => {
    const setMuteAll = vi.fn().mockRejectedValueOnce(new Error('x')).mockResolvedValueOnce(undefined);
    setup({ store: { setMuteAll } });
    const toggle = screen.getByRole('switch', { name: '全员禁言' });
    fireEvent.click(toggle);
    expect(await screen.findByText('操作失败，请稍后重试')).toBeTruthy();
    fireEvent.click(toggle);
    expect(screen.queryByText('操作失败，请稍后重试')).toBeNull();
    expect(setMuteAll).toHaveBeenCalledWith(CONV, true);
  });
});

describe('member actions', () => {
  it('mutes a member for the picked duration and shows a failure below the list', async () => {
    const muteMember = rejecting('不能禁言群主、自己或其他管理员');
    setup({ store: { muteMember } });
    await openMenuOf('u_plain');
    fireEvent.click(screen.getByRole('menuitem', { name: '禁言' }));
    finishExits();
    await waitFor(() => expect(menuLabels()).toEqual(['10 分钟', '1 小时', '12 小时', '1 天', '7 天', '30 天']));
    fireEvent.click(screen.getByRole('menuitem', { name: '1 小时' }));
    expect(muteMember).toHaveBeenCalledWith(CONV, 'u_plain', 3600);
    expect(await screen.findByText('不能禁言群主、自己或其他管理员')).toBeTruthy();
  });

  it('closes on a click on the mask and on the close button', () => {
    const { onClose } = setup();
    fireEvent.click(document.querySelector('.msg-group-mask') as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(1);
    cleanup();
    const again = setup();
    fireEvent.click(within(panel()).getByTitle('关闭'));
    expect(again.onClose).toHaveBeenCalledTimes(1);
  });

  it('closes the member menu on Escape before the panel', async () => {
    const { onClose } = setup();
    await openMenuOf('u_plain');
    fireEvent.keyDown(document, { key: 'Escape' });
    finishExits();
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });

  it('transfers ownership after the confirmation, showing a failure in the box', async () => {
    const transferOwner = vi.fn().mockRejectedValueOnce(new ApiError(400, 'INVALID_REQUEST', '新群主必须是群成员')).mockResolvedValueOnce(undefined);
    setup({ store: { transferOwner } });
    await openMenuOf('u_admin');
    fireEvent.click(screen.getByRole('menuitem', { name: '转让群主' }));
    const box = screen.getByRole('alertdialog', { name: '转让群主' });
    expect(box.textContent).toContain('转让后「管理员甲」将成为群主，你将成为普通成员。确定转让吗？');
    fireEvent.click(within(box).getByText('确认转让'));
    expect(await within(box).findByText('新群主必须是群成员')).toBeTruthy();
    fireEvent.click(within(box).getByText('确认转让'));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(transferOwner).toHaveBeenLastCalledWith(CONV, 'u_admin');
  });
});

describe('join requests', () => {
  const request = (id: string): JoinRequest => ({
    id,
    conversationId: CONV,
    user: person(`u_${id}`, `申请人${id}`),
    message: '我是设计部的',
    createdAt: new Date().toISOString(),
  });

  it('ignores a request someone else already handled, and reports any other failure', async () => {
    const approveJoinRequest = vi
      .fn()
      .mockRejectedValueOnce(new ApiError(404, 'NOT_FOUND', '入群申请不存在或已处理'))
      .mockRejectedValueOnce(new ApiError(500, 'UNKNOWN', ''));
    setup({ requests: [request('r1'), request('r2')], store: { approveJoinRequest } });
    const [first, second] = screen.getAllByTitle('同意') as [HTMLElement, HTMLElement];
    fireEvent.click(first);
    expect(screen.getAllByTitle('拒绝').every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    await waitFor(() => expect((second as HTMLButtonElement).disabled).toBe(false));
    expect(screen.queryByText('操作失败，请稍后重试')).toBeNull();
    fireEvent.click(second);
    expect(await screen.findByText('操作失败，请稍后重试')).toBeTruthy();
    expect(approveJoinRequest).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['同意', 'approveJoinRequest'],
    ['拒绝', 'declineJoinRequest'],
  ] as const)('"%s" runs %s for that request alone, and shows its failure', async (button, action) => {
    const other = action === 'approveJoinRequest' ? 'declineJoinRequest' : 'approveJoinRequest';
    const run = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('offline'));
    const { store } = setup({ requests: [request('r1'), request('r2')], store: { [action]: run } });
    const buttonOf = (id: string) => within(document.querySelector<HTMLElement>(`[data-request-id="${id}"]`)!).getByTitle(button);
    fireEvent.click(buttonOf('r2'));
    await waitFor(() => expect((buttonOf('r1') as HTMLButtonElement).disabled).toBe(false));
    expect(run).toHaveBeenCalledWith(CONV, 'r2');
    expect(store[other]).not.toHaveBeenCalled();
    expect(screen.queryByText('操作失败，请稍后重试')).toBeNull();
    fireEvent.click(buttonOf('r1'));
    expect(await screen.findByText('操作失败，请稍后重试')).toBeTruthy();
    expect(run).toHaveBeenLastCalledWith(CONV, 'r1');
  });

  it('clears the group badge once its requests are loaded, and hides them from members', () => {
    const { store } = setup({ requests: [request('r1')], store: { joinReqBadge: { [CONV]: 2 } } });
    expect(store.clearJoinReqBadge).toHaveBeenCalledWith(CONV);
    expect(store.loadJoinRequests).toHaveBeenCalledWith(CONV);
    cleanup();
    const plain = setup({ role: 'member', requests: [request('r1')] });
    expect(screen.queryByText('入群申请')).toBeNull();
    expect(plain.store.loadJoinRequests).not.toHaveBeenCalled();
  });
});

describe('leaving', () => {
  it.each([
    [[member(ME, '我', 'owner'), member('u_b', '乙', 'member')], '你是群主，退出后群主将优先移交给最早加入的管理员（无管理员则移交给最早加入的成员），确定退出吗？'],
    [[member(ME, '我', 'owner')], '退出后将不再接收该群的消息，确定退出吗？'],
  ])('tells the owner what leaving a group of this size does', (members, text) => {
    setup({ members });
    fireEvent.click(screen.getByText('退出群聊'));
    expect(screen.getByRole('alertdialog', { name: '退出群聊' }).textContent).toContain(text);
  });

  it('cancels a confirmation on Escape and on a click outside its box, leaving the panel open', () => {
    const { onClose } = setup();
    fireEvent.click(screen.getByText('退出群聊'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    fireEvent.click(screen.getByText('解散群聊'));
    fireEvent.mouseDown(document.querySelector('.msg-group-confirm') as HTMLElement);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('leaves with my own id and closes the panel; a failure stays in the box', async () => {
    const removeMember = vi.fn().mockRejectedValueOnce(new ApiError(400, 'OWNER_CANNOT_LEAVE', '群主需要先转让群主或解散群聊')).mockResolvedValueOnce(undefined);
    const { onClose } = setup({ role: 'member', store: { removeMember } });
    fireEvent.click(screen.getByText('退出群聊'));
    const box = screen.getByRole('alertdialog');
    fireEvent.click(within(box).getByRole('button', { name: '退出群聊' }));
    expect(within(box).getByRole('button', { name: '退出中…' })).toHaveProperty('disabled', true);
    expect(await within(box).findByText('群主需要先转让群主或解散群聊')).toBeTruthy();
    fireEvent.click(within(box).getByRole('button', { name: '退出群聊' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(removeMember).toHaveBeenLastCalledWith(CONV, ME);
  });

  it('keeps the group and says why when dissolving fails, and dissolves on a second try', async () => {
    const dissolveGroup = vi
      .fn()
      .mockRejectedValueOnce(new ApiError(409, 'CONFLICT', '群聊正在通话中，暂不能解散'))
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce(undefined);
    const { onClose } = setup({ store: { dissolveGroup } });
    fireEvent.click(screen.getByText('解散群聊'));
    const box = screen.getByRole('alertdialog', { name: '解散群聊' });
    const confirm = () => within(box).getByRole('button', { name: '解散群聊' });
    fireEvent.click(confirm());
    expect(within(box).getByRole('button', { name: '解散中…' })).toHaveProperty('disabled', true);
    expect(await within(box).findByText('群聊正在通话中，暂不能解散')).toBeTruthy();
    fireEvent.click(confirm());
    expect(await within(box).findByText('操作失败，请稍后重试')).toBeTruthy();
    // Nothing is gone: the panel shows the group with its members.
    expect(onClose).not.toHaveBeenCalled();
    expect(panel().textContent).toContain('产品小分队');
    expect(panel().textContent).toContain('成员乙');
    fireEvent.click(confirm());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(dissolveGroup).toHaveBeenCalledTimes(3);
    expect(dissolveGroup).toHaveBeenLastCalledWith(CONV);
  });

  it('dissolves the group from the owner\'s foot', async () => {
    const { store, onClose } = setup();
    fireEvent.click(screen.getByText('解散群聊'));
    const box = screen.getByRole('alertdialog', { name: '解散群聊' });
    fireEvent.click(within(box).getByRole('button', { name: '解散群聊' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(store.dissolveGroup).toHaveBeenCalledWith(CONV);
  });
});

describe('inviting', () => {
  it('invites the picked friends who are not members yet, and shows a failure', async () => {
    const inviteMembers = vi.fn().mockRejectedValueOnce(new Error('x')).mockResolvedValueOnce(undefined);
    setup({ friends: [person('u_plain', '成员乙'), person('u_new', '新朋友')], store: { inviteMembers } });
    fireEvent.click(screen.getByText('邀请好友'));
    expect(screen.getByRole('dialog', { name: '群设置' }).querySelector('.msg-group-title')?.textContent).toBe('邀请好友');
    expect(screen.queryByText('成员乙')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /新朋友/ }));
    fireEvent.click(screen.getByRole('button', { name: '邀请（1）' }));
    expect(await screen.findByText('邀请失败，请稍后重试')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '邀请（1）' }));
    await waitFor(() => expect(screen.getByText('群成员（3）')).toBeTruthy());
    expect(inviteMembers).toHaveBeenLastCalledWith(CONV, ['u_new']);
  });

  it('says so when every friend is already in the group', () => {
    setup({ friends: [person('u_plain', '成员乙')] });
    fireEvent.click(screen.getByText('邀请好友'));
    expect(screen.getByText('好友都已在群聊中')).toBeTruthy();
    expect(screen.getByRole('button', { name: '邀请' })).toHaveProperty('disabled', true);
  });
});

describe('join code', () => {
  it('copies the group number and shows it copied for a while', async () => {
    vi.useFakeTimers();
    try {
      const writeText = vi.fn(async () => undefined);
      Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
      setup();
      fireEvent.click(screen.getByTitle('复制群号'));
      await act(async () => {});
      expect(writeText).toHaveBeenCalledWith('123456789');
      expect(screen.getByText('已复制')).toBeTruthy();
      act(() => vi.advanceTimersByTime(1600));
      expect(screen.queryByText('已复制')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('draws the join payload with its margin, error level and colours, again for a new code', () => {
    qrDrawings.length = 0;
    const drawn = (code: string) => ({
      width: 168,
      height: 168,
      data: `tarvonex:join-group:${code}`,
      margin: 6,
      qrOptions: { errorCorrectionLevel: 'M' },
      dotsOptions: { type: 'square', color: '#1f2329' },
      cornersSquareOptions: { type: 'square', color: '#1f2329' },
      cornersDotOptions: { type: 'square', color: '#1f2329' },
      backgroundOptions: { color: '#ffffff' },
    });
    const dialog = (open: boolean, joinCode: string) => (
      <GroupQrDialog open={open} onClose={() => {}} groupName="产品小分队" joinCode={joinCode} />
    );
    const view = render(dialog(true, '123456789'));
    expect(qrDrawings.map((drawing) => drawing.options)).toMatchObject([drawn('123456789')]);
    const holder = screen.getByRole('dialog', { name: '群二维码' }).querySelector('.gqr-qr');
    expect(qrDrawings[0]!.holder).toBe(holder);

    view.rerender(dialog(true, '987654321'));
    expect(qrDrawings.map((drawing) => drawing.options)).toMatchObject([drawn('123456789'), drawn('987654321')]);
    // The new drawing replaces the old one.
    expect(qrDrawings[1]!.holder?.querySelectorAll('canvas')).toHaveLength(1);
    view.rerender(dialog(false, '987654321'));
    expect(qrDrawings).toHaveLength(2);
  });

  it('opens the QR dialog of the group from its row', async () => {
    qrDrawings.length = 0;
    setup();
    fireEvent.click(screen.getByText('群二维码'));
    expect((await screen.findByRole('dialog', { name: '群二维码' })).textContent).toContain('123456789');
    expect(qrDrawings).toMatchObject([{ options: { data: 'tarvonex:join-group:123456789' } }]);
  });

  it('shows nothing for a conversation that is not a group', () => {
    const view = renderInStore(<GroupSettingsPanel convId="missing" onClose={() => {}} />, {
      conversations: [],
    } as unknown as ChatStoreValue);
    expect(view.container.innerHTML).toBe('');
  });
});
