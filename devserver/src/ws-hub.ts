// The messaging server's live-event socket at /ws?token=. Sockets are kept per user so
// events and closes can be addressed to everyone signed in as that user.
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { DevState } from './state.js';

export const SESSION_EXPIRED_CLOSE_CODE = 4001;

export class WsHub {
  private readonly server = new WebSocketServer({ noServer: true });
  private readonly socketsByUser = new Map<string, Set<WebSocket>>();
  private readonly presenceListeners: ((userId: string, online: boolean) => void)[] = [];
  private frameOf: (userId: string, event: unknown) => string = (_userId, event) => JSON.stringify(event);

  constructor(private readonly state: DevState) {}

  /** Takes over an HTTP upgrade whose path is /ws. */
  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer, token: string | null): void {
    this.server.handleUpgrade(req, socket, head, (ws) => {
      const found = token === null ? undefined : this.state.sessionFor(token);
      // A refused token still gets a socket, so the client learns why from the close code
      // instead of retrying a failed handshake for ever.
      if (found === undefined) {
        ws.close(SESSION_EXPIRED_CLOSE_CODE, 'session expired');
        return;
      }
      this.register(found.user.id, ws);
    });
  }

  private register(userId: string, ws: WebSocket): void {
    let sockets = this.socketsByUser.get(userId);
    const cameOnline = sockets === undefined;
    if (sockets === undefined) {
      sockets = new Set();
      this.socketsByUser.set(userId, sockets);
    }
    sockets.add(ws);
    if (cameOnline) this.tellPresence(userId, true);
    ws.on('message', (data, isBinary) => {
      if (!isBinary && isPing(data.toString())) send(ws, { type: 'pong' });
    });
    ws.on('close', () => {
      sockets.delete(ws);
      if (sockets.size === 0 && this.socketsByUser.get(userId) === sockets) {
        this.socketsByUser.delete(userId);
        this.tellPresence(userId, false);
      }
    });
  }

  /** Called when a user's first socket opens and when the last one closes. */
  onPresenceChange(listener: (userId: string, online: boolean) => void): void {
    this.presenceListeners.push(listener);
  }

  private tellPresence(userId: string, online: boolean): void {
    for (const listener of this.presenceListeners) listener(userId, online);
  }

  /** Sends one event (any JSON value) to every open socket of the user; returns how many got it. */
  push(userId: string, event: unknown): number {
    const open = this.openSockets(userId);
    // A user without a socket gets nothing, so a corruption waits for one that is listening.
    if (open.length === 0) return 0;
    const frame = this.frameOf(userId, event);
    for (const ws of open) ws.send(frame);
    return open.length;
  }

  /** Replaces how an event becomes the frame text a user's sockets get (the test controls corrupt it there). */
  makeFramesWith(frameOf: (userId: string, event: unknown) => string): void {
    this.frameOf = frameOf;
  }

  /**
   * Resolves once every open socket of these users holds at most `maxBytes` unsent: a sender
   * of many events waits for the client to take them instead of queueing them all in memory.
   */
  async drain(userIds: Iterable<string>, maxBytes: number): Promise<void> {
    const waits: Promise<void>[] = [];
    for (const userId of new Set(userIds)) {
      for (const ws of this.openSockets(userId)) {
        if (ws.bufferedAmount <= maxBytes) continue;
        // A ping goes out after everything queued before it; its callback comes once it is
        // written, or with an error once the connection is gone.
        waits.push(new Promise((resolve) => ws.ping(undefined, undefined, () => resolve())));
      }
    }
    await Promise.all(waits);
  }

  /** Closes every socket of the user; returns how many were closed. */
  closeUser(userId: string, code: number, reason: string): number {
    const open = this.openSockets(userId);
    for (const ws of open) ws.close(code, reason);
    return open.length;
  }

  closeAll(code: number, reason: string): void {
    for (const ws of this.server.clients) ws.close(code, reason);
  }

  /** Drops every connection at once, for shutting the server down. */
  terminateAll(): void {
    for (const ws of this.server.clients) ws.terminate();
  }

  private openSockets(userId: string): WebSocket[] {
    return [...(this.socketsByUser.get(userId) ?? [])].filter((ws) => ws.readyState === ws.OPEN);
  }
}

function isPing(text: string): boolean {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && (value as { type?: unknown }).type === 'ping';
  } catch {
    return false;
  }
}

function send(ws: WebSocket, event: unknown): void {
  ws.send(JSON.stringify(event));
}
