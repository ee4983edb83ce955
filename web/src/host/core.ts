import { hostBridge, type HostBridge } from './bridge';

// Commands and channels over the host bridge.

export class HostUnavailableError extends Error {
  constructor() {
    super('no desktop host');
    this.name = 'HostUnavailableError';
  }
}

function requireBridge(): HostBridge {
  const bridge = hostBridge();
  if (!bridge) throw new HostUnavailableError();
  return bridge;
}

/**
 * Calls a host command ("greet") or a plugin command ("plugin:window|show"). Resolves with
 * the host's value, its bytes (an avatar, a response body) as Uint8Array, and rejects with
 * its plain-text error; a Uint8Array or ArrayBuffer is sent as a raw byte body.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> | Uint8Array | ArrayBuffer = {}): Promise<T> {
  try {
    return requireBridge().invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export const CHANNEL_PREFIX = '__CHANNEL__:';

/**
 * A stream of messages from the host for one command call: pass it as an argument and
 * the host's `send` reaches `onmessage` in order. It serialises as "__CHANNEL__:" + id.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void = () => undefined;

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    const bridge = requireBridge();
    if (!bridge.registerCallback) throw new HostUnavailableError();
    this.id = bridge.registerCallback((message) => this.onmessage(message as T));
  }

  /** Stops delivering messages to this object. */
  close(): void {
    hostBridge()?.unregisterCallback?.(this.id);
  }

  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}

/** The label of the window this document runs in, or undefined outside the host. */
export function currentWindowLabel(): string | undefined {
  const label = hostBridge()?.window?.label;
  return typeof label === 'string' ? label : undefined;
}
