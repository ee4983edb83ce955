import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Message } from '../../messaging';
import { userViewOf, type ChatStoreValue } from '../../messaging/store';
import { msg, user } from '../../messaging/store/fixtures.test-support';
import { resetMotionStub } from '../../kit/motionStub.test-support';
import { fakeChatStore, renderInStore } from '../storeFakes.test-support';
import { PinnedMessagesPanel } from './PinnedMessagesPanel';

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name, userId }: { name: string; userId?: string }) => (
    <span className="fake-avatar" data-photo={userId ?? 'none'}>
      {name}
    </span>
  ),
}));

const users = { u_chen: user('u_chen', { name: '陈浩然' }), u_zhou: user('u_zhou', { name: '周梦琪' }) };
const PINS: Message[] = [
  msg('m4', 4, { conversationId: 'c_team', senderId: 'u_chen', text: '周五前可以出第一个测试版。' }),
  msg('m7', 7, {
    conversationId: 'c_team',
    senderId: 'u_zhou',
    type: 'image',
    text: '[图片]',
    image: { uploadId: 'up1', url: '/uploads/shot.png', name: 'shot.png', size: 10, width: 280, height: 96 },
  }),
];

function pinsStore(pins: Record<string, readonly Message[]>, actions: Partial<ChatStoreValue> = {}) {
  return fakeChatStore({
    pins,
    getUser: (id) => userViewOf(users, {}, id),
    loadPins: vi.fn(async () => undefined),
    unpinMessage: vi.fn(async () => undefined),
    ...actions,
  });
}

function renderPanel(store: ChatStoreValue) {
  const onJump = vi.fn();
  const onClose = vi.fn();
  const view = renderInStore(<PinnedMessagesPanel convId="c_team" onJump={onJump} onClose={onClose} />, store);
  return { ...view, onJump, onClose };
}

const panel = () => screen.getByRole('dialog', { name: '置顶消息' });
const items = () => [...panel().querySelectorAll<HTMLElement>('.msg-pinned-item')];

beforeEach(resetMotionStub);
afterEach(cleanup);

describe('PinnedMessagesPanel', () => {
  it('loads the pins on opening and again for another conversation', () => {
    const store = pinsStore({});
    const { rerender } = renderPanel(store);
    expect(store.loadPins).toHaveBeenCalledWith('c_team');
    expect(within(panel()).getByText('加载中…')).toBeTruthy();
    rerender(<PinnedMessagesPanel convId="c_other" onClose={vi.fn()} />);
    expect(vi.mocked(store.loadPins).mock.calls).toEqual([['c_team'], ['c_other']]);
  });

  it('shows the failure until the pins are there', async () => {
    renderPanel(pinsStore({}, { loadPins: vi.fn(async () => Promise.reject(new Error('down'))) }));
    expect(await within(panel()).findByText('置顶消息加载失败')).toBeTruthy();
  });

  it('with no pins: the empty state and the bare title', () => {
    renderPanel(pinsStore({ c_team: [] }));
    expect(within(panel()).getByText('暂无置顶消息')).toBeTruthy();
    expect(within(panel()).getByText('右键消息，选择置顶，重要内容不再被刷走')).toBeTruthy();
    expect(panel().querySelector('.msg-group-title')?.textContent).toBe('置顶消息');
  });

  it('lists the pins in the store\'s order with sender, text or thumbnail, and counts them in the title', () => {
    renderPanel(pinsStore({ c_team: PINS }));
    expect(panel().className).toContain('msg-pinned-panel');
    expect(panel().querySelector('.msg-group-title')?.textContent).toBe('置顶消息（2）');
    const [text, image] = items();
    expect(within(text!).getByText('陈浩然', { selector: '.msg-pinned-name' })).toBeTruthy();
    expect(within(text!).getByText('周五前可以出第一个测试版。').className).toBe('msg-pinned-text');
    const thumb = image!.querySelector('img.msg-pinned-thumb') as HTMLImageElement;
    expect(thumb.src).toMatch(/\/uploads\/shot\.png$/);
    expect(thumb.style.width).toBe('140px');
    expect(thumb.style.height).toBe('48px');
  });

  it.each([
    ['a click', (item: HTMLElement) => fireEvent.click(item)],
    ['Enter', (item: HTMLElement) => fireEvent.keyDown(item, { key: 'Enter' })],
    ['Space', (item: HTMLElement) => fireEvent.keyDown(item, { key: ' ' })],
  ])('%s on a pin jumps to it and closes the panel', (_case, choose) => {
    const { onJump, onClose } = renderPanel(pinsStore({ c_team: PINS }));
    choose(items()[1]!);
    expect(onJump).toHaveBeenCalledWith('m7', 7);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('unpinning neither jumps nor closes, and its failure is ignored', async () => {
    const store = pinsStore({ c_team: PINS }, { unpinMessage: vi.fn(async () => Promise.reject(new Error('down'))) });
    const { onJump, onClose } = renderPanel(store);
    const unpin = within(items()[0]!).getByRole('button', { name: '取消置顶' });
    fireEvent.keyDown(unpin, { key: 'Enter' });
    fireEvent.click(unpin);
    await act(async () => undefined);
    expect(store.unpinMessage).toHaveBeenCalledWith('c_team', 'm4');
    expect(onJump).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('without a jump action the pins are not buttons', () => {
    renderInStore(<PinnedMessagesPanel convId="c_team" onClose={vi.fn()} />, pinsStore({ c_team: PINS }));
    expect(items()[0]!.getAttribute('role')).toBeNull();
  });
});
