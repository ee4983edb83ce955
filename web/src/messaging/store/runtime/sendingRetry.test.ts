import { describe, expect, it, vi } from 'vitest';
import type { Message } from '../../api';
import { msg } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { decodable, file, flush, SEND, serverCopy, signedInSender, UPLOAD, useSendingFakes } from './sendingFakes.test-support';
import { retryPlanOf, type RetryPlan } from './sendingRetry';

useSendingFakes();

describe('retryPlanOf', () => {
  const picked = file('p.bin', 'application/octet-stream');
  const failed = (extra: Partial<Message>) => msg('k', 2 ** 52 + 1, { failed: true, pending: false, ...extra });
  const attachment = { uploadId: '', url: 'blob:x', name: 'x', size: 1 };

  const cases: Array<[string, Message, File | undefined, RetryPlan]> = [
    ['a message that is not failed', msg('k', 1, { pending: true }), picked, { kind: 'none' }],
    ['text, with its mentions', failed({ text: 'hi', mentions: ['u2'] }), undefined, { kind: 'text', text: 'hi', mentions: ['u2'] }],
    ['text without mentions', failed({ text: 'hi' }), undefined, { kind: 'text', text: 'hi', mentions: [] }],
    [
      'an image with its file and known size',
      failed({ type: 'image', image: { ...attachment, width: 40, height: 30 } }),
      picked,
      { kind: 'upload', type: 'image', file: picked, size: { width: 40, height: 30 }, durationSec: undefined },
    ],
    [
      'an image with its file and an unknown size',
      failed({ type: 'image', image: { ...attachment, width: null, height: 30 } }),
      picked,
      { kind: 'upload', type: 'image', file: picked, size: null, durationSec: undefined },
    ],
    ['an image whose file is gone', failed({ type: 'image', image: { ...attachment, width: 1, height: 1 } }), undefined, { kind: 'none' }],
    [
      'a sticker, which needs no file',
      failed({ type: 'image', image: { ...attachment, uploadId: 'st-up', width: 1, height: 1 } }),
      undefined,
      { kind: 'sticker', uploadId: 'st-up' },
    ],
    ['a file with its file', failed({ type: 'file', file: attachment }), picked, { kind: 'upload', type: 'file', file: picked, size: null, durationSec: undefined }],
    ['a file whose file is gone', failed({ type: 'file', file: attachment }), undefined, { kind: 'none' }],
    [
      'a voice clip with its held length',
      failed({ type: 'voice', voice: { ...attachment, durationSec: 7 } }),
      picked,
      { kind: 'upload', type: 'voice', file: picked, size: null, durationSec: 7 },
    ],
    ['a voice clip whose file is gone', failed({ type: 'voice', voice: { ...attachment, durationSec: 7 } }), undefined, { kind: 'none' }],
    ['a video with its file', failed({ type: 'video' }), picked, { kind: 'video' }],
    ['a video whose file is gone', failed({ type: 'video' }), undefined, { kind: 'none' }],
    ['a card', failed({ type: 'card', card: { userId: 'u2', name: 'n', username: 'h', avatarColor: '#000000' } }), undefined, { kind: 'card', userId: 'u2' }],
    ['a card without its record', failed({ type: 'card' }), undefined, { kind: 'none' }],
    ['a kind that is never sent', failed({ type: 'system' }), undefined, { kind: 'none' }],
  ];

  it.each(cases)('%s', (_name, message, keptFile, plan) => {
    expect(retryPlanOf(message, keptFile)).toEqual(plan);
  });
});

describe('retryMessage', () => {
  it('uploads a failed image again with its measured size and confirms it under the same client id', async () => {
    const s = await signedInSender();
    decodable.set('blob:a.png#1', { width: 8, height: 6 });
    let failUpload = true;
    s.fake.route(UPLOAD, () => (failUpload ? failure(500) : { upload: { id: 'up9' } }));
    s.actions.sendImageMessage('c1', file('a.png', 'image/png'), { replyToId: 'm1' });
    await flush();
    const failed = s.mine()[0]!;
    expect(failed).toMatchObject({ failed: true, image: { url: 'blob:a.png#1' } });
    failUpload = false;
    s.actions.retryMessage('c1', failed.id);
    await flush();
    const [first, second] = s.uploadsSent();
    expect([first!.form!.get('width'), second!.form!.get('width'), second!.form!.get('height')]).toEqual(['8', '8', '6']);
    expect((second!.form!.get('file') as File).name).toBe('a.png');
    expect(s.bodies()).toEqual([{ type: 'image', uploadId: 'up9', clientId: failed.clientId, replyToId: 'm1' }]);
    expect(s.mine()).toMatchObject([{ id: 's1', clientId: failed.clientId }]);
  });

  it('sends a failed sticker and card again without any upload', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, () => failure(500));
    s.actions.sendStickerMessage('c1', { id: 'st', uploadId: 'st-up', url: '/st.png', width: 2, height: 2 });
    s.actions.sendCardMessage('c1', 'u3');
    await flush();
    const [sticker, card] = s.mine();
    let n = 0;
    s.fake.route(SEND, (sent) => ({ message: serverCopy(sent.body as never, (n += 1)) }));
    s.actions.retryMessage('c1', sticker!.id);
    s.actions.retryMessage('c1', card!.id);
    await flush();
    expect(s.uploadsSent()).toEqual([]);
    expect(s.bodies().slice(2)).toEqual([
      { type: 'image', uploadId: 'st-up', clientId: sticker!.clientId },
      { type: 'card', cardUserId: 'u3', clientId: card!.clientId },
    ]);
    expect(s.mine().every((message) => message.pending === undefined && message.failed === undefined)).toBe(true);
  });

  it('does nothing for a message that is not failed or not held', async () => {
    const s = await signedInSender();
    const before = s.fake.sent.length;
    const state = s.store.getState();
    s.actions.retryMessage('c1', 'm2');
    s.actions.retryMessage('c1', 'nobody');
    await flush();
    expect(s.fake.sent.length).toBe(before);
    expect(s.store.getState()).toBe(state);
  });

  it('a video whose thumbnail failed goes without it, and its retry uploads the thumbnail again', async () => {
    const s = await signedInSender();
    const uploads: string[] = [];
    let thumbFails = true;
    s.fake.route(UPLOAD, (sent) => {
      const name = (sent.form!.get('file') as File).name;
      uploads.push(name);
      if (name === 'video-thumb.jpg' && thumbFails) return failure(500);
      return { upload: { id: `up-${name}` } };
    });
    s.fake.route(SEND, () => failure(500));
    const meta = { durationSec: 4, width: 320, height: 240, thumb: { file: file('video-thumb.jpg', 'image/jpeg'), width: 32, height: 24 } };
    s.actions.sendVideoMessage('c1', file('clip.mp4', 'video/mp4'), meta);
    await flush();
    const failed = s.mine()[0]!;
    expect(failed.failed).toBe(true);
    expect(s.bodies()).toEqual([{ type: 'video', uploadId: 'up-clip.mp4', durationSec: 4, clientId: failed.clientId }]);
    const video = s.uploadsSent()[1]!.form!;
    expect([video.get('width'), video.get('height')]).toEqual(['320', '240']);

    thumbFails = false;
    s.actions.retryMessage('c1', failed.id);
    await flush();
    const withThumb = { type: 'video', uploadId: 'up-clip.mp4', durationSec: 4, clientId: failed.clientId, thumbUploadId: 'up-video-thumb.jpg' };
    expect(s.bodies()[1]).toEqual(withThumb);

    // A thumbnail uploaded once is not uploaded again.
    s.actions.retryMessage('c1', failed.id);
    await flush();
    expect(uploads).toEqual(['video-thumb.jpg', 'clip.mp4', 'video-thumb.jpg', 'clip.mp4', 'clip.mp4']);
    expect(s.bodies()[2]).toEqual(withThumb);
  });

  it('a video without a usable size uploads without size parts', async () => {
    const s = await signedInSender();
    s.actions.sendVideoMessage('c1', file('clip.mp4', 'video/mp4'), { durationSec: 1, width: 320, height: 0, thumb: null });
    await flush();
    expect([...s.uploadsSent()[0]!.form!.keys()]).toEqual(['file']);
    expect(s.bodies()).toEqual([{ type: 'video', uploadId: 'up1', durationSec: 1, clientId: expect.any(String) }]);
  });
});
