import { act, cleanup, fireEvent, renderHook, screen, waitFor } from '@testing-library/react';
import type { ComponentProps } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Conversation } from '../messaging';
import { KeyedTable, MessageList, type ChatStoreValue } from '../messaging/store';
import { renderInLiveStore } from '../messaging/store/liveStore.test-support';
import { conv, msg, user } from '../messaging/store/fixtures.test-support';
import { fakeChatStore, ME_ID, renderInStore } from './storeFakes.test-support';
import { MessengerPage } from './MessengerPage';
import type { ChatForwarding } from './forwarding';
import { useComposerState } from './messenger/useComposerState';

vi.mock('../theme/motion', async () => ({
  ...(await vi.importActual<object>('../theme/motion')),
  ...(await import('../kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));

const shownWindow = vi.hoisted(() => ({ forwarding: null as ChatForwarding | null }));
vi.mock('./chat', () => ({
  ChatWindow: ({ conversationId, forwarding }: { conversationId: string; forwarding: ChatForwarding }) => {
    shownWindow.forwarding = forwarding;
    return <div data-testid="chat-window">{conversationId}</div>;
  },
}));

const listDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock('./list', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./list')>();
  return {
    ...actual,
    ChatList: (props: ComponentProps<typeof actual.ChatList>) => {
      listDraws.count += 1;
      return <actual.ChatList {...props} />;
    },
  };
});
vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));

const avatarDraws = new Map<string, number>();
vi.mock('../account/avatar/Avatar', () => ({
  Avatar: ({ name }: { name: string }) => {
    avatarDraws.set(name, (avatarDraws.get(name) ?? 0) + 1);
    return <span>{name}</span>;
  },
}));

const peer = user('u2', { name: '周明' });

const pageStore = fakeChatStore;

function renderPage(store: ChatStoreValue, active = true) {
  const onNavigate = vi.fn();
  const rendered = renderInStore(<MessengerPage active={active} onNavigate={onNavigate} />, store);
  return {
    onNavigate,
    update: (next: ChatStoreValue, nextActive = active) =>
      rendered.rerender(<MessengerPage active={nextActive} onNavigate={onNavigate} />, next),
  };
}

beforeEach(() => {
  window.localStorage.clear();
  avatarDraws.clear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('MessengerPage', () => {
  it.each([
    { name: 'store not ready', store: () => pageStore({ ready: false }), text: '正在加载会话…' },
    { name: 'no open conversation', store: () => pageStore({ conversations: [conv('c1')] }), text: '选择一个会话开始聊天' },
    {
      name: 'the open conversation is gone',
      store: () => pageStore({ conversations: [conv('c1')], activeConversationId: 'gone' }),
      text: '选择一个会话开始聊天',
    },
  ])('shows the state for $name', ({ store, text }) => {
    renderPage(store());
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByTestId('chat-window')).toBeNull();
  });

  it('with no conversations offers to add friends in the contacts module', () => {
    const { onNavigate } = renderPage(pageStore());
    expect(screen.getByText('还没有会话，添加好友后即可开始聊天')).toBeTruthy();
    fireEvent.click(screen.getByText('去添加好友'));
    expect(onNavigate).toHaveBeenCalledWith('contacts');
  });

  it('mounts the chat window for the open conversation and selects through the list', () => {
    const selectConversation = vi.fn();
    const conversations = [conv('c1', { peer }), conv('c2', { type: 'group', name: '产品组' })];
    renderPage(pageStore({ conversations, activeConversationId: 'c2', selectConversation }));
    expect(screen.getByTestId('chat-window').textContent).toBe('c2');
    fireEvent.click(screen.getByText('周明', { selector: '.msg-chat-name' }));
    expect(selectConversation).toHaveBeenCalledWith('c1');
  });

  it('keeps the forward dialog on the page: it outlives the window of a conversation that left the list', async () => {
    const answers: Array<(error?: Error) => void> = [];
    const forwardMessage = vi.fn(
      () => new Promise<void>((resolve, reject) => answers.push((error) => (error ? reject(error) : resolve()))),
    );
    const conversations = [conv('c1', { type: 'group', name: '项目组' }), conv('c2', { type: 'group', name: '产品组' })];
    const store = pageStore({ conversations, activeConversationId: 'c1', forwardMessage });
    const { update } = renderPage(store);
    const dialog = () => screen.queryByRole('dialog', { name: '转发到' });
    const forwardFromWindow = () =>
      act(() => shownWindow.forwarding?.open({ kind: 'single', convId: 'c1', messageId: 'm1' }));
    const sendTo = (targetId: string) => {
      fireEvent.click(document.querySelector(`.cgd-row[data-target-id="${targetId}"]`)!);
      fireEvent.click(screen.getByRole('button', { name: '转发' }));
    };

    forwardFromWindow();
    sendTo('c2');
    update({ ...store, conversations: conversations.slice(1), activeConversationId: null });
    expect(screen.queryByTestId('chat-window')).toBeNull();
    expect(dialog()).toBeTruthy();
    await act(async () => answers[0]?.(new Error('offline')));
    expect(document.querySelector('.fwd-fails')?.textContent).toBe('产品组：发送失败，请稍后重试');

    // The retry is delivered: the dialog closes and the window hears of it.
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    await act(async () => answers[1]?.());
    await waitFor(() => expect(dialog()).toBeNull());
    update({ ...store, activeConversationId: 'c2', conversations: conversations.slice(1) });
    expect(shownWindow.forwarding?.delivered).toEqual({ source: { kind: 'single', convId: 'c1', messageId: 'm1' }, nonce: 1 });

    // Opening another conversation ends a forward dialog that is still open.
    update({ ...store, activeConversationId: 'c2' });
    forwardFromWindow();
    expect(dialog()).toBeTruthy();
    update({ ...store, activeConversationId: 'c1' });
    await waitFor(() => expect(dialog()).toBeNull());
  });

  it('passes every change of the active flag to the store', () => {
    const store = pageStore();
    const { update } = renderPage(store, false);
    update(store, true);
    update(store, false);
    expect((store.setChatVisible as ReturnType<typeof vi.fn>).mock.calls).toEqual([[false], [true], [false]]);
  });

  it('a new message in one conversation redraws only that row', () => {
    const conversations: Conversation[] = ['a', 'b', 'c'].map((id) =>
      conv(id, { type: 'group', name: `群${id}`, lastMessage: { text: 'old', at: new Date().toISOString(), senderId: 'u2' } }),
    );
    const store = pageStore({ conversations });
    const { update } = renderPage(store);
    avatarDraws.clear();
    const changed = { ...conversations[1]!, unread: 1, lastMessage: { text: '新消息', at: new Date().toISOString(), senderId: 'u2' } };
    update({ ...store, conversations: [changed, conversations[0]!, conversations[2]!] });
    expect(Object.fromEntries(avatarDraws)).toEqual({ 群b: 1 });
  });
});

describe('MessengerPage on a live store', () => {
  it('is drawn again by news of a user that a row shows, not of one that none shows', async () => {
    const { socket, runFrame } = await renderInLiveStore(<MessengerPage active onNavigate={vi.fn()} />, {
      'GET /api/me': () => ({ user: user(ME_ID) }),
      'GET /api/friends': () => ({ friends: [peer, user('u3')] }),
      'GET /api/conversations': () => ({ conversations: [conv('c1', { peer }), conv('g1', { type: 'group', name: '群' })] }),
    });
    const presence = (userId: string) =>
      act(() => {
        socket().emit({ type: 'presence', userId, online: true });
        runFrame();
      });
    const before = listDraws.count;
    presence('u3');
    act(() => socket().emit({ type: 'typing', conversationId: 'g1', userId: 'u3' }));
    expect(listDraws.count).toBe(before);
    presence('u2');
    expect(listDraws.count).toBe(before + 1);
  });
});

describe('useComposerState', () => {
  function hook(store: ChatStoreValue, openId: string) {
    return renderHook(({ s, id }) => useComposerState({ messages: s.messages, read: () => s }, id), { initialProps: { s: store, id: openId } });
  }

  it('keeps the draft and signals typing only for a non-empty text to a friend', () => {
    const group = conv('g1', { type: 'group', name: '组' });
    const stranger = conv('c9', { peer: user('u9') });
    const store = pageStore({ conversations: [group, stranger], friends: [] });
    const { result, rerender } = hook(store, 'g1');
    act(() => result.current.actions.onDraftChange('  '));
    act(() => result.current.actions.onDraftChange('在吗'));
    expect(result.current.draft).toBe('在吗');
    expect(store.sendTyping).toHaveBeenCalledTimes(1);
    rerender({ s: store, id: 'c9' });
    act(() => result.current.actions.onDraftChange('你好'));
    expect(store.sendTyping).toHaveBeenCalledTimes(1);
    expect(result.current.state.drafts).toEqual({ g1: '在吗', c9: '你好' });
  });

  it('sends with the reply target and the mentions still in the text, then clears them', () => {
    const group = conv('g1', { type: 'group', name: '组' });
    const message = msg('m1', 1, { conversationId: 'g1', senderId: 'u2' });
    const store = pageStore({
      conversations: [group],
      friends: [peer],
      messages: KeyedTable.from([['g1', MessageList.of([message])]]),
    });
    const { result } = hook(store, 'g1');
    act(() => result.current.actions.onReply('m1'));
    expect(result.current.replyTo).toEqual({ id: 'm1', senderId: 'u2', senderName: '周明', text: 'text-m1' });
    act(() => result.current.actions.onPickMention({ id: 'u2', name: '周明' }));
    act(() => result.current.actions.onPickMention({ id: 'u3', name: '林' }));
    act(() => result.current.actions.onDraftChange('@周明 看下'));
    act(() => result.current.actions.onSend('@周明 看下'));
    expect(store.sendMessage).toHaveBeenCalledWith('g1', '@周明 看下', { replyToId: 'm1', mentions: ['u2'] });
    expect([result.current.draft, result.current.replyTo, result.current.state.picks]).toEqual(['', null, {}]);
  });

  it('an image send keeps the typed draft but drops the reply target', () => {
    const message = msg('m1', 1, { conversationId: 'c1', senderId: 'u2' });
    const sendImageMessage = vi.fn();
    const store = pageStore({
      conversations: [conv('c1', { peer })],
      friends: [peer],
      sendImageMessage,
      messages: KeyedTable.from([['c1', MessageList.of([message])]]),
    });
    const { result } = hook(store, 'c1');
    act(() => result.current.actions.onDraftChange('图片说明'));
    act(() => result.current.actions.onReply('m1'));
    const file = new File(['x'], 'a.png');
    act(() => result.current.actions.onSendImage(file));
    expect(sendImageMessage).toHaveBeenCalledWith('c1', file, { replyToId: 'm1' });
    expect([result.current.draft, result.current.replyTo]).toEqual(['图片说明', null]);
  });

  it('drops a reply target whose message is recalled meanwhile', () => {
    const message = msg('m1', 1, { conversationId: 'c1', senderId: 'u2' });
    const store = pageStore({ conversations: [conv('c1', { peer })], messages: KeyedTable.from([['c1', MessageList.of([message])]]) });
    const { result, rerender } = hook(store, 'c1');
    act(() => result.current.actions.onReply('m1'));
    expect(result.current.replyTo?.id).toBe('m1');
    const recalled = { ...message, recalled: true };
    rerender({ s: { ...store, messages: KeyedTable.from([['c1', MessageList.of([recalled])]]) }, id: 'c1' });
    expect(result.current.replyTo).toBeNull();
  });
});
