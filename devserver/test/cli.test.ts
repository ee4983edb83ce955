import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { parseCliArgs } from '../src/cli-args.js';

const MAIN = fileURLToPath(new URL('../dist/main.js', import.meta.url));

interface Run {
  child: ChildProcessWithoutNullStreams;
  stdout: () => string;
  stderr: () => string;
  exit: Promise<{ code: number | null; signal: NodeJS.Signals | null }>;
}

const running: Run[] = [];

function run(args: string[]): Run {
  const child = spawn(process.execPath, [MAIN, ...args]);
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk: Buffer) => (stdout += chunk.toString()));
  child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const exit = new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((resolve) =>
    child.on('exit', (code, signal) => resolve({ code, signal })),
  );
  const started = { child, stdout: () => stdout, stderr: () => stderr, exit };
  running.push(started);
  return started;
}

async function firstLine(started: Run): Promise<string> {
  while (!started.stdout().includes('\n')) {
    if (started.child.exitCode !== null) throw new Error(`exited early: ${started.stderr()}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return started.stdout().split('\n')[0] ?? '';
}

afterEach(() => {
  for (const started of running.splice(0)) if (started.child.exitCode === null) started.child.kill('SIGKILL');
});

describe('devserver command line', () => {
  it.each(['SIGTERM', 'SIGINT'] as const)('prints one JSON line with both addresses and exits cleanly on %s', async (signal) => {
    const started = run(['--account-port', '0', '--messaging-port', '0', '--test-mode', '--seed', 'empty']);
    const urls = JSON.parse(await firstLine(started));
    expect(Object.keys(urls)).toEqual(['accountUrl', 'messagingUrl']);
    expect(urls.accountUrl).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect(urls.messagingUrl).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect((await fetch(`${urls.accountUrl}/api/auth/get-session`)).status).toBe(200);
    expect((await fetch(`${urls.messagingUrl}/__test/log`)).status).toBe(200);

    started.child.kill(signal);
    expect(await started.exit).toEqual({ code: 0, signal: null });
    expect(started.stdout()).toBe(`${JSON.stringify(urls)}\n`);
  });

  it('fails with the usage on stderr and nothing on stdout for a bad argument', async () => {
    const started = run(['--seed', 'lots']);
    expect((await started.exit).code).toBe(2);
    expect(started.stdout()).toBe('');
    expect(started.stderr()).toContain('usage:');
  });

  it('fails when a port is taken', async () => {
    const first = run(['--account-port', '0', '--messaging-port', '0']);
    const { accountUrl } = JSON.parse(await firstLine(first));
    const port = new URL(accountUrl).port;
    const second = run(['--account-port', port, '--messaging-port', '0']);
    expect((await second.exit).code).toBe(1);
    expect(second.stdout()).toBe('');
    expect(second.stderr()).toContain('EADDRINUSE');
  });
});

describe('parseCliArgs', () => {
  it('reads every option', () => {
    expect(parseCliArgs(['--account-port', '4010', '--messaging-port', '0', '--test-mode', '--seed', 'empty'])).toEqual({
      accountPort: 4010,
      messagingPort: 0,
      testMode: true,
      seed: 'empty',
    });
    expect(parseCliArgs([])).toEqual({});
  });

  it('reads a relay with several addresses, with and without its lifetime', () => {
    const relay = ['--turn-url', 'turn:127.0.0.1:3478?transport=udp', '--turn-secret', 's3cret', '--turn-url', 'turns:relay.test:5349'];
    expect(parseCliArgs(relay)).toEqual({ turn: { urls: ['turn:127.0.0.1:3478?transport=udp', 'turns:relay.test:5349'], secret: 's3cret' } });
    expect(parseCliArgs([...relay, '--turn-ttl', '600'])).toEqual({
      turn: { urls: ['turn:127.0.0.1:3478?transport=udp', 'turns:relay.test:5349'], secret: 's3cret', ttlSec: 600 },
    });
  });

  it.each([
    [['--account-port']],
    [['--account-port', '65536']],
    [['--account-port', '-1']],
    [['--messaging-port', '3.5']],
    [['--messaging-port', '']],
    [['--seed']],
    [['--seed', 'full']],
    [['--verbose']],
    [['--turn-url', 'turn:127.0.0.1:3478']],
    [['--turn-secret', 's3cret']],
    [['--turn-url', 'http://127.0.0.1:3478', '--turn-secret', 's3cret']],
    [['--turn-url', 'turn:127.0.0.1:3478', '--turn-secret', '']],
    [['--turn-url', 'turn:127.0.0.1:3478', '--turn-secret', 's3cret', '--turn-ttl', '0']],
    [['--turn-url', 'turn:127.0.0.1:3478', '--turn-secret', 's3cret', '--turn-ttl', '1.5']],
    [['--turn-ttl', '600']],
  ])('refuses %j', (args) => {
    expect(() => parseCliArgs(args)).toThrow();
  });
});
