import { createConnection, type Socket } from 'node:net';

// The accessibility tree a toolkit publishes over AT-SPI, read as a screen reader reads it, over
// one D-Bus connection of the check's own. A walk of a file dialog makes over a hundred calls; a
// program started per call (busctl) costs tens of milliseconds each on a busy two-core machine,
// seconds per walk, where a call on an open connection costs a round trip.

const ACCESSIBLE = 'org.a11y.atspi.Accessible';
const REGISTRY = { bus: 'org.a11y.atspi.Registry', path: '/org/a11y/atspi/accessible/root' };
// A child the toolkit lists but does not publish.
const NO_NODE = '/org/a11y/atspi/null';

export interface AccessibleNode {
  bus: string;
  path: string;
}

type Value = number | string | Value[];

// The types the bus's and the toolkit's replies carry here, with their alignment.
const ALIGNMENT: Record<string, number> = { y: 1, g: 1, v: 1, u: 4, s: 4, o: 4, a: 4, '(': 8 };

/** The index just past the one complete type that starts at `at` in `signature`. */
function typeEnd(signature: string, at: number): number {
  const code = signature[at];
  if (code === 'a') return typeEnd(signature, at + 1);
  if (code === '(') {
    let next = at + 1;
    while (signature[next] !== ')') next = typeEnd(signature, next);
    return next + 1;
  }
  return at + 1;
}

function splitTypes(signature: string): string[] {
  const types: string[] = [];
  for (let at = 0; at < signature.length; ) {
    const end = typeEnd(signature, at);
    types.push(signature.slice(at, end));
    at = end;
  }
  return types;
}

class Writer {
  private readonly bytes: number[] = [];

  get length(): number {
    return this.bytes.length;
  }

  align(to: number): void {
    while (this.bytes.length % to !== 0) this.bytes.push(0);
  }

  byte(value: number): void {
    this.bytes.push(value);
  }

  uint32(value: number): void {
    this.align(4);
    this.bytes.push(value & 0xff, (value >>> 8) & 0xff, (value >>> 16) & 0xff, value >>> 24);
  }

  setUint32(at: number, value: number): void {
    this.bytes.splice(at, 4, value & 0xff, (value >>> 8) & 0xff, (value >>> 16) & 0xff, value >>> 24);
  }

  int32(value: number): void {
    this.uint32(value >>> 0);
  }

  string(value: string): void {
    const text = Buffer.from(value, 'utf8');
    this.uint32(text.length);
    this.bytes.push(...text, 0);
  }

  signature(value: string): void {
    this.bytes.push(value.length, ...Buffer.from(value, 'ascii'), 0);
  }

  toBuffer(): Buffer {
    return Buffer.from(this.bytes);
  }
}

class Reader {
  constructor(
    private readonly data: Buffer,
    private at: number,
    private readonly little: boolean,
  ) {}

  private align(to: number): void {
    this.at += (to - (this.at % to)) % to;
  }

  private uint32(): number {
    this.align(4);
    const value = this.little ? this.data.readUInt32LE(this.at) : this.data.readUInt32BE(this.at);
    this.at += 4;
    return value;
  }

  read(type: string): Value {
    switch (type[0]) {
      case 'y':
        return this.data[this.at++] as number;
      case 'u':
        return this.uint32();
      case 's':
      case 'o': {
        const length = this.uint32();
        const value = this.data.toString('utf8', this.at, this.at + length);
        this.at += length + 1;
        return value;
      }
      case 'g': {
        const length = this.data[this.at++] as number;
        const value = this.data.toString('ascii', this.at, this.at + length);
        this.at += length + 1;
        return value;
      }
      case 'v':
        return this.read(this.read('g') as string);
      case 'a': {
        const length = this.uint32();
        const element = type.slice(1);
        this.align(ALIGNMENT[element[0] as string] ?? 1);
        const end = this.at + length;
        const values: Value[] = [];
        while (this.at < end) values.push(this.read(element));
        return values;
      }
      case '(':
        this.align(8);
        return splitTypes(type.slice(1, -1)).map((field) => this.read(field));
      default:
        throw new Error(`D-Bus type ${type} is not read here`);
    }
  }
}

/** The socket of a bus address ("unix:path=…" or "unix:abstract=…", the first one that is either). */
function socketPath(address: string): string {
  for (const entry of address.split(';')) {
    const [transport, rest = ''] = entry.split(/:(.*)/s);
    if (transport !== 'unix') continue;
    const keys = Object.fromEntries(rest.split(',').map((pair) => pair.split(/=(.*)/s).map(decodeURIComponent)));
    if (keys.path) return keys.path;
    if (keys.abstract) return `\0${keys.abstract}`;
  }
  throw new Error(`no unix socket in the bus address ${address}`);
}

export class BusConnection {
  private serial = 1;
  private received = Buffer.alloc(0);
  private readonly pending = new Map<number, { done: (body: Value[]) => void; fail: (error: Error) => void }>();

  private constructor(private readonly socket: Socket) {
    socket.on('data', (chunk: Buffer) => this.receive(chunk));
    // A failed socket closes next, which fails what waits.
    socket.on('error', () => socket.destroy());
    socket.on('close', () => {
      const gone = [...this.pending.values()];
      this.pending.clear();
      gone.forEach(({ fail }) => fail(new Error('the bus connection closed')));
    });
  }

  /** Connects to the bus at `address`, authenticated as this process's user. */
  static async open(address: string): Promise<BusConnection> {
    const socket = createConnection(socketPath(address));
    await new Promise<void>((done, fail) => {
      socket.once('connect', done);
      socket.once('error', fail);
    });
    const uid = Buffer.from(String(process.getuid?.() ?? 0), 'ascii').toString('hex');
    const reply = await new Promise<string>((done, fail) => {
      let text = '';
      const read = (chunk: Buffer) => {
        text += chunk.toString('ascii');
        if (!text.includes('\r\n')) return;
        socket.off('data', read);
        done(text);
      };
      socket.on('data', read);
      socket.once('error', fail);
      socket.write(`\0AUTH EXTERNAL ${uid}\r\n`);
    });
    if (!reply.startsWith('OK ')) {
      socket.destroy();
      throw new Error(`the bus refused the connection: ${reply.trim()}`);
    }
    socket.write('BEGIN\r\n');
    const connection = new BusConnection(socket);
    await connection.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'Hello');
    return connection;
  }

  /** Calls a method whose arguments are strings and 32-bit integers; answers its reply's values. */
  call(destination: string, path: string, iface: string, member: string, ...args: Array<string | number>): Promise<Value[]> {
    const serial = this.serial++;
    const body = new Writer();
    for (const arg of args) {
      if (typeof arg === 'number') body.int32(arg);
      else body.string(arg);
    }
    const signature = args.map((arg) => (typeof arg === 'number' ? 'i' : 's')).join('');
    const fields: Array<[number, string, string]> = [
      [1, 'o', path],
      [2, 's', iface],
      [3, 's', member],
      [6, 's', destination],
    ];
    if (args.length > 0) fields.push([8, 'g', signature]);
    // Little-endian, a method call, no flags, protocol version 1.
    const header = new Writer();
    header.byte('l'.charCodeAt(0));
    header.byte(1);
    header.byte(0);
    header.byte(1);
    header.uint32(body.length);
    header.uint32(serial);
    header.uint32(0);
    const start = header.length;
    for (const [code, type, value] of fields) {
      header.align(8);
      header.byte(code);
      header.signature(type);
      if (type === 'g') header.signature(value);
      else header.string(value);
    }
    header.setUint32(12, header.length - start);
    header.align(8);
    return new Promise((done, fail) => {
      this.pending.set(serial, { done, fail });
      this.socket.write(Buffer.concat([header.toBuffer(), body.toBuffer()]));
    });
  }

  close(): void {
    this.socket.destroy();
  }

  private receive(chunk: Buffer): void {
    this.received = Buffer.concat([this.received, chunk]);
    while (this.received.length >= 16) {
      const little = this.received[0] === 'l'.charCodeAt(0);
      const word = (at: number) => (little ? this.received.readUInt32LE(at) : this.received.readUInt32BE(at));
      const bodyLength = word(4);
      const fieldsLength = word(12);
      const bodyStart = 16 + fieldsLength + ((8 - (fieldsLength % 8)) % 8);
      if (this.received.length < bodyStart + bodyLength) return;
      const message = this.received.subarray(0, bodyStart + bodyLength);
      this.received = this.received.subarray(bodyStart + bodyLength);
      const fields = new Map(
        (new Reader(message, 12, little).read('a(yv)') as Value[][]).map(([code, value]) => [code as number, value]),
      );
      const type = message[1];
      const replyTo = fields.get(5) as number | undefined;
      const waiting = replyTo === undefined ? undefined : this.pending.get(replyTo);
      // Signals, and replies to calls of nobody here.
      if (waiting === undefined || replyTo === undefined || (type !== 2 && type !== 3)) continue;
      this.pending.delete(replyTo);
      const body = new Reader(message, bodyStart, little);
      const values = splitTypes((fields.get(8) as string | undefined) ?? '').map((field) => body.read(field));
      if (type === 2) waiting.done(values);
      else waiting.fail(new Error(`${String(fields.get(4))}: ${String(values[0] ?? '')}`));
    }
  }
}

export async function childrenOf(bus: BusConnection, node: AccessibleNode): Promise<AccessibleNode[]> {
  const [children = []] = (await bus.call(node.bus, node.path, ACCESSIBLE, 'GetChildren')) as [[string, string][]];
  return children.filter(([, path]) => path !== NO_NODE).map(([owner, path]) => ({ bus: owner, path }));
}

export async function nameOf(bus: BusConnection, node: AccessibleNode): Promise<string> {
  const [name] = await bus.call(node.bus, node.path, 'org.freedesktop.DBus.Properties', 'Get', ACCESSIBLE, 'Name');
  return String(name);
}

/** The applications on the accessibility bus that process `pid` runs; those that left meanwhile are passed over. */
export async function applicationsOf(bus: BusConnection, pid: number): Promise<AccessibleNode[]> {
  const applications: AccessibleNode[] = [];
  for (const application of await childrenOf(bus, REGISTRY)) {
    const owner = await bus
      .call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetConnectionUnixProcessID', application.bus)
      .catch(() => [null]);
    if (owner[0] === pid) applications.push(application);
  }
  return applications;
}
