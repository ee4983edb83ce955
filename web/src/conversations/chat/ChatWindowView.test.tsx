import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatWindowView, type ChatWindowViewProps } from './ChatWindowView';
import { MAX_ROWS, STEP_ROWS } from './rowWindow';
import { GROUP_CHAT, P2P_CHAT, timelineOf, view } from './viewFixtures.test-support';

// The panels have tests of their own; here only which one is open matters.
vi.mock('./ChatSidePanel', () => ({
  ChatSidePanel: ({ panel }: { panel: string }) => <aside className="test-side-panel" data-panel={panel} />,
}));

// The first render of a file pays for loading the components; a busy machine needs the room.
vi.setConfig({ testTimeout: 20_000 });

// jsdom lays nothing out: the scroll area reports the heights the test sets.
const layout = { content: 1000, visible: 400 };
beforeEach(() => {
  layout.content = 1000;
  layout.visible = 400;
  Object.defineProperty(HTMLElement.prototype, 'scrollHeight', { configurable: true, get: () => layout.content });
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => layout.visible });
  HTMLElement.prototype.scrollIntoView = vi.fn();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function scrollArea(): HTMLElement {
  return document.querySelector('.msg-scroll') as HTMLElement;
}

function scrollTo(top: number): void {
  scrollArea().scrollTop = top;
  fireEvent.scroll(scrollArea());
}

const TWO = [view('m1'), view('m2', { senderId: 'me' })];

function props(extra: Partial<ChatWindowViewProps> = {}): ChatWindowViewProps {
  return {
    chat: P2P_CHAT,
    messages: timelineOf(TWO),
    meId: 'me',
    sendBlocked: false,
    inputMuted: false,
    inputSelfMuted: false,
    settingsBadge: 0,
    hasMore: false,
    onLoadOlder: vi.fn(),
    hasMoreAfter: false,
    onLoadNewer: vi.fn(),
    onBackToLatest: vi.fn(),
    pinBanner: null,
    peerTyping: false,
    jumpSignal: null,
    onJumpDone: vi.fn(),
    onJumpToMessage: vi.fn(),
    notice: null,
    selecting: false,
    selectedIds: [],
    onToggleSelect: vi.fn(),
    onExitSelect: vi.fn(),
    onMergeForward: vi.fn(),
    onForwardEach: vi.fn(),
    draft: '',
    onDraftChange: vi.fn(),
    replyTo: null,
    onCancelReply: vi.fn(),
    mentionMembers: [],
    onPickMention: vi.fn(),
    onSend: vi.fn(),
    onSendImage: vi.fn(),
    onSendFile: vi.fn(),
    ...extra,
  };
}

describe('ChatWindowView', () => {
  it('shows the empty timeline', () => {
    render(<ChatWindowView {...props({ messages: timelineOf([]) })} />);
    expect(screen.getByText('暂无消息')).toBeTruthy();
  });

  it('loads older pages only by the link', () => {
    const onLoadOlder = vi.fn();
    render(<ChatWindowView {...props({ hasMore: true, onLoadOlder })} />);
    fireEvent.scroll(document.querySelector('.msg-scroll')!);
    expect(onLoadOlder).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('查看更早消息'));
    expect(onLoadOlder).toHaveBeenCalledTimes(1);
  });
});

describe('ChatWindowView timeline', () => {
  it('opens at the bottom and holds the top row when an older page is prepended', () => {
    const base = props({ hasMore: true });
    const { rerender } = render(<ChatWindowView {...base} />);
    expect(scrollArea().scrollTop).toBe(1000);
    scrollTo(0);
    layout.content = 1600;
    rerender(<ChatWindowView {...base} messages={timelineOf([view('m0'), ...TWO])} />);
    expect(scrollArea().scrollTop).toBe(600);
  });

  it('shows "新消息" for a message arriving while scrolled up, and not at the bottom', () => {
    const base = props();
    const { rerender } = render(<ChatWindowView {...base} />);
    scrollTo(520);
    rerender(<ChatWindowView {...base} messages={timelineOf([...TWO, view('m3')])} />);
    expect(scrollArea().scrollTop).toBe(520);
    fireEvent.click(screen.getByText('新消息'));
    expect(scrollArea().scrollTop).toBe(1000);
    expect(screen.queryByText('新消息')).toBeNull();

    scrollTo(600);
    rerender(<ChatWindowView {...base} messages={timelineOf([...TWO, view('m3'), view('m4')])} />);
    expect(screen.queryByText('新消息')).toBeNull();
  });

  it('scrolls down for my own message even when scrolled up', () => {
    const base = props();
    const { rerender } = render(<ChatWindowView {...base} />);
    scrollTo(100);
    layout.content = 1100;
    rerender(<ChatWindowView {...base} messages={timelineOf([...TWO, view('m3', { senderId: 'me' })])} />);
    expect(scrollArea().scrollTop).toBe(1100);
    expect(screen.queryByText('新消息')).toBeNull();
  });

  it('hides both pills while a notice shows', () => {
    const base = props({ hasMoreAfter: true });
    const { rerender } = render(<ChatWindowView {...base} />);
    expect(screen.getByText('回到最新')).toBeTruthy();
    rerender(<ChatWindowView {...base} notice={{ text: '已收藏', ok: true }} />);
    expect(screen.queryByText('回到最新')).toBeNull();
    expect(document.querySelector('.msg-notice-pill.ok')?.textContent).toBe('已收藏');
  });

  it('loads the next newer page on reaching the bottom of a history window', () => {
    const onLoadNewer = vi.fn();
    render(<ChatWindowView {...props({ hasMoreAfter: true, onLoadNewer })} />);
    scrollTo(100);
    expect(onLoadNewer).not.toHaveBeenCalled();
    scrollTo(590);
    expect(onLoadNewer).toHaveBeenCalledTimes(1);
  });

  it('centres and flashes a jumped-to message for 1.8 s, once per nonce', () => {
    vi.useFakeTimers();
    const onJumpDone = vi.fn();
    const base = props({ onJumpDone });
    const { rerender } = render(<ChatWindowView {...base} />);
    rerender(<ChatWindowView {...base} jumpSignal={{ nonce: 1, messageId: 'm1' }} />);
    const row = document.querySelector('[data-mid="m1"]')!;
    expect(row.classList.contains('jump-flash')).toBe(true);
    expect(row.scrollIntoView).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
    expect(onJumpDone).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(1799));
    expect(row.classList.contains('jump-flash')).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(row.classList.contains('jump-flash')).toBe(false);

    rerender(<ChatWindowView {...base} jumpSignal={{ nonce: 2, messageId: 'gone"]' }} />);
    expect(onJumpDone).toHaveBeenCalledTimes(2);
    expect(document.querySelector('.jump-flash')).toBeNull();
  });
});

describe('ChatWindowView drawing a long timeline', () => {
  // A small layout: every row is 50 px high, stacked in the order drawn.
  const ROW_PX = 50;
  const drawnRows = () => [...document.querySelectorAll<HTMLElement>('.msg-scroll [data-mid]')];
  const drawnIds = () => drawnRows().map((row) => row.dataset.mid);
  beforeEach(() => {
    Object.defineProperty(HTMLElement.prototype, 'scrollHeight', {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains('msg-scroll') ? drawnRows().length * ROW_PX : 0;
      },
    });
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const index = drawnRows().indexOf(this);
      const top = index < 0 ? 0 : index * ROW_PX - scrollArea().scrollTop;
      const height = index < 0 ? layout.visible : ROW_PX;
      return { top, bottom: top + height, height, left: 0, right: 0, width: 0, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const many = (from: number, to: number) =>
    Array.from({ length: to - from + 1 }, (_, i) => view(`m${from + i}`, { replyTo: undefined }));
  const TEN_THOUSAND = many(1, 10_000);

  it('draws a bounded run of the newest rows of 10,000, without the older link until the top is drawn', () => {
    render(<ChatWindowView {...props({ messages: timelineOf(TEN_THOUSAND), hasMore: true })} />);
    const ids = drawnIds();
    expect(ids.length).toBeGreaterThan(0);
    expect(ids.length).toBeLessThanOrEqual(MAX_ROWS);
    expect(ids.at(-1)).toBe('m10000');
    expect(screen.queryByText('查看更早消息')).toBeNull();
  });

  it('draws the rows above on scrolling near the top, the row on screen standing still', () => {
    render(<ChatWindowView {...props({ messages: timelineOf(TEN_THOUSAND) })} />);
    const first = drawnIds()[0]!;
    scrollTo(ROW_PX * 2);
    const row = drawnRows().find((element) => element.dataset.mid === first)!;
    expect(drawnIds().indexOf(first)).toBe(STEP_ROWS);
    expect(row.getBoundingClientRect().top).toBe(-ROW_PX * 2);
  });

  it.each([
    ['a quote', (target: string) => fireEvent.click(document.querySelector(`[data-mid="m10000"] .msg-reply`)!) && target],
    ['a jump', (target: string) => target],
  ])('finds an undrawn loaded message by %s: draws it, centres and flashes it', (how, trigger) => {
    const target = 'm20';
    const messages = [...TEN_THOUSAND.slice(0, -1), view('m10000', { replyTo: { id: target, senderId: 'u2', text: 'x' } as never })];
    const onJumpDone = vi.fn();
    const base = props({ messages: timelineOf(messages), onJumpDone });
    const { rerender } = render(<ChatWindowView {...base} />);
    expect(drawnIds()).not.toContain(target);
    trigger(target);
    if (how === 'a jump') rerender(<ChatWindowView {...base} jumpSignal={{ nonce: 1, messageId: target }} />);
    const row = document.querySelector(`[data-mid="${target}"]`)!;
    expect(row.classList.contains('jump-flash')).toBe(true);
    expect(row.scrollIntoView).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
    expect(drawnIds().length).toBeLessThanOrEqual(MAX_ROWS);
  });

  it('draws an older page put in front of a full drawing and holds the row on screen', () => {
    const held = many(1, MAX_ROWS);
    const base = props({ messages: timelineOf(held), hasMore: true });
    const { rerender } = render(<ChatWindowView {...base} />);
    // Up to the top, where the link is.
    while (!screen.queryByText('查看更早消息')) scrollTo(0);
    scrollTo(ROW_PX * 3);
    const onScreen = drawnRows()[3]!;
    rerender(<ChatWindowView {...base} messages={timelineOf([...many(-29, 0), ...held])} />);
    expect(drawnIds()[0]).toBe('m-29');
    expect(drawnIds().length).toBeLessThanOrEqual(MAX_ROWS);
    expect(onScreen.getBoundingClientRect().top).toBe(0);
    expect(scrollArea().scrollTop).toBe(ROW_PX * 33);
  });
});

describe('ChatWindowView header, strips and bottom', () => {
  it('offers calls only in a p2p chat with a friend, and the pin tool only in groups', () => {
    const startCall = vi.fn();
    const { rerender } = render(<ChatWindowView {...props({ startCall })} />);
    fireEvent.click(screen.getByTitle('语音通话'));
    expect(startCall).toHaveBeenCalledWith('c1', 'u2', 'audio');
    expect(screen.queryByTitle('置顶')).toBeNull();
    rerender(<ChatWindowView {...props({ sendBlocked: true })} />);
    expect(screen.queryByTitle('视频通话')).toBeNull();
    expect(screen.getByText('你们已不是好友，无法发送消息')).toBeTruthy();
    rerender(
      <ChatWindowView
        {...props({ chat: { ...GROUP_CHAT, memberCount: 3 }, pinBanner: { text: '李四：上线', count: 2 }, settingsBadge: 1 })}
      />,
    );
    expect(screen.queryByTitle('语音通话')).toBeNull();
    expect(screen.getByText('（3）')).toBeTruthy();
    expect(screen.getByText('2 条')).toBeTruthy();
    expect(document.querySelector('.msg-win-dot')).toBeTruthy();
    fireEvent.click(screen.getByText('李四：上线'));
    expect(screen.getByTitle('置顶').className).toContain('active');
    fireEvent.click(screen.getByTitle('搜索记录'));
    expect(screen.getByTitle('置顶').className).not.toContain('active');
    expect(document.querySelectorAll('.test-side-panel')).toHaveLength(1);
  });

  it('the group name opens the settings panel and keeps it open when clicked again', () => {
    render(<ChatWindowView {...props({ chat: GROUP_CHAT })} />);
    const openPanels = () => [...document.querySelectorAll<HTMLElement>('.test-side-panel')].map((panel) => panel.dataset.panel);
    const name = screen.getByTitle('群聊设置');
    fireEvent.click(name);
    expect(openPanels()).toEqual(['settings']);
    fireEvent.click(name);
    expect(openPanels()).toEqual(['settings']);
    fireEvent.click(screen.getByTitle('搜索记录'));
    fireEvent.click(name);
    expect(openPanels()).toEqual(['settings']);
  });

  it('selects only selectable messages and explains a refused merge', () => {
    const onToggleSelect = vi.fn();
    const messages = [view('m1'), view('m2', { type: 'system', text: '系统' }), view('m3', { failed: true, senderId: 'me' })];
    render(<ChatWindowView {...props({ messages: timelineOf(messages), selecting: true, selectedIds: ['m1'], onToggleSelect })} />);
    expect(screen.getByText('已选 1 条')).toBeTruthy();
    const rows = document.querySelectorAll('.msg-select-row');
    expect([...rows].map((row) => row.className.includes('disabled'))).toEqual([false, true, true]);
    fireEvent.click(rows[1]!);
    fireEvent.click(rows[0]!);
    expect(onToggleSelect).toHaveBeenCalledTimes(1);
    expect(onToggleSelect).toHaveBeenCalledWith('m1');
    const merge = screen.getByText('合并转发') as HTMLButtonElement;
    expect(merge.disabled).toBe(true);
    expect(merge.title).toBe('至少选择 2 条消息');
    expect((screen.getByText('逐条转发') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows who is typing and the peer’s title', () => {
    const peer = { id: 'u2', name: '李四', avatarColor: '#000', online: false, title: '设计师', department: '产品部' };
    const { rerender } = render(<ChatWindowView {...props({ peer })} />);
    expect(screen.getByText('设计师 · 产品部')).toBeTruthy();
    rerender(<ChatWindowView {...props({ peer, peerTyping: true })} />);
    expect(screen.getByText('正在输入…')).toBeTruthy();
  });
});
