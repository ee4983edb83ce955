import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Message } from '../../messaging/api';
import { KeyedTable, MessageList, type ChatStoreValue } from '../../messaging/store';
import { fakeChatStore, renderInStore } from '../storeFakes.test-support';
import { conversationOf } from './conversationFixtures.test-support';
import { ForwardDialog } from './ForwardDialog';
import type { ForwardSource } from './forwardRules';

vi.mock('../../theme/motion', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
}));
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: ({ name }: { name: string }) => <span>{name}</span> }));

afterEach(cleanup);

const group = (id: string, name: string) => conversationOf({ id, type: 'group', name });
const CONVERSATIONS = [group('c_src', '项目组'), group('c_a', '产品群'), group('c_b', '设计群'), group('c_c', '运营群')];
const MESSAGE: Message = {
  id: 'm1',
  seq: 1,
  conversationId: 'c_src',
  senderId: 'u_chen',
  type: 'text',
  text: '',
  recalled: true,
  createdAt: '2026-12-16T01:00:00.000Z',
};
const SINGLE: ForwardSource = { kind: 'single', convId: 'c_src', messageId: 'm1' };

type Actions = Pick<ChatStoreValue, 'forwardMessage' | 'mergeForwardMessages'>;

function storeWith(
  forwardMessage: Actions['forwardMessage'] = vi.fn(async () => undefined),
  mergeForwardMessages: Actions['mergeForwardMessages'] = vi.fn(async () => undefined),
) {
  return fakeChatStore({
    conversations: CONVERSATIONS,
    friends: [{ id: 'u_chen', name: '陈浩然', avatarColor: '#3370ff', online: false }],
    messages: KeyedTable.from([['c_src', MessageList.of([MESSAGE])]]),
    forwardMessage,
    mergeForwardMessages,
  });
}

const rowOf = (id: string) => document.querySelector<HTMLElement>(`.cgd-row[data-target-id="${id}"]`)!;
const primary = () => document.querySelector<HTMLButtonElement>('.cgd-foot .btn-primary')!;
const selectedIds = () => [...document.querySelectorAll<HTMLElement>('.cgd-row.selected')].map((row) => row.dataset.targetId);

describe('ForwardDialog', () => {
  it('shows the source line, filters the targets and counts the selection', () => {
    renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={vi.fn()} />, storeWith());
    expect(document.querySelector('.fwd-src')?.textContent).toBe('陈浩然: 已撤回的消息');
    expect(primary().disabled).toBe(true);
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(rowOf('c_b'));
    fireEvent.click(rowOf('c_a'));
    expect(selectedIds()).toEqual(['c_b']);
    expect(screen.getByText('已选 1 个会话')).toBeTruthy();
    expect(primary().disabled).toBe(false);
    fireEvent.change(screen.getByPlaceholderText('搜索会话'), { target: { value: '财务' } });
    expect(screen.getByText('未找到相关会话')).toBeTruthy();
    expect(screen.getByText('已选 1 个会话')).toBeTruthy();
  });

  it('keeps exactly the refusing target selected with its reason; the retry reuses its key and then reports success', async () => {
    const keysSeen: Array<[string, string | undefined]> = [];
    let refuse = true;
    const forwardMessage = vi.fn(async (target: string, _source: string, _id: string, key?: string) => {
      keysSeen.push([target, key]);
      if (target === 'c_b' && refuse) throw new ApiError(403, 'FORBIDDEN', '你已被移出该群');
    });
    const onDone = vi.fn();
    renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, storeWith(forwardMessage));
    for (const id of ['c_a', 'c_b', 'c_c']) fireEvent.click(rowOf(id));
    fireEvent.click(primary());
    expect(primary().textContent).toBe('转发中…');
    expect(primary().disabled).toBe(true);
    await act(async () => undefined);

    expect(selectedIds()).toEqual(['c_b']);
    expect(document.querySelector('.fwd-fails')?.textContent).toBe('设计群：你已被移出该群');
    expect(primary().textContent).toBe('重试');
    expect(onDone).not.toHaveBeenCalled();

    refuse = false;
    fireEvent.click(primary());
    await act(async () => undefined);
    const keysOf = (target: string) => keysSeen.filter(([id]) => id === target).map(([, key]) => key);
    expect(keysOf('c_b')).toHaveLength(2);
    expect(new Set(keysOf('c_b')).size).toBe(1);
    expect(new Set(keysSeen.map(([, key]) => key)).size).toBe(3);
    expect(onDone).toHaveBeenCalledWith(SINGLE);
  });

  it('a new source, or the same one closed and opened again, starts afresh', async () => {
    const forwardMessage = vi.fn(async () => Promise.reject(new Error('offline')));
    const view = renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={vi.fn()} />, storeWith(forwardMessage));
    const fail = async () => {
      fireEvent.change(screen.getByPlaceholderText('搜索会话'), { target: { value: '产品' } });
      fireEvent.click(rowOf('c_a'));
      fireEvent.click(primary());
      await act(async () => undefined);
      expect(screen.getByText('产品群：发送失败，请稍后重试')).toBeTruthy();
    };
    const expectFresh = () => {
      expect(selectedIds()).toEqual([]);
      expect(screen.getByPlaceholderText<HTMLInputElement>('搜索会话').value).toBe('');
      expect(document.querySelector('.fwd-fails')).toBeNull();
      expect(primary().textContent).toBe('转发');
    };
    await fail();
    view.rerender(<ForwardDialog source={null} onClose={vi.fn()} onDone={vi.fn()} />);
    view.rerender(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={vi.fn()} />);
    expectFresh();

    await fail();
    const each: ForwardSource = { kind: 'each', convId: 'c_src', messageIds: ['m1', 'm2'] };
    view.rerender(<ForwardDialog source={each} onClose={vi.fn()} onDone={vi.fn()} />);
    expectFresh();
    expect(document.querySelector('.fwd-src')?.textContent).toBe('逐条转发 2 条消息');
  });

  it('opened again while its forward still runs: fresh, yet a repeat send carries the running keys', async () => {
    const keys: Array<string | undefined> = [];
    const pending: Array<(error?: Error) => void> = [];
    const forwardMessage = vi.fn(
      (_target: string, _source: string, _id: string, key?: string) =>
        new Promise<void>((resolve, reject) => {
          keys.push(key);
          pending.push((error) => (error ? reject(error) : resolve()));
        }),
    );
    const onDone = vi.fn();
    const view = renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, storeWith(forwardMessage));
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(primary());
    view.rerender(<ForwardDialog source={null} onClose={vi.fn()} onDone={onDone} />);
    view.rerender(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />);
    expect(selectedIds()).toEqual([]);
    expect(primary().textContent).toBe('转发');
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(primary());
    expect(keys).toHaveLength(2);
    expect(keys[1]).toBe(keys[0]);

    // The first forward's refusal belongs to the dialog that was closed.
    await act(async () => pending[0]?.(new Error('offline')));
    expect(document.querySelector('.fwd-fails')).toBeNull();
    expect(primary().textContent).toBe('转发中…');
    await act(async () => pending[1]?.());
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it('counts only chosen targets still in the list and reports the others as failed', async () => {
    const forwardMessage = vi.fn(async (_target: string) => undefined);
    const onDone = vi.fn();
    const store = storeWith(forwardMessage);
    const view = renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, store);
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(rowOf('c_b'));
    const without = (...gone: string[]) =>
      ({ ...store, conversations: CONVERSATIONS.filter((conversation) => !gone.includes(conversation.id)) }) as ChatStoreValue;
    view.rerender(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, without('c_b'));
    expect(screen.getByText('已选 1 个会话')).toBeTruthy();
    fireEvent.click(primary());
    await act(async () => undefined);
    expect(forwardMessage.mock.calls.map(([target]) => target)).toEqual(['c_a']);
    expect(document.querySelector('.fwd-fails')?.textContent).toBe('设计群：发送失败，请稍后重试');
    expect(screen.getByText('已选 0 个会话')).toBeTruthy();
    expect(primary().disabled).toBe(true);
    expect(onDone).not.toHaveBeenCalled();
  });

  it('with every chosen target gone, sending reports each as failed without a request or a success', async () => {
    const forwardMessage = vi.fn(async () => undefined);
    const onDone = vi.fn();
    const store = storeWith(forwardMessage);
    const view = renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, store);
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(rowOf('c_b'));
    view.rerender(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, { ...store, conversations: [] } as ChatStoreValue);
    expect(screen.getByText('已选 0 个会话')).toBeTruthy();
    fireEvent.click(primary());
    await act(async () => undefined);
    expect([...document.querySelectorAll('.fwd-fail-row')].map((row) => row.textContent)).toEqual([
      '产品群：发送失败，请稍后重试',
      '设计群：发送失败，请稍后重试',
    ]);
    expect(primary().textContent).toBe('重试');
    expect(primary().disabled).toBe(true);
    expect(forwardMessage).not.toHaveBeenCalled();
    expect(onDone).not.toHaveBeenCalled();
  });

  it('reports success after being closed, and a later forward of the same message is a new one', async () => {
    let finish: () => void = () => undefined;
    const keys: Array<string | undefined> = [];
    const forwardMessage = vi.fn(
      (_target: string, _source: string, _id: string, key?: string) =>
        new Promise<void>((resolve) => {
          keys.push(key);
          finish = resolve;
        }),
    );
    const onDone = vi.fn();
    const view = renderInStore(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />, storeWith(forwardMessage));
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(primary());
    view.rerender(<ForwardDialog source={null} onClose={vi.fn()} onDone={onDone} />);
    await act(async () => finish());
    expect(onDone).toHaveBeenCalledWith(SINGLE);

    view.rerender(<ForwardDialog source={SINGLE} onClose={vi.fn()} onDone={onDone} />);
    expect(selectedIds()).toEqual([]);
    fireEvent.click(rowOf('c_a'));
    fireEvent.click(primary());
    await act(async () => finish());
    expect(keys).toHaveLength(2);
    expect(keys[0]).not.toBe(keys[1]);
  });

  it('merges into one request per target', async () => {
    const mergeForwardMessages = vi.fn(async () => undefined);
    const onDone = vi.fn();
    const merge: ForwardSource = { kind: 'merge', convId: 'c_src', messageIds: ['m1', 'm2'] };
    renderInStore(<ForwardDialog source={merge} onClose={vi.fn()} onDone={onDone} />, storeWith(undefined, mergeForwardMessages));
    expect(screen.getByText('合并转发 2 条消息（将合并为一条聊天记录）')).toBeTruthy();
    fireEvent.click(rowOf('c_c'));
    fireEvent.click(primary());
    await act(async () => undefined);
    expect(mergeForwardMessages).toHaveBeenCalledWith('c_c', 'c_src', ['m1', 'm2'], expect.any(String));
    expect(onDone).toHaveBeenCalledWith(merge);
  });
});
