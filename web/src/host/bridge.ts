// The page side of the host's IPC bridge. Inside the desktop host a document-start script
// places this object on the window before any page script runs; in a plain browser it is
// absent, which is how the page tells the two apart.

export interface HostBridge {
  /** Calls a host or plugin command; rejects with the host's plain-text error. */
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  /** Registers a function the host can call with pushed messages; returns its id. */
  registerCallback?(callback: (message: unknown) => void): number;
  unregisterCallback?(id: number): void;
  /** The window this document runs in. */
  window?: { label?: unknown };
  /** What the operating-system plugin publishes about the machine. */
  os?: { platform?: unknown };
  /** The credential store's snapshot, handed to the "main" window's documents only. */
  credentials?: unknown;
}

export const HOST_BRIDGE_KEY = '__NUVIK_HOST__';

export function hostBridge(scope: object = globalThis): HostBridge | undefined {
  const candidate = (scope as Record<string, unknown>)[HOST_BRIDGE_KEY];
  if (typeof candidate !== 'object' || candidate === null) return undefined;
  return candidate as HostBridge;
}
