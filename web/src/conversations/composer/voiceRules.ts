// How a finished recording becomes a file and a duration.

import { VOICE_MAX_SEC } from './limits';

export const PREFERRED_RECORDING_TYPE = 'audio/webm;codecs=opus';
export const FALLBACK_RECORDING_TYPE = 'audio/webm';

/** The preferred type when the platform records it; otherwise the recorder chooses. */
export function recordingTypeFor(isTypeSupported: (type: string) => boolean): string | undefined {
  return isTypeSupported(PREFERRED_RECORDING_TYPE) ? PREFERRED_RECORDING_TYPE : undefined;
}

/** Whole seconds of the real recording time, at least 1 and at most the voice limit. */
export function voiceDurationSec(elapsedMs: number): number {
  const seconds = Math.round(Math.max(elapsedMs, 0) / 1000);
  return Math.min(Math.max(seconds, 1), VOICE_MAX_SEC);
}

/** The elapsed time shown while recording: whole seconds, rounded down. */
export function shownElapsedSec(elapsedMs: number): number {
  return Math.floor(Math.max(elapsedMs, 0) / 1000);
}

export function voiceExtension(type: string): string {
  if (type.includes('webm')) return 'webm';
  if (type.includes('mp4')) return 'm4a';
  return 'audio';
}

export function voiceFileName(type: string, nowMs: number): string {
  return `语音消息-${nowMs}.${voiceExtension(type)}`;
}
