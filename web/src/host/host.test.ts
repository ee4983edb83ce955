import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HOST_BRIDGE_KEY, type HostBridge } from './bridge';
import { Channel, invoke } from './core';
import { readCredentials, writePassword, writeToken } from './credentials';
import { emit, listen } from './event';
import { platform } from './os';
import { createWebviewWindow, getWindowByLabel } from './webviewWindow';
import { getAllWindows, getCurrentWindow } from './window';

// A stand-in for the host's bridge: records calls, answers from a table, and keeps the
// registered callbacks so a test can push messages as the host would.
function installBridge(answer: (cmd: string, args: unknown) => unknown = () => null) {
  const calls: Array<{ cmd: string; args: unknown }> = [];
  const callbacks = new Map<number, (message: unknown) => void>();
  let next = 1;
  const bridge: HostBridge = {
    invoke: vi.fn(async (cmd: string, args?: unknown) => {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
      const value = answer(cmd, args);
      if (value instanceof Error) throw value.message;
      return value;
    }),
    registerCallback: (callback) => {
      callbacks.set(next, callback);
      return next++;
    },
    unregisterCallback: (id) => {
      callbacks.delete(id);
    },
    window: { label: 'share-overlay' },
    os: { platform: 'linux' },
    credentials: { token: 'tok', passwords: { ann: 'pw', bob: '' }, trustCookie: null },
  };
  (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = bridge;
  return { calls, callbacks, bridge };
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY];
});

describe('outside the host', () => {
  it('rejects every command and reads empty credentials and no platform', async () => {
    await expect(invoke('greet', { name: 'x' })).rejects.toThrow('no desktop host');
    await expect(getCurrentWindow().show()).rejects.toThrow('no desktop host');
    expect(() => new Channel()).toThrow('no desktop host');
    expect(platform()).toBeUndefined();
    expect(readCredentials()).toEqual({ token: null, passwords: {}, trustCookie: null });
  });
});

describe('inside the host', () => {
  let host: ReturnType<typeof installBridge>;
  beforeEach(() => {
    host = installBridge((cmd) => {
      if (cmd === 'plugin:window|get_all_windows') return ['main', 'share-overlay'];
      if (cmd === 'plugin:event|listen') return 9;
      if (cmd === 'bad') return new Error('Command bad not found');
      return null;
    });
  });

  it('rejects with the host text as is', async () => {
    await expect(invoke('bad')).rejects.toBe('Command bad not found');
  });

  it('passes a channel as its reference and delivers pushed messages in order', () => {
    const received: unknown[] = [];
    const channel = new Channel<number>((message) => received.push(message));
    void invoke('start_screen_capture', { sourceId: 'display:0', onFrame: channel });
    expect(host.calls[0]?.args).toEqual({ sourceId: 'display:0', onFrame: `__CHANNEL__:${channel.id}` });
    const push = host.callbacks.get(channel.id);
    [1, 2, 3].forEach((n) => push?.(n));
    expect(received).toEqual([1, 2, 3]);
    channel.close();
    expect(host.callbacks.has(channel.id)).toBe(false);
  });

  it('addresses window commands to the window of this document by label', async () => {
    const window = getCurrentWindow();
    await window.setSize(1000, 700);
    await window.setResizable(false);
    await window.center();
    expect(host.calls).toEqual([
      { cmd: 'plugin:window|set_size', args: { label: 'share-overlay', width: 1000, height: 700 } },
      { cmd: 'plugin:window|set_resizable', args: { label: 'share-overlay', value: false } },
      { cmd: 'plugin:window|center', args: { label: 'share-overlay' } },
    ]);
    expect((await getAllWindows()).map((w) => w.label)).toEqual(['main', 'share-overlay']);
    expect((await getWindowByLabel('main'))?.label).toBe('main');
    expect(await getWindowByLabel('gone')).toBeNull();
  });

  it('creates a page window with its label among the options', async () => {
    const created = await createWebviewWindow('share-overlay', { url: 'index.html?overlay=share', alwaysOnTop: true });
    expect(created.label).toBe('share-overlay');
    expect(host.calls[0]).toEqual({
      cmd: 'plugin:webview|create_webview_window',
      args: { options: { url: 'index.html?overlay=share', alwaysOnTop: true, label: 'share-overlay' } },
    });
  });

  it('listens with a callback, receives events and unlistens', async () => {
    const payloads: unknown[] = [];
    const stop = await listen('share:stop', (event) => payloads.push(event.payload));
    const listenCall = host.calls.find((c) => c.cmd === 'plugin:event|listen');
    const handler = (listenCall?.args as { handler: number }).handler;
    host.callbacks.get(handler)?.({ event: 'share:stop', id: 9, payload: null });
    expect(payloads).toEqual([null]);
    stop();
    expect(host.callbacks.has(handler)).toBe(false);
    expect(host.calls.at(-1)).toEqual({ cmd: 'plugin:event|unlisten', args: { event: 'share:stop', eventId: 9 } });
    await emit('share:stop');
    expect(host.calls.at(-1)).toEqual({ cmd: 'plugin:event|emit', args: { event: 'share:stop', payload: null } });
  });

  it('reads the platform and the credential snapshot synchronously; writes update it at once', async () => {
    expect(platform()).toBe('linux');
    expect(readCredentials()).toEqual({ token: 'tok', passwords: { ann: 'pw' }, trustCookie: null });
    await writeToken(null);
    await writePassword('cy', 'secret');
    await writePassword('ann', null);
    expect(readCredentials()).toEqual({ token: null, passwords: { cy: 'secret' }, trustCookie: null });
    expect(host.calls.map((c) => c.cmd)).toEqual([
      'plugin:credentials|set_token',
      'plugin:credentials|set_password',
      'plugin:credentials|set_password',
    ]);
  });
});
