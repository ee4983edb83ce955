import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Conversation, type Message } from '../../messaging';
import { Profiler } from 'react';
import { ChatStoreContext, KeyedTable, MessageList, useChatReader, type ChatStoreValue } from '../../messaging/store';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { renderInLiveStore } from '../../messaging/store/liveStore.test-support';
import { useForwarding } from '../forwarding';
import { useComposerState } from '../messenger/useComposerState';
import { ChatWindow, NOTICE_MS } from './ChatWindow';
import { OPEN_ROWS } from './rowWindow';
import { getUser, message } from './viewFixtures.test-support';

// The first render of a file pays for loading the components; a busy machine needs the room.
vi.setConfig({ testTimeout: 20_000 });

const avatarRenders = vi.hoisted(() => new Map<string, number>());
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name }: { name: string }) => {
    avatarRenders.set(name, (avatarRenders.get(name) ?? 0) + 1);
    return <span className="fs-avatar">{name}</span>;
  },
}));

const rowWalks = vi.hoisted(() => ({ count: 0 }));
vi.mock('./TimelineRows', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./TimelineRows')>();
  const { memo } = await import('react');
  return {
    TimelineRows: memo(function CountedRows(props: Parameters<typeof actual.TimelineRows>[0]) {
      rowWalks.count += 1;
      return <actual.TimelineRows {...props} />;
    }),
  };
});
const viewBuilds = vi.hoisted(() => ({ count: 0 }));
vi.mock('../message/messageView', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../message/messageView')>();
  return {
    ...actual,
    buildMessageView: (...args: Parameters<typeof actual.buildMessageView>) => {
      viewBuilds.count += 1;
      return actual.buildMessageView(...args);
    },
  };
});
vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));

const CONVERSATION: Conversation = {
  id: 'c1',
  type: 'p2p',
  name: 'c1',
  peer: { id: 'u2', name: '李四', avatarColor: '#336699', online: false },
  unread: 0,
  myLastReadSeq: 0,
  peerLastReadSeq: 0,
  createdAt: '2026-12-16T00:00:00.000Z',
  pinned: false,
  muted: false,
  mentioned: false,
};

function storeValue(messages: Message[], extra: Partial<ChatStoreValue> = {}): ChatStoreValue {
  return {
    meId: 'me',
    conversations: [CONVERSATION],
    messages: KeyedTable.from([['c1', MessageList.of(messages)]]),
    hasMore: {},
    hasMoreAfter: {},
    pins: {},
    members: {},
    joinReqBadge: {},
    typing: {},
    pendingJump: null,
    friends: [{ id: 'u2', name: '李四', avatarColor: '#336699' }],
    getUser,
    onSendError: () => () => undefined,
    loadOlder: vi.fn(),
    loadNewer: vi.fn(),
    clearPendingJump: vi.fn(),
    sendTyping: vi.fn(),
    sendMessage: vi.fn(),
    recallMessage: vi.fn(() => Promise.reject(new ApiError(400, 'TOO_LATE', '超过撤回时间'))),
    ...extra,
  } as unknown as ChatStoreValue;
}

/** The window with the messenger's own composer state, as the page mounts it. */
function Window({ value, conversationId }: { value: ChatStoreValue; conversationId: string }) {
  const composer = useComposerState({ messages: value.messages, read: () => value }, conversationId);
  const forwarding = useForwarding(conversationId);
  return (
    <ChatStoreContext.Provider value={value}>
      <ChatWindow conversationId={conversationId} composer={composer.forWindow} forwarding={forwarding.forWindow} />
    </ChatStoreContext.Provider>
  );
}

function mount(value: ChatStoreValue) {
  return render(<Window value={value} conversationId="c1" />);
}

beforeEach(() => {
  avatarRenders.clear();
  Object.defineProperty(HTMLElement.prototype, 'scrollHeight', { configurable: true, get: () => 1000 });
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => 400 });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('ChatWindow', () => {
  it('redraws only the new row when a message arrives, and none for a presence change', () => {
    const first = [message('m1', { senderId: 'u2' }), message('m2', { senderId: 'me' })];
    const value = storeValue(first);
    const { rerender } = mount(value);
    expect(avatarRenders.get('李四')).toBe(1);
    expect(avatarRenders.get('我自己')).toBe(1);

    const online = storeValue(first, { getUser: (id: string) => ({ ...getUser(id), online: true }) });
    rerender(
      <Window value={online} conversationId="c1" />,
    );
    expect(avatarRenders.get('李四')).toBe(1);

    const arrived = storeValue([...first, message('m3', { senderId: 'u3' })]);
    rerender(
      <Window value={arrived} conversationId="c1" />,
    );
    expect(avatarRenders.get('李四')).toBe(1);
    expect(avatarRenders.get('我自己')).toBe(1);
    expect(avatarRenders.get('王五')).toBe(1);
  });

  it('walks no row on a keystroke, redraws none, and sends the typed text on Enter with the draft cleared', () => {
    const value = storeValue([message('m1', { senderId: 'u2' }), message('m2', { senderId: 'me' })]);
    mount(value);
    const area = document.querySelector('.msg-input-textarea') as HTMLTextAreaElement;
    const walks = rowWalks.count;
    fireEvent.change(area, { target: { value: '你' } });
    fireEvent.change(area, { target: { value: '你好' } });
    expect(rowWalks.count).toBe(walks);
    expect(avatarRenders.get('李四')).toBe(1);
    expect(avatarRenders.get('我自己')).toBe(1);
    expect(value.sendTyping).toHaveBeenCalledWith('c1');

    fireEvent.keyDown(area, { key: 'Enter' });
    expect(value.sendMessage).toHaveBeenCalledWith('c1', '你好', {});
    expect(area.value).toBe('');
    expect(avatarRenders.get('李四')).toBe(1);
  });

  it('answers a message from its menu through the reply bar, which a send or the close button clears', () => {
    const value = storeValue([message('m1', { senderId: 'u2', text: '明天开会' })]);
    mount(value);
    fireEvent.contextMenu(document.querySelector('[data-mid="m1"]')!, { clientX: 1, clientY: 1 });
    fireEvent.click(screen.getByText('回复'));
    expect(document.querySelector('.msg-replybar-text')?.textContent).toBe('回复 李四: 明天开会');

    const area = document.querySelector('.msg-input-textarea') as HTMLTextAreaElement;
    fireEvent.change(area, { target: { value: '好的' } });
    fireEvent.keyDown(area, { key: 'Enter' });
    expect(value.sendMessage).toHaveBeenCalledWith('c1', '好的', { replyToId: 'm1' });
    expect(document.querySelector('.msg-replybar')).toBeNull();

    fireEvent.contextMenu(document.querySelector('[data-mid="m1"]')!, { clientX: 1, clientY: 1 });
    fireEvent.click(screen.getByText('回复'));
    fireEvent.click(screen.getByTitle('取消回复'));
    expect(document.querySelector('.msg-replybar')).toBeNull();
  });

  it('shows a refused video as an error notice', () => {
    mount(storeValue([]));
    const big = new File(['v'], 'big.mp4', { type: 'video/mp4' });
    Object.defineProperty(big, 'size', { value: 21 * 1024 * 1024 });
    fireEvent.change(document.querySelector('[data-testid="composer-picker-video/*"]') as HTMLInputElement, {
      target: { files: [big] },
    });
    expect(document.querySelector('.msg-notice-pill')?.textContent).toBe('视频超过 20MB，请压缩后再发送，或改用文件发送');
  });

  it('offers a group’s loaded members but me for mentions', () => {
    const group = { ...CONVERSATION, id: 'g1', type: 'group' as const, peer: null, name: '项目组' };
    const members = ['me', 'u2', 'u3'].map((id) => ({ ...getUser(id), role: 'member' as const, muteUntil: null }));
    const value = storeValue([], {
      conversations: [group],
      messages: KeyedTable.empty(),
      pins: { g1: [] },
      members: { g1: members },
    } as Partial<ChatStoreValue>);
    render(<Window value={value} conversationId="g1" />);
    const area = document.querySelector('.msg-input-textarea') as HTMLTextAreaElement;
    fireEvent.click(screen.getByTitle('提及'));
    // Each row's avatar (a stand-in here) carries the member's name.
    const names = [...document.querySelectorAll('.msg-mention-item .fs-avatar')].map((item) => item.textContent);
    expect(names).toEqual(['李四', '王五']);
    expect(area.value).toBe('@');
  });

  it('shows a failed recall as an error notice for 3 s', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(Date.parse('2026-12-16T03:00:30.000Z'));
    mount(storeValue([message('m1', { senderId: 'me' })]));
    fireEvent.contextMenu(document.querySelector('.msg-row')!, { clientX: 1, clientY: 1 });
    await act(async () => fireEvent.click(screen.getByText('撤回')));
    expect(document.querySelector('.msg-notice-pill')?.textContent).toBe('超过撤回时间');
    act(() => vi.advanceTimersByTime(NOTICE_MS));
    expect(document.querySelector('.msg-notice-pill')).toBeNull();
  });

  /** A store whose send-error listeners the test calls, as the store does on a failed send. */
  function failingSends(extra: Partial<ChatStoreValue> = {}) {
    const listeners = new Set<(convId: string, error: Error) => void>();
    const value = storeValue([message('m1', { senderId: 'me' })], {
      onSendError: (listener: (convId: string, error: Error) => void) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      ...extra,
    });
    const fail = (convId: string, error: Error) => act(() => listeners.forEach((listener) => listener(convId, error)));
    return { value, fail };
  }
  const pill = () => document.querySelector('.msg-notice-pill')?.textContent ?? null;

  it.each([
    ['a server code, with its text', '消息发送失败', 'c1', new ApiError(500, 'SEND_FAILED', '消息发送失败')],
    ['a refused quote', '引用的消息已撤回', 'c1', new ApiError(400, 'INVALID_REPLY', '引用的消息已撤回')],
    ['no answer (status 0)', null, 'c1', new ApiError(0, 'NETWORK_ERROR', '无法连接消息服务，请检查网络')],
    ['a 401, which signs out elsewhere', null, 'c1', new ApiError(401, 'UNAUTHORIZED', '登录已过期')],
    ['an error that is no ApiError', null, 'c1', new Error('boom')],
    ['another conversation', null, 'c2', new ApiError(500, 'SEND_FAILED', '消息发送失败')],
  ])('a send failure with %s: notice %j (none when null), gone after 3 s', (_case, shown, convId, error) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { value, fail } = failingSends();
    mount(value);
    fail(convId, error);
    expect(pill()).toBe(shown);
    act(() => vi.advanceTimersByTime(NOTICE_MS));
    expect(pill()).toBeNull();
  });

  it('clears a send failure’s notice at once when another conversation opens', () => {
    const other: Conversation = { ...CONVERSATION, id: 'c2', name: 'c2' };
    const { value, fail } = failingSends({ conversations: [CONVERSATION, other] });
    const view = render(<Window value={value} conversationId="c1" />);
    fail('c1', new ApiError(500, 'SEND_FAILED', '消息发送失败'));
    expect(pill()).toBe('消息发送失败');
    view.rerender(<Window value={value} conversationId="c2" />);
    expect(pill()).toBeNull();
    // A failure reported for the conversation left behind is not shown in the new one.
    fail('c1', new ApiError(500, 'SEND_FAILED', '消息发送失败'));
    expect(pill()).toBeNull();
  });

  it('enters multi-selection from the menu and caps it at 100', () => {
    const many = Array.from({ length: 101 }, (_, i) => message(`m${i + 1}`));
    mount(storeValue(many));
    fireEvent.contextMenu(document.querySelector('[data-mid="m101"]')!, { clientX: 1, clientY: 1 });
    fireEvent.click(screen.getByText('多选'));
    // The older rows are drawn once the reader scrolls up to them.
    const area = document.querySelector<HTMLElement>('.msg-scroll')!;
    Object.defineProperty(area, 'clientHeight', { configurable: true, value: 400 });
    Object.defineProperty(area, 'scrollHeight', { configurable: true, value: 4000 });
    area.scrollTop = 0;
    fireEvent.scroll(area);
    const rows = document.querySelectorAll('.msg-select-row');
    expect(rows).toHaveLength(101);
    for (let i = 0; i < 99; i += 1) fireEvent.click(rows[i]!);
    expect(screen.getByText('已选 100 条')).toBeTruthy();
    fireEvent.click(rows[99]!);
    expect(screen.getByText('已选 100 条')).toBeTruthy();
    expect(document.querySelector('.msg-notice-pill')?.textContent).toBe('最多选择 100 条消息');
    fireEvent.click(screen.getByText('取消'));
    expect(document.querySelector('.msg-select-row')).toBeNull();
  });

  it('asks for an open group’s pins and members again after a refresh forgot them', () => {
    const group = { ...CONVERSATION, id: 'g1', type: 'group' as const, peer: null, name: '项目组' };
    const loadPins = vi.fn(() => Promise.resolve());
    const loadMembers = vi.fn(() => Promise.reject(new Error('offline')));
    const value = (pins: ChatStoreValue['pins']) =>
      storeValue([], { conversations: [group], messages: KeyedTable.empty(), pins, loadPins, loadMembers } as Partial<ChatStoreValue>);
    const view = (pins: ChatStoreValue['pins']) => (
      <Window value={value(pins)} conversationId="g1" />
    );
    const { rerender } = render(view({}));
    rerender(view({ g1: [] }));
    rerender(view({ g1: [] }));
    expect(loadPins).toHaveBeenCalledTimes(1);
    rerender(view({}));
    expect(loadPins).toHaveBeenCalledTimes(2);
    expect(loadMembers).toHaveBeenCalledTimes(1);
  });

  it('on a live store is drawn again by news of what it shows, not by news of other conversations or users', async () => {
    const peer = user('u2', { name: '李四' });
    const commits = vi.fn();
    function LiveWindow() {
      const read = useChatReader();
      const composer = useComposerState({ messages: KeyedTable.empty(), read }, 'c1');
      const forwarding = useForwarding('c1');
      return (
        <Profiler id="window" onRender={commits}>
          <ChatWindow conversationId="c1" composer={composer.forWindow} forwarding={forwarding.forWindow} />
        </Profiler>
      );
    }
    const { socket, runFrame } = await renderInLiveStore(<LiveWindow />, {
      'GET /api/me': () => ({ user: user('me') }),
      'GET /api/friends': () => ({ friends: [peer, user('u3')] }),
      'GET /api/conversations': () => ({ conversations: [conv('c1', { peer }), conv('c2', { peer: user('u3') })] }),
    });
    commits.mockClear();
    const elsewhere = message('x1', { conversationId: 'c2', senderId: 'u3' });
    act(() => {
      socket().emit({ type: 'message.new', message: elsewhere, conversation: conv('c2', { peer: user('u3'), unread: 1 }) });
      socket().emit({ type: 'presence', userId: 'u3', online: true });
      socket().emit({ type: 'typing', conversationId: 'c2', userId: 'u3' });
      runFrame();
    });
    expect(commits).not.toHaveBeenCalled();
    const here = message('m2', { senderId: 'u2' });
    act(() => {
      socket().emit({ type: 'message.new', message: here, conversation: conv('c1', { peer, unread: 1 }) });
      runFrame();
    });
    // Followed at the bottom with nothing selected: no flag or selection is set again after it.
    expect(commits).toHaveBeenCalledTimes(1);
    commits.mockClear();
    act(() => {
      socket().emit({ type: 'presence', userId: 'u2', online: true });
      runFrame();
    });
    expect(commits).toHaveBeenCalledTimes(1);
  });

  // 3,000 messages that came while another conversation was open: views for the rows drawn only.
  it.each<[string, (value: ChatStoreValue) => ReturnType<typeof render>]>([
    ['opened', (value) => mount(value)],
    [
      'opened again after another conversation',
      (value) => {
        const view = render(<Window value={value} conversationId="c2" />);
        view.rerender(<Window value={value} conversationId="c1" />);
        return view;
      },
    ],
  ])('%s holding 3,000 messages, builds views only for the rows it draws', (_case, open) => {
    const held = Array.from({ length: 3_000 }, (_, i) => message(`m${i + 1}`));
    const other: Conversation = { ...CONVERSATION, id: 'c2', name: 'c2' };
    const value = storeValue(held, {
      conversations: [CONVERSATION, other],
      messages: KeyedTable.from([
        ['c1', MessageList.of(held)],
        ['c2', MessageList.of([message('x1', { conversationId: 'c2' })])],
      ]),
    } as Partial<ChatStoreValue>);
    viewBuilds.count = 0;
    open(value);
    const drawn = document.querySelectorAll('.msg-scroll [data-mid]');
    expect(drawn).toHaveLength(OPEN_ROWS);
    expect(drawn[OPEN_ROWS - 1]?.getAttribute('data-mid')).toBe('m3000');
    expect(viewBuilds.count).toBeLessThanOrEqual(OPEN_ROWS + 1);
  });

  it('reads the ids of a long list only near the rows it draws when a message arrives', () => {
    const idReads = { count: 0 };
    const counted = (record: Message): Message => {
      const { id } = record;
      return Object.defineProperty({ ...record }, 'id', {
        enumerable: true,
        get: () => {
          idReads.count += 1;
          return id;
        },
      });
    };
    const held = Array.from({ length: 10_000 }, (_, i) => counted(message(`m${i + 1}`)));
    const list = MessageList.of(held);
    const { rerender } = mount(storeValue([], { messages: KeyedTable.from([['c1', list]]) } as Partial<ChatStoreValue>));
    const grown = list.mergeMessages([counted(message('m10001'))]);
    idReads.count = 0;
    rerender(<Window value={storeValue([], { messages: KeyedTable.from([['c1', grown]]) } as Partial<ChatStoreValue>)} conversationId="c1" />);
    expect(document.querySelector('.msg-scroll [data-mid]:last-child')?.getAttribute('data-mid')).toBe('m10001');
    expect(idReads.count).toBeLessThan(1_000);
  });

  it('shows nothing for a conversation that is not in the store', () => {
    const { container } = render(
      <Window value={storeValue([])} conversationId="nope" />,
    );
    expect(container.innerHTML).toBe('');
  });
});
