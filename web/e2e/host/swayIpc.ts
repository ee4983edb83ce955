import { createConnection, type Socket } from 'node:net';
import { endianness } from 'node:os';

// sway's IPC over one connection of the check's own. swaymsg, a program per call, gives up on
// a reply that takes sway more than three seconds, as applying an output's configuration did on
// two busy cores while two desktops and their programs started beside it.

const MAGIC = Buffer.from('i3-ipc');
const HEADER = MAGIC.length + 8;
const RUN_COMMAND = 0;
const QUERIES: Record<string, number> = { get_workspaces: 1, get_outputs: 3, get_tree: 4 };
const LITTLE = endianness() === 'LE';

export class SwayIpc {
  private buffered = Buffer.alloc(0);
  private readonly waiting: { done: (reply: unknown) => void; fail: (error: Error) => void }[] = [];

  private constructor(private readonly socket: Socket) {
    socket.on('data', (chunk) => this.take(chunk));
    socket.on('error', (error) => this.failAll(error));
    socket.on('close', () => this.failAll(new Error('sway closed its IPC connection')));
  }

  static open(path: string): Promise<SwayIpc> {
    return new Promise((done, fail) => {
      const socket = createConnection(path);
      socket.once('error', fail);
      socket.once('connect', () => {
        socket.off('error', fail);
        done(new SwayIpc(socket));
      });
    });
  }

  /**
   * Runs a command, its words joined as swaymsg joins them, or with `-t NAME` asks one of the
   * queries; resolves with sway's reply.
   */
  request(...args: string[]): Promise<unknown> {
    const query = args[0] === '-t';
    const type = query ? QUERIES[args[1] ?? ''] : RUN_COMMAND;
    if (type === undefined) return Promise.reject(new Error(`no sway query ${args[1]}`));
    const body = Buffer.from(query ? '' : args.join(' '), 'utf8');
    const header = Buffer.alloc(HEADER);
    MAGIC.copy(header);
    // In the machine's own byte order, as sway reads it.
    if (LITTLE) {
      header.writeUInt32LE(body.length, MAGIC.length);
      header.writeUInt32LE(type, MAGIC.length + 4);
    } else {
      header.writeUInt32BE(body.length, MAGIC.length);
      header.writeUInt32BE(type, MAGIC.length + 4);
    }
    return new Promise((done, fail) => {
      this.waiting.push({ done, fail });
      this.socket.write(Buffer.concat([header, body]));
    });
  }

  close(): void {
    this.socket.destroy();
  }

  // Replies come in the order of the requests.
  private take(chunk: Buffer): void {
    this.buffered = Buffer.concat([this.buffered, chunk]);
    while (this.buffered.length >= HEADER) {
      const length = LITTLE ? this.buffered.readUInt32LE(MAGIC.length) : this.buffered.readUInt32BE(MAGIC.length);
      if (this.buffered.length < HEADER + length) return;
      const reply = this.buffered.subarray(HEADER, HEADER + length).toString('utf8');
      this.buffered = this.buffered.subarray(HEADER + length);
      this.waiting.shift()?.done(JSON.parse(reply));
    }
  }

  private failAll(error: Error): void {
    for (const waiting of this.waiting.splice(0)) waiting.fail(error);
  }
}
