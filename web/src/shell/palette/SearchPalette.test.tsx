import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthValue } from '../../account/AuthProvider';
import type { Conversation, Message, User } from '../../messaging';
import { fakeStore } from '../../messaging/store/fakeStore.test-support';
import { fakeAuth, renderWithStore } from '../shellFakes.test-support';
import { TitleBar } from '../titlebar/TitleBar';

// Held outside the mock: the store imports this module too, so the factory must not import back.
const auth = vi.hoisted(() => ({ current: null as unknown as AuthValue }));
vi.mock('../../account/AuthProvider', () => ({ useAuth: () => auth.current }));
const server = vi.hoisted(() => ({
  search: vi.fn(async (_q: string, _paging?: unknown): Promise<{ messages: Message[] }> => ({ messages: [] })),
}));
vi.mock('../../messaging', async () => ({
  ...(await vi.importActual<object>('../../messaging')),
  apiSearchMessages: server.search,
}));

const chen: User = { id: 'u_chen', name: '陈浩然', username: 'chenhaoran', avatarColor: '#de7802', online: true };
const zhou: User = { id: 'u_zhou', name: '周梦琪', username: 'zhoumengqi', avatarColor: '#32a645', online: false };
const withChen = {
  id: 'c_chen',
  type: 'p2p',
  name: '',
  peer: chen,
  unread: 0,
  myLastReadSeq: 0,
  peerLastReadSeq: 0,
  createdAt: '',
  pinned: false,
  muted: false,
  mentioned: false,
} as Conversation;
const hit = { id: 'm9', conversationId: 'c_chen', senderId: 'u_chen', seq: 9, text: '周五发布', type: 'text' } as Message;

beforeEach(() => {
  auth.current = fakeAuth();
  server.search.mockReset();
  server.search.mockResolvedValue({ messages: [] });
});
afterEach(cleanup);

function renderBar(overrides: Parameters<typeof fakeStore>[0] = {}) {
  const store = fakeStore({ conversations: [withChen], friends: [chen, zhou], ...overrides });
  const navigate = vi.fn();
  renderWithStore(<TitleBar onNavigate={navigate} />, store);
  return { store, navigate };
}

const openWithShortcut = () => fireEvent.keyDown(document, { key: 'k', ctrlKey: true });
const input = () => screen.getByPlaceholderText('搜索会话、联系人、消息');
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });

describe('the title bar', () => {
  it('shows the nickname and signature, and no window buttons outside the host', () => {
    renderBar();
    expect(screen.getByTitle('林小雨').textContent).toBe('林小雨');
    expect(screen.getByTitle('保持好奇')).toBeTruthy();
    expect(screen.queryByRole('button', { name: '最小化' })).toBeNull();
  });

  it('opens the palette with Ctrl+K or Meta+K, keeps it open on a repeat and closes it on Escape', () => {
    renderBar();
    expect(fireEvent.keyDown(document, { key: 'K', metaKey: true })).toBe(false);
    expect(screen.getByRole('dialog', { name: '搜索' })).toBeTruthy();
    openWithShortcut();
    expect(screen.getAllByRole('dialog', { name: '搜索' })).toHaveLength(1);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: '搜索' })).toBeNull();
  });

  it('opens the palette from the search button, empty each time', () => {
    renderBar();
    fireEvent.click(screen.getByRole('button', { name: /搜索会话、联系人/ }));
    type('陈');
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog')).toBeNull();
    openWithShortcut();
    expect((input() as HTMLInputElement).value).toBe('');
  });
});

describe('the palette', () => {
  it('groups local matches and shows no result area for an empty query', () => {
    renderBar();
    openWithShortcut();
    expect(screen.queryByRole('listbox')).toBeNull();
    type(' ZHOU ');
    const results = screen.getByRole('listbox');
    expect(within(results).getByText('联系人')).toBeTruthy();
    expect(within(results).queryByText('会话')).toBeNull();
    expect(within(results).getByText('@zhoumengqi')).toBeTruthy();
  });

  it('shows 搜索中… while only the server can answer, then the empty text', async () => {
    renderBar();
    openWithShortcut();
    type('不存在');
    expect(screen.getByText('搜索中…')).toBeTruthy();
    await waitFor(() => expect(screen.getByText('未找到相关会话、联系人或消息')).toBeTruthy(), { timeout: 2000 });
    expect(server.search).toHaveBeenCalledTimes(1);
    expect(server.search).toHaveBeenCalledWith('不存在', { limit: 5 });
  });

  it('adds the server hits as message rows and jumps to the chosen one', async () => {
    server.search.mockResolvedValue({ messages: [hit] });
    const { store, navigate } = renderBar();
    openWithShortcut();
    type('发布');
    await waitFor(() => expect(screen.getByText('陈浩然: 周五发布')).toBeTruthy(), { timeout: 2000 });
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(navigate).toHaveBeenCalledWith('messenger');
    expect(store.jumpToMessage).toHaveBeenCalledWith('c_chen', 9, 'm9');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('moves the highlight with the arrows, held at both ends, and chooses with Enter', () => {
    const { store } = renderBar();
    openWithShortcut();
    type('h');
    const options = () => screen.getAllByRole('option');
    expect(options().map((row) => row.getAttribute('aria-selected'))).toEqual(['true', 'false']);
    fireEvent.keyDown(input(), { key: 'ArrowUp' });
    expect(options()[0]!.getAttribute('aria-selected')).toBe('true');
    fireEvent.keyDown(input(), { key: 'ArrowDown' });
    fireEvent.keyDown(input(), { key: 'ArrowDown' });
    expect(options()[1]!.getAttribute('aria-selected')).toBe('true');
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(store.openConversationWith).toHaveBeenCalledWith('u_zhou');
  });

  it('chooses nothing on Enter while an input method composes', () => {
    const { store } = renderBar();
    openWithShortcut();
    type('chen');
    fireEvent.keyDown(input(), { key: 'Enter', isComposing: true });
    fireEvent.keyDown(input(), { key: 'Enter', keyCode: 229 });
    expect(store.selectConversation).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('highlights the row under the mouse and opens a conversation on click', () => {
    const { store } = renderBar();
    openWithShortcut();
    type('h');
    const [conversationRow, contactRow] = screen.getAllByRole('option');
    fireEvent.mouseMove(contactRow!);
    expect(contactRow!.getAttribute('aria-selected')).toBe('true');
    fireEvent.click(conversationRow!);
    expect(store.selectConversation).toHaveBeenCalledWith('c_chen');
  });

  it('renders names and message text as text, never as markup', async () => {
    const evil = '<img src=x onerror=alert(1)>';
    server.search.mockResolvedValue({ messages: [{ ...hit, text: evil }] });
    renderBar({ friends: [{ ...zhou, name: evil }] });
    openWithShortcut();
    type('img');
    await waitFor(() => expect(screen.getByText(`陈浩然: ${evil}`)).toBeTruthy(), { timeout: 2000 });
    expect(screen.getByRole('dialog').querySelector('[onerror]')).toBeNull();
  });
});

it('drops the answer to a query that a later keystroke overtook', async () => {
  let answerOld: (value: { messages: Message[] }) => void = () => undefined;
  server.search.mockImplementationOnce(() => new Promise((resolve) => (answerOld = resolve)));
  server.search.mockResolvedValueOnce({ messages: [] });
  renderBar();
  openWithShortcut();
  type('周');
  await waitFor(() => expect(server.search).toHaveBeenCalledTimes(1), { timeout: 2000 });
  type('周五x');
  await waitFor(() => expect(server.search).toHaveBeenCalledTimes(2), { timeout: 2000 });
  await act(async () => answerOld({ messages: [hit] }));
  expect(screen.queryByText('陈浩然: 周五发布')).toBeNull();
});
