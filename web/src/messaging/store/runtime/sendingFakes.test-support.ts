// A signed-in controller for the sending tests: a server that stores uploads and answers sends
// with its own copy, local previews that can be counted, and images that "decode" on demand.

import { afterEach, beforeEach, vi } from 'vitest';
import type { Message, SendMessageBody } from '../../api';
import { conv, msg, user } from '../fixtures.test-support';
import { messagesOf } from '../state';
import { installFakeServer, startController, type Sent } from './fakes.test-support';

export const SEND = 'POST /api/conversations/c1/messages';
export const UPLOAD = 'POST /api/uploads';

export const flush = () => vi.advanceTimersByTimeAsync(0);

/** Natural sizes of the images the fake decoder "decodes", by preview address; others fail. */
export const decodable = new Map<string, { width: number; height: number }>();

class FakeImage {
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  naturalWidth = 0;
  naturalHeight = 0;

  set src(url: string) {
    const size = decodable.get(url);
    void Promise.resolve().then(() => {
      if (!size) return this.onerror?.();
      this.naturalWidth = size.width;
      this.naturalHeight = size.height;
      this.onload?.();
    });
  }
}

const realUrl = { create: URL.createObjectURL, revoke: URL.revokeObjectURL };

function installPreviews() {
  let made = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => `blob:${(blob as File).name ?? 'blob'}#${(made += 1)}`);
  URL.revokeObjectURL = vi.fn();
  vi.stubGlobal('Image', FakeImage);
  decodable.clear();
}

function removePreviews() {
  URL.createObjectURL = realUrl.create;
  URL.revokeObjectURL = realUrl.revoke;
}

/** Fake timers with the clock at `SEND_CLOCK`, countable previews and the fake image decoder for each test. */
export function useSendingFakes() {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(SEND_CLOCK));
    installPreviews();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    removePreviews();
  });
}

export const SEND_CLOCK = '2024-03-01T08:00:00.000Z';

export function revoked(): string[] {
  return vi.mocked(URL.revokeObjectURL).mock.calls.map(([url]) => url);
}

/** The server's copy of a send body. */
export function serverCopy(body: SendMessageBody, n: number): Message {
  const kind = 'type' in body ? body.type : 'text';
  return msg(`s${n}`, 100 + n, {
    clientId: body.clientId,
    senderId: 'me',
    type: kind,
    text: 'text' in body ? body.text : `[${kind}]`,
  });
}

export async function signedInSender(token = 'tok-A') {
  const held = [msg('m1', 1), msg('m2', 2, { senderId: 'me' }), msg('gone', 3, { recalled: true }), msg('sys', 4, { type: 'system' })];
  const peer = user('u2', { displayUsername: 'Wang', username: 'wang' });
  let sends = 0;
  let uploads = 0;
  const fake = installFakeServer({
    'GET /api/me': () => ({ user: user('me') }),
    'GET /api/friends': () => ({ friends: [peer, user('u3', { username: 'li' })] }),
    'GET /api/friends/requests': () => ({ incoming: [], outgoing: [] }),
    'GET /api/conversations': () => ({ conversations: [conv('c1', { peer })] }),
    'GET /api/friend-groups': () => ({ groups: [], assignments: {} }),
    'GET /api/conversation-groups': () => ({ groups: [], assignments: {} }),
    'GET /api/blocks': () => ({ users: [] }),
    'GET /api/conversations/c1/messages': () => ({ messages: held, hasMore: false }),
    [SEND]: (sent: Sent) => ({ message: serverCopy(sent.body as SendMessageBody, (sends += 1)) }),
    [UPLOAD]: () => ({ upload: { id: `up${(uploads += 1)}` } }),
  });
  const s = startController(token);
  s.controller.start();
  await flush();
  s.actions.selectConversation('c1');
  await flush();
  const errors: Array<[string, unknown]> = [];
  s.actions.onSendError((convId, error) => errors.push([convId, error]));
  return {
    ...s,
    fake,
    errors,
    list: () => messagesOf(s.store.getState(), 'c1').toArray(),
    mine: () => messagesOf(s.store.getState(), 'c1').toArray().filter((message) => message.senderId === 'me' && message.id !== 'm2'),
    bodies: () => fake.sent.filter((sent) => `${sent.method} ${sent.path}` === SEND).map((sent) => sent.body),
    uploadsSent: () => fake.sent.filter((sent) => `${sent.method} ${sent.path}` === UPLOAD),
  };
}

export function file(name: string, type: string, bytes = 3): File {
  return new File([new Uint8Array(bytes)], name, { type });
}
