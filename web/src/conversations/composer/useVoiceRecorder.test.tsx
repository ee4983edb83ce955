import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MICROPHONE_ERROR_TEXT, useVoiceRecorder, type VoiceRecorderOptions } from './useVoiceRecorder';

// A recorder that hands over one chunk when stopped, as the platform's does.
class FakeRecorder {
  static instances: FakeRecorder[] = [];
  static supported = true;
  static isTypeSupported = () => FakeRecorder.supported;
  state: 'inactive' | 'recording' = 'inactive';
  readonly mimeType: string;
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;

  constructor(
    readonly stream: unknown,
    options?: { mimeType?: string },
  ) {
    this.mimeType = options?.mimeType ?? '';
    FakeRecorder.instances.push(this);
  }

  start() {
    this.state = 'recording';
  }

  stop() {
    this.state = 'inactive';
    this.ondataavailable?.({ data: new Blob(['voice']) });
    this.onstop?.();
  }
}

function fakeStream() {
  const track = { stop: vi.fn() };
  return { track, stream: { getTracks: () => [track] } };
}

let getUserMedia: ReturnType<typeof vi.fn>;

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  FakeRecorder.instances = [];
  FakeRecorder.supported = true;
  vi.stubGlobal('MediaRecorder', FakeRecorder);
  getUserMedia = vi.fn();
  Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function setup(convId = 'c1') {
  const onSendVoice = vi.fn();
  const onRecordError = vi.fn();
  const hook = renderHook((props: VoiceRecorderOptions) => useVoiceRecorder(props), {
    initialProps: { convId, onSendVoice, onRecordError },
  });
  return { ...hook, onSendVoice, onRecordError };
}

async function startRecording(hook: ReturnType<typeof setup>) {
  const { track, stream } = fakeStream();
  getUserMedia.mockResolvedValueOnce(stream);
  await act(async () => hook.result.current.start());
  return track;
}

describe('useVoiceRecorder', () => {
  it('sends the real recording time, not the shown whole seconds', async () => {
    const hook = setup();
    const track = await startRecording(hook);
    expect(hook.result.current.recording).toBe(true);
    expect(getUserMedia).toHaveBeenCalledWith({ audio: true });
    expect(FakeRecorder.instances[0]?.mimeType).toBe('audio/webm;codecs=opus');

    act(() => vi.advanceTimersByTime(2900));
    expect(hook.result.current.elapsedSec).toBe(2);
    act(() => hook.result.current.stop('send'));

    expect(hook.result.current.recording).toBe(false);
    expect(track.stop).toHaveBeenCalled();
    const [file, seconds] = hook.onSendVoice.mock.calls[0] as [File, number];
    expect(seconds).toBe(3);
    expect(file.name).toBe(`语音消息-${Date.now()}.webm`);
    expect(file.type).toBe('audio/webm;codecs=opus');
  });

  it('sends a 0.3 s recording as 1 s, and names a typeless recording as webm', async () => {
    FakeRecorder.supported = false;
    const hook = setup();
    await startRecording(hook);
    act(() => vi.advanceTimersByTime(300));
    act(() => hook.result.current.stop('send'));
    const [file, seconds] = hook.onSendVoice.mock.calls[0] as [File, number];
    expect(seconds).toBe(1);
    expect(file.type).toBe('audio/webm');
  });

  it('stops and sends by itself at 300 s', async () => {
    const hook = setup();
    await startRecording(hook);
    act(() => vi.advanceTimersByTime(299_750));
    expect(hook.onSendVoice).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(250));
    expect(hook.result.current.recording).toBe(false);
    expect(hook.onSendVoice).toHaveBeenCalledTimes(1);
    expect(hook.onSendVoice.mock.calls[0]?.[1]).toBe(300);
  });

  it('discards the recording on cancel, on a switch of conversation and on unmount', async () => {
    const hook = setup();
    await startRecording(hook);
    act(() => hook.result.current.stop('cancel'));

    const track = await startRecording(hook);
    hook.rerender({ convId: 'c2', onSendVoice: hook.onSendVoice, onRecordError: hook.onRecordError });
    expect(hook.result.current.recording).toBe(false);
    expect(track.stop).toHaveBeenCalled();

    await startRecording(hook);
    hook.unmount();
    expect(hook.onSendVoice).not.toHaveBeenCalled();
  });

  it('stops a microphone granted after the start was cancelled', async () => {
    const hook = setup();
    const { track, stream } = fakeStream();
    let grant: (value: unknown) => void = () => {};
    getUserMedia.mockReturnValueOnce(new Promise((resolve) => (grant = resolve)));
    act(() => hook.result.current.start());
    act(() => hook.result.current.start());
    expect(getUserMedia).toHaveBeenCalledTimes(1);
    act(() => hook.result.current.stop('cancel'));
    await act(async () => grant(stream));
    expect(track.stop).toHaveBeenCalled();
    expect(FakeRecorder.instances).toHaveLength(0);
    expect(hook.result.current.recording).toBe(false);
  });

  it('reports a refused microphone, but not for a conversation left meanwhile', async () => {
    const hook = setup();
    getUserMedia.mockRejectedValueOnce(new Error('denied'));
    await act(async () => hook.result.current.start());
    expect(hook.onRecordError).toHaveBeenCalledWith(MICROPHONE_ERROR_TEXT);

    let refuse: (error: Error) => void = () => {};
    getUserMedia.mockReturnValueOnce(new Promise((_resolve, reject) => (refuse = reject)));
    act(() => hook.result.current.start());
    hook.rerender({ convId: 'c2', onSendVoice: hook.onSendVoice, onRecordError: hook.onRecordError });
    await act(async () => refuse(new Error('denied')));
    expect(hook.onRecordError).toHaveBeenCalledTimes(1);
  });
});
