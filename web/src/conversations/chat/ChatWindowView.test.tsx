import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChatWindowView, type ChatWindowViewProps } from './ChatWindowView';
import { GROUP_CHAT, P2P_CHAT, view } from './viewFixtures.test-support';

afterEach(cleanup);

function props(extra: Partial<ChatWindowViewProps> = {}): ChatWindowViewProps {
  return {
    chat: P2P_CHAT,
    messages: [view('m1'), view('m2', { senderId: 'me' })],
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
    ...extra,
  };
}

describe('ChatWindowView', () => {
  it('shows the empty timeline', () => {
    render(<ChatWindowView {...props({ messages: [] })} />);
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
