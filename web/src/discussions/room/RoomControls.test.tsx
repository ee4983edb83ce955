import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NOTICE_MS, RoomControls, type RoomControlsProps } from './RoomControls';

const props = (notice: RoomControlsProps['notice']): RoomControlsProps => ({
  micOn: false,
  camOn: false,
  screenOn: false,
  camAllowed: true,
  hand: false,
  notice,
  toggleMic: vi.fn(async () => undefined),
  toggleCamera: vi.fn(async () => undefined),
  toggleScreen: vi.fn(async () => undefined),
  toggleHand: vi.fn(),
  onInvite: vi.fn(),
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the reason of a failed microphone, camera or share', () => {
  it('shows over the controls for a while, and again when the same failure comes back', async () => {
    vi.useFakeTimers();
    const text = '无法共享屏幕：请求被拒绝（NotAllowedError: Invalid state）';
    const { rerender } = render(<RoomControls {...props({ text, seq: 1 })} />);
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(screen.getByTitle('共享屏幕').getAttribute('aria-pressed')).toBe('false');
    await act(async () => vi.advanceTimersByTime(NOTICE_MS));
    expect(screen.queryByRole('alert')).toBeNull();

    rerender(<RoomControls {...props({ text, seq: 2 })} />);
    expect(screen.getByRole('alert').textContent).toBe(text);
  });

  it('shows nothing without one', () => {
    render(<RoomControls {...props(null)} />);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
