import type { FrameMessage } from './types';

// Reading the host's frame messages.

const STANDARD_BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/** The bytes of a standard base64 text (padded, no whitespace), or null when it is not one. */
export function decodeFrameData(text: string): Uint8Array | null {
  if (!STANDARD_BASE64.test(text)) return null;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

export interface ChunkInit {
  type: 'key' | 'delta';
  /** Microseconds, as the host counts them from the start of its encode thread. */
  timestamp: number;
  data: Uint8Array;
}

function isFrameMessage(message: unknown): message is FrameMessage {
  if (typeof message !== 'object' || message === null) return false;
  const { k, t, d } = message as Record<string, unknown>;
  return typeof k === 'boolean' && typeof t === 'number' && typeof d === 'string';
}

/**
 * Whether a channel message is the host's last, `{"end":true}`: the shared screen or window is
 * gone (the window closed, the desktop ended the cast), so the share ends.
 */
export function isEndMessage(message: unknown): boolean {
  return typeof message === 'object' && message !== null && (message as Record<string, unknown>).end === true;
}

/** Whether a frame message carries the picture of the one before again (a refresh of a still source). */
export function isStillPicture(message: unknown): boolean {
  return isFrameMessage(message) && message.s === true;
}

/**
 * What one channel message gives the decoder: null for anything that is not a frame message,
 * a timestamp that is not a non-negative finite number, or a payload that is not base64 or is empty.
 */
export function chunkInitOf(message: unknown): ChunkInit | null {
  if (!isFrameMessage(message)) return null;
  if (!Number.isFinite(message.t) || message.t < 0) return null;
  const data = decodeFrameData(message.d);
  if (!data || data.length === 0) return null;
  return { type: message.k ? 'key' : 'delta', timestamp: Math.round(message.t), data };
}
