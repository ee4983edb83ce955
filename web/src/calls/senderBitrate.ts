// Keeps a sender's encodings at a maximum bitrate, now and again after every reconnection
// (a renegotiated transport can come back with the encoder's own default).

export interface EncodingLike {
  maxBitrate?: number;
}

export interface SenderParameters {
  encodings: EncodingLike[];
}

/** The parameters with every encoding capped, or null when they already are. */
export function cappedParameters<P extends SenderParameters>(params: P, bitsPerSecond: number): P | null {
  const encodings = params.encodings && params.encodings.length > 0 ? params.encodings : [{}];
  let changed = encodings !== params.encodings;
  const next = encodings.map((encoding) => {
    if (encoding.maxBitrate === bitsPerSecond) return encoding;
    changed = true;
    return { ...encoding, maxBitrate: bitsPerSecond };
  });
  return changed ? { ...params, encodings: next } : null;
}

export interface BitrateSender {
  getParameters(): SenderParameters;
  setParameters(params: SenderParameters): Promise<void>;
}

export interface ConnectionStateSource extends Pick<EventTarget, 'addEventListener' | 'removeEventListener'> {
  readonly connectionState: string;
}

/** Caps the sender at once and on each "connected"; the returned function stops watching. */
export function capSenderBitrate(sender: BitrateSender, pc: ConnectionStateSource, bitsPerSecond: number): () => void {
  const apply = () => {
    try {
      const next = cappedParameters(sender.getParameters(), bitsPerSecond);
      if (next) sender.setParameters(next).catch(() => {});
    } catch {
      // A sender of a closed connection refuses; there is nothing left to cap.
    }
  };
  const onStateChange = () => {
    if (pc.connectionState === 'connected') apply();
  };
  apply();
  pc.addEventListener('connectionstatechange', onStateChange);
  return () => pc.removeEventListener('connectionstatechange', onStateChange);
}
