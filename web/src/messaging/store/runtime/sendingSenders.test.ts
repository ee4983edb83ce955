// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { ApiError, TEMP_SEQ_BASE, type Message } from '../../api';
import { conv } from '../fixtures.test-support';
import { failure, startController } from './fakes.test-support';
import {
  decodable,
  file,
  flush,
  revoked,
  SEND,
  serverCopy,
  signedInSender,
  UPLOAD,
  useSendingFakes,
  SEND_CLOCK,
} from './sendingFakes.test-support';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const hang = () => new Promise<never>(() => undefined);

useSendingFakes();

type Sender = Awaited<ReturnType<typeof signedInSender>>;

describe('pending copies', () => {
  const sticker = { id: 'st', uploadId: 'st-up', url: '/media/st.png', width: 64, height: 64 };
  const thumb = file('video-thumb.jpg', 'image/jpeg');
  const previewOf = (name: string) => expect.stringMatching(new RegExp(`^blob:${name.replace('.', '\\.')}#`));

  const cases: Array<[string, (s: Sender) => void, Partial<Message> & Record<string, unknown>]> = [
    [
      'a trimmed text with its quote and mentions',
      (s) => s.actions.sendMessage('c1', '  你好  ', { replyToId: 'm1', mentions: ['u2'] }),
      { type: 'text', text: '你好', mentions: ['u2'], replyTo: { id: 'm1', senderId: 'u2', type: 'text', text: 'text-m1' } },
    ],
    [
      'a text quoting a recalled message',
      (s) => s.actions.sendMessage('c1', 'x', { replyToId: 'gone' }),
      { type: 'text', text: 'x', replyTo: { id: 'gone', senderId: 'u2', type: 'text', recalled: true, text: '' } },
    ],
    [
      'an image with its measured size',
      (s) => {
        decodable.set('blob:a.png#1', { width: 40, height: 30 });
        s.actions.sendImageMessage('c1', file('a.png', 'image/png'));
      },
      { type: 'image', text: '[图片]', image: { uploadId: '', url: 'blob:a.png#1', name: 'a.png', size: 3, mime: 'image/png', width: 40, height: 30 } },
    ],
    [
      'a file',
      (s) => s.actions.sendFileMessage('c1', file('doc.pdf', 'application/pdf', 5), { replyToId: 'm2' }),
      {
        type: 'file',
        text: '[文件] doc.pdf',
        file: { uploadId: '', url: previewOf('doc.pdf'), name: 'doc.pdf', size: 5, mime: 'application/pdf' },
        replyTo: { id: 'm2', senderId: 'me', type: 'text', text: 'text-m2' },
      },
    ],
    [
      'a voice clip with its rounded real length',
      (s) => s.actions.sendVoiceMessage('c1', file('v.webm', 'audio/webm'), 2.9),
      { type: 'voice', text: '[语音]', voice: { uploadId: '', url: previewOf('v.webm'), name: 'v.webm', size: 3, mime: 'audio/webm', durationSec: 3 } },
    ],
    [
      'a video without a usable size, with its thumbnail',
      (s) => s.actions.sendVideoMessage('c1', file('clip.mp4', 'video/mp4'), { durationSec: 5, width: 0, height: 0, thumb: { file: thumb, width: 160, height: 90 } }),
      {
        type: 'video',
        text: '[视频]',
        video: {
          uploadId: '',
          url: previewOf('clip.mp4'),
          name: 'clip.mp4',
          size: 3,
          mime: 'video/mp4',
          durationSec: 5,
          width: null,
          height: null,
          thumb: { uploadId: '', url: previewOf('video-thumb.jpg'), width: 160, height: 90 },
        },
      },
    ],
    [
      'a contact card with the display handle',
      (s) => s.actions.sendCardMessage('c1', 'u2'),
      { type: 'card', text: '[名片] name-u2', card: { userId: 'u2', name: 'name-u2', username: 'Wang', avatarColor: '#112233' } },
    ],
    [
      'a contact card falling back to the account name',
      (s) => s.actions.sendCardMessage('c1', 'u3'),
      { type: 'card', text: '[名片] name-u3', card: { userId: 'u3', name: 'name-u3', username: 'li', avatarColor: '#112233' } },
    ],
    [
      'a sticker',
      (s) => s.actions.sendStickerMessage('c1', sticker),
      { type: 'image', text: '[图片]', image: { uploadId: 'st-up', url: '/media/st.png', name: '自定义表情', size: 0, mime: 'image/*', width: 64, height: 64 } },
    ],
  ];

  it.each(cases)('%s', async (_name, send, expected) => {
    const s = await signedInSender();
    s.fake.route(SEND, hang);
    s.fake.route(UPLOAD, hang);
    send(s);
    await flush();
    const [copy, ...others] = s.mine();
    expect(others).toEqual([]);
    expect(copy).toMatchObject({ ...expected, senderId: 'me', conversationId: 'c1', pending: true, recalled: false, createdAt: SEND_CLOCK });
    expect(copy!.id).toMatch(UUID_V4);
    expect(copy!.clientId).toBe(copy!.id);
    expect(copy!.seq).toBeGreaterThan(TEMP_SEQ_BASE);
    if (!('replyTo' in expected)) expect(copy!.replyTo).toBeUndefined();
  });

  it('keeps sending order after every server message; a quote of a system message is left out but still named', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, hang);
    s.actions.sendMessage('c1', 'one', { replyToId: 'sys' });
    s.actions.sendStickerMessage('c1', { id: 'st', uploadId: 'st-up', url: '/st.png', width: 1, height: 1 });
    s.actions.sendMessage('c1', 'three');
    await flush();
    expect(s.list().map((message) => message.text)).toEqual(['text-m1', 'text-m2', 'text-gone', 'text-sys', 'one', '[图片]', 'three']);
    expect(s.mine()[0]!.replyTo).toBeUndefined();
    expect(s.bodies()[0]).toEqual({ text: 'one', clientId: s.mine()[0]!.clientId, replyToId: 'sys' });
    expect(s.store.getState().conversations.get('c1')!.lastMessage).toMatchObject({ text: 'three', senderId: 'me' });
  });

  it('sends nothing for blank text, for a card of an unknown user, or while I am unknown', async () => {
    const s = await signedInSender();
    const before = s.fake.sent.length;
    s.actions.sendMessage('c1', '  \n ');
    s.actions.sendCardMessage('c1', 'stranger');
    await flush();
    expect(s.fake.sent.length).toBe(before);
    expect(s.mine()).toEqual([]);

    const early = startController();
    early.actions.sendMessage('c1', 'hi');
    early.actions.sendFileMessage('c1', file('f.txt', 'text/plain'));
    await flush();
    expect(early.store.getState().messages.size).toBe(0);
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });
});

describe('confirming', () => {
  it.each([['the reply first'], ['the live event first']])('leaves exactly one copy, not pending, with its client id: %s', async (order) => {
    const s = await signedInSender();
    let answer: (value: unknown) => void = () => undefined;
    s.fake.route(SEND, () => new Promise((resolve) => (answer = resolve)));
    s.actions.sendMessage('c1', 'hello');
    await flush();
    const clientId = s.mine()[0]!.clientId!;
    const server = serverCopy({ text: 'hello', clientId }, 1);
    const reply = async () => {
      answer({ message: server });
      await flush();
    };
    const event = () => {
      s.socket().emit({ type: 'message.new', message: server, conversation: conv('c1'), clientId });
      s.runFrame();
    };
    if (order === 'the reply first') {
      await reply();
      event();
    } else {
      event();
      expect(s.mine()).toMatchObject([{ id: 's1', clientId }]);
      await reply();
    }
    expect(s.mine()).toEqual([{ ...server, clientId }]);
    expect(s.mine()[0]!.pending).toBeUndefined();
  });

  it('marks a failed send failed, tells the listeners and never rejects; the retry sends the same client id', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, () => failure(500, 'SERVER', '服务器出错'));
    expect(s.actions.sendMessage('c1', 'hello', { mentions: ['u2'] })).toBeUndefined();
    await flush();
    expect(s.mine()).toMatchObject([{ text: 'hello', pending: false, failed: true }]);
    expect(s.errors).toEqual([['c1', expect.objectContaining({ code: 'SERVER', message: '服务器出错' })]]);
    expect(s.errors[0]![1]).toBeInstanceOf(ApiError);

    s.fake.route(SEND, () => new Promise((resolve) => setTimeout(() => resolve({ message: serverCopy(s.bodies()[1] as never, 2) }), 10)));
    const failed = s.mine()[0]!;
    s.actions.retryMessage('c1', failed.id);
    expect(s.mine()).toMatchObject([{ id: failed.id, pending: true, failed: false }]);
    await vi.advanceTimersByTimeAsync(10);
    expect(s.mine()).toMatchObject([{ id: 's2', clientId: failed.clientId }]);
    expect(s.bodies()).toEqual([
      { text: 'hello', clientId: failed.clientId, mentions: ['u2'] },
      { text: 'hello', clientId: failed.clientId, mentions: ['u2'] },
    ]);
  });

  it('signs out on an auth failure instead of telling the listeners', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, () => failure(403, 'UNAUTHORIZED'));
    s.actions.sendStickerMessage('c1', { id: 'st', uploadId: 'st-up', url: '/st.png', width: 1, height: 1 });
    await flush();
    expect(s.signOut).toHaveBeenCalledTimes(1);
    expect(s.errors).toEqual([]);
    expect(s.mine()).toMatchObject([{ failed: true }]);
  });

  it('a failing send-error listener costs neither the others nor the failure mark', async () => {
    const s = await signedInSender();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    s.actions.onSendError(() => {
      throw new Error('broken');
    });
    const late = vi.fn();
    const stop = s.actions.onSendError(late);
    s.fake.route(SEND, () => failure(500));
    s.actions.sendMessage('c1', 'a');
    await flush();
    expect(late).toHaveBeenCalledTimes(1);
    expect(s.errors).toHaveLength(1);
    stop();
    s.actions.sendMessage('c1', 'b');
    await flush();
    expect(late).toHaveBeenCalledTimes(1);
    expect(s.mine().map((message) => message.failed)).toEqual([true, true]);
  });
});

describe('uploads', () => {
  it('an image that cannot be decoded goes without size parts; a decoded one with them', async () => {
    const s = await signedInSender();
    decodable.set('blob:ok.png#2', { width: 800, height: 600 });
    s.actions.sendImageMessage('c1', file('broken.png', 'image/png'));
    s.actions.sendImageMessage('c1', file('ok.png', 'image/png'));
    await flush();
    const [broken, ok] = s.uploadsSent();
    expect([...broken!.form!.keys()]).toEqual(['file']);
    expect([broken!.form!.get('file')].map((part) => (part as File).name)).toEqual(['broken.png']);
    expect([ok!.form!.get('width'), ok!.form!.get('height')]).toEqual(['800', '600']);
    expect(s.bodies()).toEqual([
      { type: 'image', uploadId: 'up1', clientId: expect.any(String) },
      { type: 'image', uploadId: 'up2', clientId: expect.any(String) },
    ]);
    expect(s.mine().map((message) => message.id)).toEqual(['s1', 's2']);
  });

  it('sends a voice clip of 2.9 s as 3 s, and never less than 1 s', async () => {
    const s = await signedInSender();
    s.actions.sendVoiceMessage('c1', file('a.webm', 'audio/webm'), 2.9, { replyToId: 'm1' });
    s.actions.sendVoiceMessage('c1', file('b.webm', 'audio/webm'), 0.2);
    s.actions.sendVoiceMessage('c1', file('c.webm', 'audio/webm'), 3);
    await flush();
    expect(s.bodies()).toEqual([
      { type: 'voice', uploadId: 'up1', clientId: expect.any(String), durationSec: 3, replyToId: 'm1' },
      { type: 'voice', uploadId: 'up2', clientId: expect.any(String), durationSec: 1 },
      { type: 'voice', uploadId: 'up3', clientId: expect.any(String), durationSec: 3 },
    ]);
  });

  it('a media reply to a message recalled meanwhile drops the quote, tells the listeners once and goes again', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, (sent) => {
      const body = sent.body as { replyToId?: string; clientId: string };
      return body.replyToId ? failure(400, 'INVALID_REPLY', '引用的消息已撤回') : { message: serverCopy(body as never, 7) };
    });
    s.fake.route(UPLOAD, () => new Promise((resolve) => setTimeout(() => resolve({ upload: { id: 'up1' } }), 5)));
    s.actions.sendFileMessage('c1', file('a.txt', 'text/plain'), { replyToId: 'm1' });
    await flush();
    expect(s.mine()[0]!.replyTo).toMatchObject({ id: 'm1' });
    let stripped: Message | undefined;
    s.actions.onSendError(() => (stripped = s.mine()[0]));
    await vi.advanceTimersByTimeAsync(5);
    expect(stripped).toMatchObject({ pending: true });
    expect(stripped!.replyTo).toBeUndefined();
    expect(s.errors).toEqual([['c1', expect.objectContaining({ code: 'INVALID_REPLY' })]]);
    const clientId = stripped!.clientId;
    expect(s.bodies()).toEqual([
      { type: 'file', uploadId: 'up1', clientId, replyToId: 'm1' },
      { type: 'file', uploadId: 'up1', clientId },
    ]);
    expect(s.uploadsSent()).toHaveLength(1);
    expect(s.mine()).toMatchObject([{ id: 's7', clientId }]);
  });

  it('a first text send refused for its quote fails; its retry sends it without the quote', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, (sent) => {
      const body = sent.body as { replyToId?: string };
      return body.replyToId ? failure(400, 'INVALID_REPLY', '引用的消息已撤回') : { message: serverCopy(body as never, 8) };
    });
    s.actions.sendMessage('c1', 'hi', { replyToId: 'm1' });
    await flush();
    const failed = s.mine()[0]!;
    expect(failed).toMatchObject({ failed: true, replyTo: { id: 'm1' } });
    expect(s.errors).toHaveLength(1);
    s.actions.retryMessage('c1', failed.id);
    await flush();
    expect(s.errors.map(([, error]) => (error as ApiError).code)).toEqual(['INVALID_REPLY', 'INVALID_REPLY']);
    const clientId = failed.clientId;
    expect(s.bodies()).toEqual([
      { text: 'hi', clientId, replyToId: 'm1' },
      { text: 'hi', clientId, replyToId: 'm1' },
      { text: 'hi', clientId },
    ]);
    expect(s.mine()).toMatchObject([{ id: 's8', clientId }]);
    expect(s.mine()[0]!.replyTo).toBeUndefined();
  });
});

describe('one session only', () => {
  it('a send chain started under one token never goes on after its session stopped', async () => {
    const s = await signedInSender('tok-A');
    let finishUpload: (value: unknown) => void = () => undefined;
    s.fake.route(UPLOAD, () => new Promise((resolve) => (finishUpload = resolve)));
    s.actions.sendFileMessage('c1', file('a.txt', 'text/plain'));
    s.fake.route(SEND, () => new Promise((resolve) => setTimeout(() => resolve(failure(401)), 5)));
    s.actions.sendMessage('c1', 'late');
    await flush();
    const copies = s.mine();
    s.controller.stop();
    window.sessionStorage.setItem('nv_bearer_token', 'tok-B');
    finishUpload({ upload: { id: 'up1' } });
    await vi.advanceTimersByTimeAsync(5);
    expect(s.bodies()).toEqual([{ text: 'late', clientId: copies[1]!.clientId }]);
    expect(s.fake.sent.every((sent) => sent.token === 'tok-A')).toBe(true);
    expect(s.signOut).not.toHaveBeenCalled();
    expect(s.mine()).toEqual(copies);
    expect(revoked()).toEqual([copies[0]!.file!.url]);

    s.actions.sendFileMessage('c1', file('b.txt', 'text/plain'));
    s.actions.retryMessage('c1', copies[1]!.id);
    await flush();
    expect(vi.mocked(URL.createObjectURL)).toHaveBeenCalledTimes(1);
    expect(s.bodies()).toHaveLength(1);
    window.sessionStorage.clear();
  });
});
