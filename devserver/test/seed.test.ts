import { describe, expect, it } from 'vitest';
import { buildSeed } from '../src/seed.js';
import { DevState } from '../src/state.js';
import { control, useDevServer } from './harness.js';

const ISO_UTC_MS = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

describe('demo seed', () => {
  const seed = buildSeed('demo');

  it('has three signed-up users with Chinese names and unique handles', () => {
    expect(seed.users).toHaveLength(3);
    for (const user of seed.users) {
      expect(user.name).toMatch(/^[\u4e00-\u9fff]+$/);
      expect(user.email).toContain('@');
      expect(user.passwordHash).toMatch(/^scrypt\$/);
      expect(user.avatarColor).toMatch(/^#[0-9a-f]{6}$/i);
    }
    for (const key of ['id', 'username', 'email'] as const) {
      expect(new Set(seed.users.map((user) => user[key])).size).toBe(3);
    }
  });

  it('keeps conversations and messages consistent with each other', () => {
    const userIds = new Set(seed.users.map((user) => user.id));
    for (const [a, b] of seed.friendships) expect(userIds.has(a) && userIds.has(b) && a !== b).toBe(true);
    for (const conversation of seed.conversations) {
      expect(conversation.createdAt).toMatch(ISO_UTC_MS);
      for (const member of conversation.memberIds) expect(userIds.has(member)).toBe(true);
      if (conversation.type === 'p2p') expect(conversation.memberIds).toHaveLength(2);
      else expect(conversation.memberIds).toContain(conversation.ownerId);
      const messages = seed.messages.filter((message) => message.conversationId === conversation.id);
      expect(messages.length).toBeGreaterThan(0);
      messages.forEach((message, index) => {
        expect(message.seq).toBe(index + 1);
        expect(message.createdAt).toMatch(ISO_UTC_MS);
        expect(message.createdAt >= conversation.createdAt).toBe(true);
        expect(conversation.memberIds.includes(message.senderId) || message.senderId === conversation.id).toBe(true);
      });
      for (const seq of Object.values(conversation.readSeq)) expect(seq).toBeLessThanOrEqual(messages.length);
    }
    expect(new Set(seed.messages.map((message) => message.id)).size).toBe(seed.messages.length);
  });

  it('is built afresh, so a changed state is undone by reset', () => {
    const state = new DevState('demo');
    state.users.get('u_lin')!.name = '改过的名字';
    state.messages.get('c_team')!.length = 0;
    state.reset();
    expect(state.users.get('u_lin')!.name).toBe('林晓雨');
    expect(state.messages.get('c_team')).toHaveLength(4);
  });
});

describe('empty seed', () => {
  const harness = useDevServer({ testMode: true, seed: 'empty' });

  it('has no users to start a session for', async () => {
    expect(buildSeed('empty')).toEqual({ users: [], friendships: [], conversations: [], messages: [] });
    const { status } = await control(harness.server.accountUrl, 'POST', '/__test/sessions', { userId: 'u_lin' });
    expect(status).toBe(400);
  });
});
