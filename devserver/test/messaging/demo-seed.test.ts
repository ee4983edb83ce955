import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor } from './client.js';

describe('demo data of the messaging server', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });

  it('holds a message of every kind, with media that loads', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const messages: any[] = [];
    for (const { id } of (await lin.ok('GET', '/api/conversations')).conversations) {
      messages.push(...(await lin.ok('GET', `/api/conversations/${id}/messages?limit=100`)).messages);
    }
    const kinds = new Set(messages.map((message) => message.type));
    expect([...kinds].sort()).toEqual(['call', 'card', 'file', 'image', 'record', 'system', 'text', 'video', 'voice']);
    const urls = messages.flatMap((message) => [message.image?.url, message.file?.url, message.voice?.url, message.video?.url, message.video?.thumb?.url]).filter(Boolean);
    expect(urls).toHaveLength(5);
    const types: string[] = [];
    for (const url of urls) {
      const response = await fetch(harness.server.messagingUrl + url);
      expect(response.status).toBe(200);
      types.push(response.headers.get('content-type') ?? '');
      const bytes = Buffer.from(await response.arrayBuffer());
      if (response.headers.get('content-type') === 'image/png') expect(bytes.subarray(1, 4).toString()).toBe('PNG');
      if (response.headers.get('content-type') === 'audio/wav') expect(bytes.subarray(8, 12).toString()).toBe('WAVE');
      if (response.headers.get('content-type') === 'video/webm') expect(bytes.readUInt32BE(0)).toBe(0x1a45dfa3);
    }
    expect(types.sort()).toEqual(['application/octet-stream', 'audio/wav', 'image/png', 'image/png', 'video/webm']);
    const record = messages.find((message) => message.type === 'record').record;
    expect(record.items.length).toBeGreaterThan(1);
    expect(messages.some((message) => message.reactions.length > 0 && message.reactions[0].count === message.reactions[0].userIds.length)).toBe(true);
  });

  it('gives every user the contact data the client loads first', async () => {
    const zhou = await clientFor(harness.server, 'u_zhou');
    const requests = await zhou.ok('GET', '/api/friends/requests');
    expect(requests.incoming).toMatchObject([{ from: { id: 'u_chen' }, to: { id: 'u_zhou' }, message: '你好，我是研发部的陈浩然' }]);
    const lin = await clientFor(harness.server, 'u_lin');
    expect((await lin.ok('GET', '/api/friend-groups')).groups.map((group: any) => [group.name, group.sortOrder])).toEqual([
      ['同事', 1],
      ['设计', 2],
    ]);
    expect((await lin.ok('GET', '/api/friends')).friends.find((friend: any) => friend.id === 'u_chen').remark).toBe('浩然（前端）');
    expect((await lin.ok('GET', '/api/stickers')).stickers).toHaveLength(1);
    expect((await lin.ok('GET', '/api/favorites')).favorites).toHaveLength(1);
    expect((await lin.ok('GET', '/api/moments')).posts.map((post: any) => post.author.id)).toEqual(['u_zhou', 'u_chen']);
    expect((await lin.ok('GET', '/api/discussions/history')).discussions).toMatchObject([{ title: '深色主题评审' }, { title: '周会' }]);
  });

  it.each(['u_lin', 'u_chen', 'u_zhou'])('shows %s no live room without people in it', async (userId) => {
    const client = await clientFor(harness.server, userId);
    const rooms: any[] = (await client.ok('GET', '/api/discussions')).discussions;
    expect(rooms.filter((room) => room.liveCount === 0)).toEqual([]);
  });

  // Sending a message marks the conversation read up to it, so nothing before one's own last
  // message is unread.
  it.each(['u_lin', 'u_chen', 'u_zhou'])('counts as unread for %s only what others sent after their last message', async (userId) => {
    const client = await clientFor(harness.server, userId);
    for (const conversation of (await client.ok('GET', '/api/conversations')).conversations) {
      const messages: any[] = (await client.ok('GET', `/api/conversations/${conversation.id}/messages?limit=100`)).messages;
      const ordered = [...messages].sort((a, b) => a.seq - b.seq);
      const ownLast = ordered.findLastIndex((message) => message.senderId === userId);
      const newer = ordered.slice(ownLast + 1).filter((message) => !message.recalled);
      expect(conversation.unread, conversation.id).toBeLessThanOrEqual(newer.length);
    }
  });

  it('sends a video of a real screen size in a few kilobytes', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const messages: any[] = (await lin.ok('GET', '/api/conversations/c_lin_chen/messages?limit=100')).messages;
    const { video } = messages.find((message) => message.type === 'video');
    const bytes = Buffer.from(await (await fetch(harness.server.messagingUrl + video.url)).arrayBuffer());
    // The size the decoder gets: a VP8 key frame's start code, then 14-bit width and height.
    const frame = bytes.indexOf(Buffer.from([0x9d, 0x01, 0x2a]));
    expect(frame).toBeGreaterThan(0);
    const coded = { width: bytes.readUInt16LE(frame + 3) & 0x3fff, height: bytes.readUInt16LE(frame + 5) & 0x3fff };
    expect(coded).toEqual({ width: video.width, height: video.height });
    expect(coded.width).toBeGreaterThanOrEqual(640);
    expect(coded.height).toBeGreaterThanOrEqual(360);
    expect(video.thumb).toMatchObject({ width: video.width, height: video.height });
    expect(bytes.length).toBeLessThan(16 * 1024);
  });
});
