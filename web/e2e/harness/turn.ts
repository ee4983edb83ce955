import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createSocket } from 'node:dgram';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

// A TURN relay (coturn's turnserver) on loopback for the relay checks: UDP only, no TLS, with
// TURN REST credentials checked against a shared secret, its own config and log in a temp folder.

export const TURNSERVER_PATH = process.env.NUVIK_TURNSERVER ?? '/usr/bin/turnserver';
const HOST = '127.0.0.1';
const RELAY_PORTS = 64;

export interface TurnRelayHandle {
  /** The address the page's ICE configuration takes. */
  url: string;
  secret: string;
  /** The relay's log so far. */
  log(): Promise<string>;
  stop(): Promise<void>;
}

/** A UDP port that nothing on loopback holds right now. */
export async function freeUdpPort(): Promise<number> {
  const socket = createSocket('udp4');
  await new Promise<void>((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(0, HOST, () => resolve());
  });
  const { port } = socket.address();
  await new Promise<void>((resolve) => socket.close(() => resolve()));
  return port;
}

function udpPortFree(port: number): Promise<boolean> {
  const socket = createSocket('udp4');
  return new Promise((resolve) => {
    socket.once('error', () => resolve(false));
    socket.bind(port, HOST, () => socket.close(() => resolve(true)));
  });
}

/** The start of a run of relay ports all free now, outside the kernel's ephemeral range. */
async function freeRelayRange(): Promise<number> {
  for (;;) {
    const start = 20_000 + Math.floor(Math.random() * 10_000);
    const ports = Array.from({ length: RELAY_PORTS }, (_, index) => start + index);
    if ((await Promise.all(ports.map(udpPortFree))).every(Boolean)) return start;
  }
}

function config(folder: string, port: number, minPort: number, secret: string): string {
  return [
    `listening-ip=${HOST}`,
    `relay-ip=${HOST}`,
    `listening-port=${port}`,
    `min-port=${minPort}`,
    `max-port=${minPort + RELAY_PORTS - 1}`,
    'use-auth-secret',
    `static-auth-secret=${secret}`,
    'realm=nuvik.test',
    'fingerprint',
    'no-tcp',
    'no-tls',
    'no-dtls',
    'no-tcp-relay',
    'no-cli',
    'no-multicast-peers',
    'allow-loopback-peers',
    'verbose',
    'simple-log',
    'no-stdout-log',
    `log-file=${path.join(folder, 'turn.log')}`,
    `pidfile=${path.join(folder, 'turnserver.pid')}`,
    `userdb=${path.join(folder, 'turndb')}`,
    '',
  ].join('\n');
}

/** Starts a relay and waits until its UDP listener is open. */
export async function startTurnRelay(secret = randomBytes(12).toString('hex')): Promise<TurnRelayHandle> {
  const folder = await mkdtemp(path.join(tmpdir(), 'nuvik-turn-'));
  const port = await freeUdpPort();
  const configFile = path.join(folder, 'turnserver.conf');
  await writeFile(configFile, config(folder, port, await freeRelayRange(), secret));
  const logFile = path.join(folder, 'turn.log');
  const log = () => readFile(logFile, 'utf8').catch(() => '');
  const child = spawn(TURNSERVER_PATH, ['-c', configFile], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  try {
    await listening(child, log, port, () => stderr);
  } catch (error) {
    await stopChild(child);
    throw error;
  }
  return {
    url: `turn:${HOST}:${port}?transport=udp`,
    secret,
    log,
    stop: async () => {
      await stopChild(child);
      await rm(folder, { recursive: true, force: true });
    },
  };
}

// The relay writes its listener line once the socket is bound; the log file is read as it
// grows, since turnserver says nothing on stdout when told not to.
function listening(child: ChildProcess, log: () => Promise<string>, port: number, stderr: () => string): Promise<void> {
  const opened = new RegExp(`UDP listener opened on\\s*:\\s*${HOST.replace(/\./g, '\\.')}:${port}\\b`);
  return new Promise((resolve, reject) => {
    let done = false;
    const finish = (error?: Error) => {
      if (done) return;
      done = true;
      clearInterval(poll);
      clearTimeout(timer);
      if (error) reject(error);
      else resolve();
    };
    const poll = setInterval(() => {
      void log().then((text) => {
        if (opened.test(text)) finish();
      });
    }, 50);
    const timer = setTimeout(() => void log().then((text) => finish(new Error(`turnserver did not open its listener within 10 s:\n${text}${stderr()}`))), 10_000);
    child.once('exit', (code) => void log().then((text) => finish(new Error(`turnserver exited with ${code}:\n${text}${stderr()}`))));
  });
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}
