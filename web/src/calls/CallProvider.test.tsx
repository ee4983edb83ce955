import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, renderInStore } from '../conversations/storeFakes.test-support';
import type { WsEvent, WsEventListener } from '../messaging/events';
import { CALL_TOAST_MS } from './callRules';
import { CallProvider } from './CallProvider';
import { CHEN, fakeCallDeps, type FakePeerConnection } from './callFakes.test-support';
import { useCall } from './useCall';

const settle = async () => {
  await act(async () => {
    for (let i = 0; i < 30; i += 1) await Promise.resolve();
  });
};

function Caller() {
  const { phase, startCall } = useCall();
  return (
    <>
      <span data-testid="phase">{phase}</span>
      <button type="button" onClick={() => startCall('c_lin_chen', CHEN.id)}>打电话</button>
      <button type="button" onClick={() => startCall('c_lin_chen', CHEN.id, 'video')}>视频</button>
    </>
  );
}

function setup() {
  const listeners = new Set<WsEventListener>();
  const store = fakeChatStore({
    friends: [{ id: CHEN.id, name: CHEN.name, avatarColor: CHEN.avatarColor, online: true } as never],
    onWsEvent: (listener: WsEventListener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  });
  const fakes = fakeCallDeps();
  const result = renderInStore(
    <CallProvider deps={fakes.deps}>
      <Caller />
    </CallProvider>,
    store,
  );
  const emit = (event: WsEvent) => act(() => listeners.forEach((listener) => listener(event)));
  const pc = () => fakes.connections.at(-1) as FakePeerConnection;
  return { ...fakes, ...result, emit, listeners, pc, phase: () => screen.getByTestId('phase').textContent };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('CallProvider', () => {
  it('useCall outside the provider says where it belongs', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Caller />)).toThrow('useCall 必须在 <CallProvider> 内使用');
    vi.mocked(console.error).mockRestore();
  });

  it('an audio call rings out, runs its clock once answered and ends with its text', async () => {
    const s = setup();
    expect(document.querySelector('.call-audio')).not.toBeNull();
    fireEvent.click(screen.getByText('打电话'));
    await settle();
    expect(s.phase()).toBe('outgoing');
    expect(screen.getByText('呼叫中…')).toBeTruthy();
    expect(screen.queryByTitle('静音')).toBeNull();

    s.emit({ type: 'call.accepted', callId: 'call1' });
    await settle();
    await act(async () => {
      vi.advanceTimersByTime(65_000);
    });
    expect(screen.getByText('通话中 01:05')).toBeTruthy();
    fireEvent.click(screen.getByTitle('静音'));
    expect(screen.getByTitle('取消静音').className).toContain('on');

    fireEvent.click(screen.getByTitle('挂断'));
    expect(s.api.hangup).toHaveBeenCalledWith('call1');
    expect(screen.getByRole('status').textContent).toBe('通话已结束');
    expect(s.phase()).toBe('ended');
    await act(async () => {
      vi.advanceTimersByTime(CALL_TOAST_MS);
    });
    expect(screen.queryByRole('status')).toBeNull();
    expect(s.phase()).toBe('idle');
  });

  it('an invitation shows the overlay; accepting opens the call, declining closes it quietly', async () => {
    const s = setup();
    s.emit({ type: 'call.invite', call: { id: 'call9', conversationId: 'c1', kind: 'video' }, from: { id: CHEN.id, name: '陈浩然' } });
    expect(screen.getByText('邀请你视频通话')).toBeTruthy();
    expect(screen.getByText('陈浩然')).toBeTruthy();
    fireEvent.click(screen.getByTitle('接听'));
    await settle();
    expect(s.api.accept).toHaveBeenCalledWith('call9');
    expect(screen.queryByText('邀请你视频通话')).toBeNull();
    expect(document.querySelector('.call-video')).not.toBeNull();
    expect(screen.getByTitle('关闭摄像头')).toBeTruthy();
    s.emit({ type: 'call.ended', callId: 'call9', reason: 'hangup' });
    expect(document.querySelector('.call-video')).toBeNull();

    await act(async () => {
      vi.advanceTimersByTime(CALL_TOAST_MS);
    });
    s.emit({ type: 'call.invite', call: { id: 'call10', conversationId: 'c1', kind: 'audio' }, from: { id: CHEN.id, name: '陈浩然' } });
    expect(screen.getByText('邀请你语音通话')).toBeTruthy();
    fireEvent.click(screen.getByTitle('拒绝'));
    expect(s.api.decline).toHaveBeenCalledWith('call10');
    expect([s.phase(), screen.queryByRole('status')]).toEqual(['idle', null]);
  });

  it('a video call shows both streams; turning the camera off dims the preview', async () => {
    const s = setup();
    fireEvent.click(screen.getByText('视频'));
    await settle();
    expect(document.querySelector('.call-video-waiting')?.textContent).toContain('呼叫中…');
    s.emit({ type: 'call.accepted', callId: 'call1' });
    await settle();
    const local = document.querySelector<HTMLVideoElement>('.call-video-local')!;
    expect(local.srcObject).toBe(s.streams[0]);
    const remoteStream = { getTracks: () => [] } as unknown as MediaStream;
    act(() => s.pc().ontrack?.({ track: {} as never, streams: [remoteStream as never] }));
    expect(document.querySelector<HTMLVideoElement>('.call-video-remote')!.srcObject).toBe(remoteStream);
    expect(document.querySelector<HTMLAudioElement>('.call-audio')!.srcObject).toBe(remoteStream);
    fireEvent.click(screen.getByTitle('关闭摄像头'));
    expect(local.className).toContain('off');
    expect(screen.getByTitle('开启摄像头')).toBeTruthy();
  });

  it('signing out drops the call and its listener without telling the server', async () => {
    const s = setup();
    fireEvent.click(screen.getByText('打电话'));
    await settle();
    s.unmount();
    expect(s.listeners.size).toBe(0);
    expect(s.api.hangup).not.toHaveBeenCalled();
  });
});
