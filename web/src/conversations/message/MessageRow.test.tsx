import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GROUP_CHAT, P2P_CHAT, view } from '../chat/viewFixtures.test-support';
import { MENTION_SCAN_CHARS } from './mentions';
import { MessageRow, type MessageRowProps } from './MessageRow';
import { TEXT_PART_CHARS } from './textParts';

// The first render of a file pays for loading the components; a busy machine needs the room.
vi.setConfig({ testTimeout: 20_000 });

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function row(props: Partial<MessageRowProps> & Pick<MessageRowProps, 'message'>) {
  return render(<MessageRow chat={P2P_CHAT} meId="me" {...props} />);
}

function rightClick(target: Element): boolean {
  return fireEvent.contextMenu(target, { clientX: 10, clientY: 10 });
}

describe('MessageRow content', () => {
  it('draws text, names and mentions as text, never as markup', () => {
    const { container } = row({
      message: view('m1', { text: '<img src=x onerror=alert(1)> @李四 好', mentions: ['u2'] }),
    });
    expect(container.querySelector('img[src="x"]')).toBeNull();
    expect(container.querySelector('.msg-bubble')?.textContent).toBe('<img src=x onerror=alert(1)> @李四 好');
    expect(container.querySelector('.msg-mention')?.textContent).toBe('@李四');
  });

  it.each([
    { name: '1 MB of text', text: '一兆字的消息，'.repeat(150_000), mentions: [] },
    { name: '80,000 mentions', text: '@李四 '.repeat(80_000), mentions: Array.from({ length: 80_000 }, () => 'u2') },
  ])('draws $name whole, in parts, with the mentions of its start highlighted', ({ text, mentions }) => {
    const { container } = row({ message: view('m1', { text, mentions }) });
    expect(container.querySelector('.msg-bubble')?.textContent).toBe(text);
    const parts = [...container.querySelectorAll('.msg-bubble .msg-text-part')];
    expect(parts.length).toBeGreaterThan(text.length / TEXT_PART_CHARS);
    expect(parts.every((part) => (part.textContent ?? '').length <= TEXT_PART_CHARS)).toBe(true);
    const highlighted = container.querySelectorAll('.msg-mention').length;
    expect(highlighted).toBe(mentions.length === 0 ? 0 : Math.floor(MENTION_SCAN_CHARS / '@李四 '.length));
  });

  it.each([
    ['mine', 'me', '你撤回了一条消息'],
    ['someone else’s', 'u2', '「李四」撤回了一条消息'],
  ])('shows %s recalled message as one line', (_name, senderId, text) => {
    const { container } = row({ message: view('m1', { senderId, recalled: true }) });
    expect(container.querySelector('.msg-sys')?.textContent).toBe(text);
    expect(container.querySelector('.msg-sys')?.getAttribute('data-mid')).toBe('m1');
  });

  it('shows the delivery state of my messages', () => {
    const onRetry = vi.fn();
    row({ message: view('m1', { senderId: 'me', failed: true }), onRetry });
    fireEvent.click(screen.getByText('发送失败，重发'));
    expect(onRetry).toHaveBeenCalledWith('m1');
    cleanup();
    row({ message: view('m2', { senderId: 'me', pending: true }) });
    expect(screen.getByText('发送中')).toBeTruthy();
    cleanup();
    const read = view('m3', { senderId: 'me' });
    row({ message: { ...read, read: true } });
    expect(screen.getByText('已读')).toBeTruthy();
  });

  it('shows the sender name only for others in groups', () => {
    const { container } = render(<MessageRow chat={GROUP_CHAT} meId="me" message={view('m1', {}, GROUP_CHAT)} />);
    expect(container.querySelector('.msg-sender')?.textContent).toBe('李四');
    cleanup();
    const mine = render(<MessageRow chat={GROUP_CHAT} meId="me" message={view('m1', { senderId: 'me' }, GROUP_CHAT)} />);
    expect(mine.container.querySelector('.msg-sender')).toBeNull();
  });

  it('quotes a recalled message without its text', () => {
    const onQuoteClick = vi.fn();
    row({
      message: view('m2', { replyTo: { id: 'm1', senderId: 'u2', type: 'text', text: '秘密', recalled: true } }),
      onQuoteClick,
    });
    fireEvent.click(screen.getByText('已撤回的消息'));
    expect(onQuoteClick).toHaveBeenCalledWith('m1');
    expect(screen.queryByText(/秘密/)).toBeNull();
  });
});

describe('MessageRow records and files', () => {
  it('calls back from a missed video call in a p2p chat', () => {
    const startCall = vi.fn();
    const { container } = row({
      message: view('m1', {
        type: 'call',
        call: { kind: 'video', status: 'missed', durationSec: 0 },
        reactions: [{ emoji: '👍', count: 1, userIds: ['u2'] }],
      }),
      startCall,
    });
    const bubble = screen.getByTitle('视频回拨');
    expect(bubble.textContent).toBe('未接听');
    fireEvent.click(bubble);
    expect(startCall).toHaveBeenCalledWith('c1', 'u2', 'video');
    expect(container.querySelector('.msg-reactions')).toBeNull();
  });

  it('opens only web addresses of files', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const file = (url: string) => ({ uploadId: 'up', url, name: '报告.PDF', size: 1536 });
    row({ message: view('m1', { type: 'file', file: file('blob:http://local/1') }) });
    expect(screen.getByText('1.5 KB')).toBeTruthy();
    fireEvent.click(screen.getByTitle('报告.PDF'));
    expect(open).not.toHaveBeenCalled();
    cleanup();
    row({ message: view('m1', { type: 'file', file: file('javascript:alert(1)') }) });
    fireEvent.click(screen.getByTitle('报告.PDF'));
    expect(open).not.toHaveBeenCalled();
    cleanup();
    row({ message: view('m1', { type: 'file', file: file('https://files.example/a.pdf') }) });
    fireEvent.click(screen.getByTitle('报告.PDF'));
    expect(open).toHaveBeenCalledWith('https://files.example/a.pdf', '_blank', 'noopener,noreferrer');
  });
});

describe('MessageRow menu', () => {
  it('opens the menu with its items and reaction header', () => {
    const onToggleReaction = vi.fn();
    const onReply = vi.fn();
    const { container } = row({
      message: view('m1', { reactions: [{ emoji: '👍', count: 1, userIds: ['me'] }] }),
      onReply,
      onToggleReaction,
    });
    const prevented = !rightClick(container.querySelector('.msg-row')!);
    expect(prevented).toBe(true);
    expect(screen.getByText('回复')).toBeTruthy();
    expect(screen.getByText('复制')).toBeTruthy();
    expect(screen.queryByText('转发')).toBeNull();
    const reacted = document.querySelector('.ctx-menu-emoji.reacted');
    expect(reacted?.textContent).toBe('👍');
    expect(reacted?.getAttribute('title')).toBe('取消表态');
    fireEvent.click(reacted!);
    expect(onToggleReaction).toHaveBeenCalledWith('m1', '👍', true);
  });

  it.each<[string, Partial<MessageRowProps> & Pick<MessageRowProps, 'message'>, string[] | null]>([
    ['a pending image offers nothing', { message: view('m1', { type: 'image', pending: true, image: null }) }, null],
    ['an image with no action offers nothing', { message: view('m1', { type: 'image', image: null }) }, null],
    ['reactions alone open it', { message: view('m1', { type: 'image', image: null }), onToggleReaction: vi.fn() }, []],
    ['a text always offers copy', { message: view('m1', { pending: true }) }, ['复制']],
  ])('%s', (_name, props, items) => {
    const { container } = row(props);
    const prevented = !rightClick(container.querySelector('.msg-row')!);
    // The browser's own menu stays exactly when the row has nothing to show.
    expect(prevented).toBe(items !== null);
    const menu = document.querySelector('.ctx-menu');
    expect(menu === null).toBe(items === null);
    if (items === null) return;
    expect([...menu!.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent)).toEqual(items);
    expect(menu!.querySelectorAll('.ctx-menu-emoji').length).toBe(props.onToggleReaction ? 6 : 0);
  });

  it('toggles my reaction from a chip', () => {
    const onToggleReaction = vi.fn();
    row({
      message: view('m1', { reactions: [{ emoji: '🎉', count: 2, userIds: ['u2', 'me'] }] }),
      onToggleReaction,
    });
    const chip = screen.getByTitle('李四、我自己');
    expect(chip.className).toContain('mine');
    fireEvent.click(chip);
    expect(onToggleReaction).toHaveBeenCalledWith('m1', '🎉', true);
  });
});
