// The microphone recording behind "语音消息": idle → starting → recording → idle, cancelled by
// a switch of conversation or by unmounting, sent by itself at the voice limit.

import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatest } from '../../kit/useLatest';
import { VOICE_MAX_SEC } from './limits';
import {
  FALLBACK_RECORDING_TYPE,
  recordingTypeFor,
  shownElapsedSec,
  voiceDurationSec,
  voiceFileName,
} from './voiceRules';

export const MICROPHONE_ERROR_TEXT = '无法访问麦克风，请检查系统权限';
export const VOICE_TICK_MS = 250;

export type StopMode = 'cancel' | 'send';

export interface VoiceRecorderOptions {
  convId: string;
  onSendVoice?: (file: File, seconds: number) => void;
  onRecordError?: (text: string) => void;
}

export interface VoiceRecorder {
  recording: boolean;
  elapsedSec: number;
  start: () => void;
  stop: (mode: StopMode) => void;
}

interface Session {
  recorder: MediaRecorder | null;
  stream: MediaStream | null;
  chunks: Blob[];
  mode: StopMode;
  startedAt: number;
  stoppedAt: number;
  timer: number | undefined;
}

function stopTracks(stream: MediaStream | null): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}

export function useVoiceRecorder({ convId, onSendVoice, onRecordError }: VoiceRecorderOptions): VoiceRecorder {
  const [recording, setRecording] = useState(false);
  const [elapsedSec, setElapsedSec] = useState(0);
  const generation = useRef(0);
  const starting = useRef(false);
  const session = useRef<Session | null>(null);
  const convRef = useLatest(convId);
  const sendRef = useLatest(onSendVoice);
  const errorRef = useLatest(onRecordError);

  const stop = useCallback((mode: StopMode) => {
    generation.current += 1;
    starting.current = false;
    setRecording(false);
    const current = session.current;
    if (!current) return;
    current.mode = mode;
    current.stoppedAt = Date.now();
    window.clearInterval(current.timer);
    if (current.recorder && current.recorder.state !== 'inactive') current.recorder.stop();
    else {
      stopTracks(current.stream);
      session.current = null;
    }
  }, []);

  const finish = useCallback(
    (current: Session) => {
      stopTracks(current.stream);
      if (session.current === current) session.current = null;
      const chunks = current.chunks;
      current.chunks = [];
      if (current.mode !== 'send' || chunks.length === 0) return;
      const type = current.recorder?.mimeType || FALLBACK_RECORDING_TYPE;
      const file = new File(chunks, voiceFileName(type, Date.now()), { type });
      // The real recording time: the shown seconds lag up to a second behind it.
      sendRef.current?.(file, voiceDurationSec(current.stoppedAt - current.startedAt));
    },
    [sendRef],
  );

  const start = useCallback(() => {
    if (starting.current || session.current) return;
    starting.current = true;
    const startedGeneration = generation.current;
    const startedConv = convRef.current;
    const stillCurrent = () => generation.current === startedGeneration && convRef.current === startedConv;
    const fail = () => {
      if (!stillCurrent()) return;
      starting.current = false;
      errorRef.current?.(MICROPHONE_ERROR_TEXT);
    };

    let request: Promise<MediaStream>;
    try {
      request = navigator.mediaDevices.getUserMedia({ audio: true });
    } catch {
      fail();
      return;
    }
    request.then(
      (stream) => {
        if (!stillCurrent()) {
          stopTracks(stream);
          return;
        }
        const current: Session = {
          recorder: null,
          stream,
          chunks: [],
          mode: 'cancel',
          startedAt: Date.now(),
          stoppedAt: 0,
          timer: undefined,
        };
        try {
          const mimeType = recordingTypeFor((type) => MediaRecorder.isTypeSupported(type));
          const recorder = new MediaRecorder(stream, mimeType ? { mimeType } : undefined);
          current.recorder = recorder;
          recorder.ondataavailable = (event) => {
            if (event.data.size > 0) current.chunks.push(event.data);
          };
          recorder.onstop = () => finish(current);
          recorder.start();
        } catch {
          stopTracks(stream);
          fail();
          return;
        }
        current.startedAt = Date.now();
        session.current = current;
        starting.current = false;
        setElapsedSec(0);
        setRecording(true);
        current.timer = window.setInterval(() => {
          const shown = shownElapsedSec(Date.now() - current.startedAt);
          setElapsedSec(shown);
          if (shown >= VOICE_MAX_SEC) stop('send');
        }, VOICE_TICK_MS);
      },
      () => fail(),
    );
  }, [convRef, errorRef, finish, stop]);

  useEffect(() => () => stop('cancel'), [convId, stop]);

  return { recording, elapsedSec, start, stop };
}
