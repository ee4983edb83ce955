import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor, expectError, nextOfType, settledTypes, upload, uploadForm } from './client.js';

describe('moments, favourites and stickers', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('posts a moment to friends only, with likes and comments', async () => {
    const [chen, zhou, lin] = await Promise.all(['u_chen', 'u_zhou', 'u_lin'].map(as));
    const [linSocket, zhouSocket, chenSocket] = [await lin.socket(), await zhou.socket(), await chen.socket()];
    const { upload: image } = (await upload(harness.server, chen, uploadForm('a.png', 'image/png', Buffer.from('png'), { width: 2, height: 2 }))).json;
    const { post } = await chen.ok('POST', '/api/moments', { text: '周末愉快', uploadIds: [image.id] });
    expect(post).toMatchObject({ author: { id: 'u_chen' }, text: '周末愉快', images: [{ uploadId: image.id, url: image.url }], likes: [], likedByMe: false, comments: [] });
    expect((await nextOfType(linSocket, 'moment.new')).post.id).toBe(post.id);
    expect(await settledTypes(zhouSocket)).not.toContain('moment.new');
    expect(await settledTypes(chenSocket)).not.toContain('moment.new');
    expect((await zhou.ok('GET', '/api/moments')).posts.map((entry: any) => entry.id)).not.toContain(post.id);
    expectError(await zhou.call('PUT', `/api/moments/${post.id}/like`), 404, 'NOT_FOUND');

    await lin.ok('PUT', `/api/moments/${post.id}/like`);
    const { comment } = await lin.ok('POST', `/api/moments/${post.id}/comments`, { text: '你也是' });
    const { comment: answer } = await chen.ok('POST', `/api/moments/${post.id}/comments`, { text: '谢谢', replyToId: comment.id });
    expect(answer.replyTo).toEqual({ authorId: 'u_lin', authorName: '林晓雨' });
    const seen = (await lin.ok('GET', '/api/moments')).posts[0];
    expect(seen).toMatchObject({ id: post.id, likedByMe: true, likes: [{ id: 'u_lin' }], comments: [{ id: comment.id }, { id: answer.id }] });
    await lin.ok('DELETE', `/api/moments/${post.id}/like`);
    expectError(await lin.call('DELETE', `/api/moments/${post.id}`), 403, 'FORBIDDEN');
    await chen.ok('DELETE', `/api/moments/${post.id}/comments/${comment.id}`);
    await chen.ok('DELETE', `/api/moments/${post.id}`);
    expectError(await chen.call('DELETE', `/api/moments/${post.id}`), 404, 'NOT_FOUND');
  });

  it('pages moments by seq and refuses empty or oversized posts', async () => {
    const lin = await as('u_lin');
    for (let index = 0; index < 3; index++) await lin.ok('POST', '/api/moments', { text: `第 ${index} 条` });
    const first = await lin.ok('GET', '/api/moments?limit=2');
    expect(first.posts.map((post: any) => post.text)).toEqual(['第 2 条', '第 1 条']);
    expect(first.hasMore).toBe(true);
    const rest = await lin.ok('GET', `/api/moments?before=${first.posts[1].seq}&limit=10`);
    expect(rest.posts.map((post: any) => post.text)).toEqual(['第 0 条', '今天的配色草稿。', '新版登录页的第一版跑起来了，欢迎试用提意见。']);
    expect(rest.hasMore).toBe(false);
    expectError(await lin.call('POST', '/api/moments', {}), 400, 'EMPTY_MOMENT');
    expectError(await lin.call('POST', '/api/moments', { uploadIds: Array.from({ length: 10 }, (_, index) => `u${index}`) }), 400, 'TOO_MANY_IMAGES');
  });

  it('saves a message once as a favourite and pages the favourites', async () => {
    const lin = await as('u_lin');
    const image = await lin.ok('POST', '/api/favorites', { conversationId: 'c_lin_chen', messageId: 'c_lin_chen_m6' });
    const again = await lin.ok('POST', '/api/favorites', { conversationId: 'c_lin_chen', messageId: 'c_lin_chen_m6' });
    expect(again.favorite.id).toBe(image.favorite.id);
    expect(image.favorite).toMatchObject({ type: 'image', sourceSenderId: 'u_chen', image: { width: 320 } });
    await lin.ok('POST', '/api/favorites', { conversationId: 'c_lin_chen', messageId: 'c_lin_chen_m1' });
    const page = await lin.ok('GET', '/api/favorites?limit=2');
    expect(page.favorites.map((favorite: any) => favorite.seq)).toEqual([3, 2]);
    expect(page.hasMore).toBe(true);
    expect((await lin.ok('GET', '/api/favorites?before=2')).favorites.map((favorite: any) => favorite.seq)).toEqual([1]);
    expectError(await lin.call('POST', '/api/favorites', { conversationId: 'c_team', messageId: 'c_team_m1' }), 400, 'CANNOT_FAVORITE');
    await lin.ok('DELETE', `/api/favorites/${image.favorite.id}`);
    expectError(await lin.call('DELETE', `/api/favorites/${image.favorite.id}`), 404, 'NOT_FOUND');
  });

  it('keeps stickers per user, once per upload, and sends one as an image', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const { upload: image } = (await upload(harness.server, chen, uploadForm('s.png', 'image/png', Buffer.from('png'), { width: 64, height: 64 }))).json;
    const { sticker } = await lin.ok('POST', '/api/stickers', { uploadId: image.id });
    expect(sticker).toEqual({ id: sticker.id, uploadId: image.id, url: image.url, width: 64, height: 64 });
    expect((await lin.ok('POST', '/api/stickers', { uploadId: image.id })).sticker.id).toBe(sticker.id);
    expect((await chen.ok('GET', '/api/stickers')).stickers).toEqual([]);
    const { message } = await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { type: 'image', uploadId: sticker.uploadId, clientId: 'st' });
    expect(message.image).toMatchObject({ uploadId: image.id, width: 64, height: 64 });
    const { upload: text } = (await upload(harness.server, lin, uploadForm('a.txt', 'text/plain', Buffer.from('x')))).json;
    expectError(await lin.call('POST', '/api/stickers', { uploadId: text.id }), 400, 'INVALID_UPLOAD');
    await lin.ok('DELETE', `/api/stickers/${sticker.id}`);
    expectError(await lin.call('DELETE', `/api/stickers/${sticker.id}`), 404, 'NOT_FOUND');
  });
});
