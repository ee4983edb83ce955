import { describe, expect, it } from 'vitest';
import type { Message } from '../../messaging';
import { MESSAGING_BASE_URL } from '../../messaging';
import { GROUP_CHAT, P2P_CHAT, getUser, message } from '../chat/viewFixtures.test-support';
import {
  buildMessageView,
  createLooksKept,
  MENTIONED_USERS_DRAWN,
  QUOTE_TEXT_CHARS,
  reusableView,
  type ChatEntity,
  type ViewInputs,
} from './messageView';

function inputs(chat: ChatEntity = P2P_CHAT, peerLastReadSeq = 5, lookup = getUser): ViewInputs {
  return {
    conversation: { id: chat.id, type: chat.type, peerLastReadSeq },
    chat,
    meId: 'me',
    getUser: lookup,
    dividers: new Map([['m1', '今天']]),
  };
}

describe('message views', () => {
  it.each<[string, Partial<Message>, ChatEntity, boolean]>([
    ['my message the peer has read', { senderId: 'me', seq: 5 }, P2P_CHAT, true],
    ['my message after the read mark', { senderId: 'me', seq: 6 }, P2P_CHAT, false],
    ['my pending message', { senderId: 'me', seq: 1, pending: true }, P2P_CHAT, false],
    ['my failed message', { senderId: 'me', seq: 1, failed: true }, P2P_CHAT, false],
    ['my call record', { senderId: 'me', seq: 1, type: 'call' }, P2P_CHAT, false],
    ['the peer’s message', { senderId: 'u2', seq: 1 }, P2P_CHAT, false],
    ['my message in a group', { senderId: 'me', seq: 1 }, GROUP_CHAT, false],
  ])('read mark: %s', (_name, extra, chat, read) => {
    expect(buildMessageView(message('m3', extra), inputs(chat)).read === true).toBe(read);
  });

  it('marks pins only in groups and dates only the first of a day', () => {
    const pinned = { pinned: { by: 'u2', at: '2026-12-16T03:00:00.000Z' } };
    expect(buildMessageView(message('m1', pinned), inputs(GROUP_CHAT)).pinned).toBe(true);
    expect(buildMessageView(message('m1', pinned), inputs(P2P_CHAT)).pinned).toBeUndefined();
    expect(buildMessageView(message('m1'), inputs()).dateDivider).toBe('今天');
    expect(buildMessageView(message('m2'), inputs()).dateDivider).toBeUndefined();
  });

  it('makes media addresses absolute and reads the file extension', () => {
    const view = buildMessageView(
      message('m1', {
        type: 'file',
        file: { uploadId: 'u', url: '/uploads/a.PDF', name: 'a.PDF', size: 10 },
      }),
      inputs(),
    );
    expect(view.file).toEqual({ url: `${MESSAGING_BASE_URL}/uploads/a.PDF`, name: 'a.PDF', size: 10, ext: 'pdf' });
  });

  it('looks up the sender, the quoted sender, mention and reaction names', () => {
    const view = buildMessageView(
      message('m1', {
        senderId: 'u3',
        mentions: ['u2'],
        replyTo: { id: 'm0', senderId: 'u2', type: 'text', text: '早', recalled: null },
        reactions: [{ emoji: '👍', count: 2, userIds: ['u2', 'u3'] }],
      }),
      inputs(GROUP_CHAT),
    );
    expect(view.sender).toEqual({ name: '王五', color: '#336699', userId: 'u3' });
    expect(view.replyTo).toEqual({ id: 'm0', senderId: 'u2', senderName: '李四', text: '早', recalled: false });
    expect(view.mentionNames).toEqual(['李四']);
    expect(view.reactionTitles).toEqual(['李四、王五']);
  });

  it('gives a remarked sender the own name the photo is drawn from', () => {
    const remarked = (id: string) => ({ ...getUser(id), name: '老王', realName: '王五' });
    expect(buildMessageView(message('m1', { senderId: 'u3' }), inputs(GROUP_CHAT, 0, remarked)).sender).toEqual({
      name: '老王',
      ownName: '王五',
      color: '#336699',
      userId: 'u3',
    });
  });

  it('lets the conversation itself speak with its own name and glyph', () => {
    expect(buildMessageView(message('m1', { senderId: 'c_g1' }), inputs(GROUP_CHAT)).sender).toEqual({
      name: '项目组',
      color: '#654321',
      glyph: '项',
    });
  });

  it('looks up the first of 80,000 mentioned users only, and quotes the start of a 10 MB text', () => {
    const asked: string[] = [];
    const counting = (id: string) => {
      asked.push(id);
      return getUser(id);
    };
    const named = Array.from({ length: 80_000 }, (_, index) => `u_m${index}`);
    const quoted = '长'.repeat(10_000_000);
    const view = buildMessageView(
      message('m1', { mentions: named, replyTo: { id: 'm0', senderId: 'u2', type: 'text', text: quoted, recalled: null } }),
      inputs(GROUP_CHAT, 0, counting),
    );
    expect(asked.filter((id) => id.startsWith('u_m'))).toEqual(named.slice(0, MENTIONED_USERS_DRAWN));
    expect(view.mentionNames).toHaveLength(MENTIONED_USERS_DRAWN);
    expect(view.replyTo?.text).toBe(quoted.slice(0, QUOTE_TEXT_CHARS));
    const looksKept = createLooksKept(inputs(GROUP_CHAT, 0, counting), inputs(GROUP_CHAT, 0, (id) => counting(id)));
    asked.length = 0;
    looksKept(message('m1', { mentions: named }));
    expect(asked.length).toBeLessThanOrEqual(2 * (MENTIONED_USERS_DRAWN + 1));
  });

  it('highlights both a remark and the user’s own name', () => {
    const remarked = (id: string) => ({ ...getUser(id), name: '老李', realName: '李四' });
    expect(buildMessageView(message('m1', { mentions: ['u2'] }), inputs(P2P_CHAT, 0, remarked)).mentionNames).toEqual([
      '老李',
      '李四',
    ]);
  });
});

describe('reusable view', () => {
  const m1 = message('m1', { senderId: 'me', seq: 5 });
  const held = () => {
    const view = buildMessageView(m1, inputs());
    return { message: m1, signature: '', view };
  };
  it.each<[string, Message, ViewInputs, boolean, boolean]>([
    ['nothing changed', m1, inputs(), true, true],
    ['a changed message', { ...m1, text: 'changed' }, inputs(), true, false],
    ['a changed sender lookup', m1, inputs(), false, false],
    ['a moved read mark', m1, inputs(P2P_CHAT, 4), true, false],
    ['a new day label', m1, { ...inputs(), dividers: new Map() }, true, false],
  ])('%s', (_name, next, nextInputs, lookupsKept, reused) => {
    const kept = held();
    expect(reusableView(kept, next, nextInputs, lookupsKept) === kept).toBe(reused);
  });
});

describe('looks kept', () => {
  const m1 = message('m1', { senderId: 'u2', mentions: ['u3'] });
  it.each<[string, ViewInputs, boolean]>([
    ['the same lookup', inputs(), true],
    ['presence news only', inputs(P2P_CHAT, 5, (id) => ({ ...getUser(id), online: true })), true],
    ['a renamed sender', inputs(P2P_CHAT, 5, (id) => (id === 'u2' ? { ...getUser(id), name: '新' } : getUser(id))), false],
    ['a recoloured mentioned user', inputs(P2P_CHAT, 5, (id) => (id === 'u3' ? { ...getUser(id), avatarColor: '#111' } : getUser(id))), false],
    ['another chat', inputs(GROUP_CHAT), false],
  ])('%s', (_name, after, kept) => {
    expect(createLooksKept(inputs(), after)(m1)).toBe(kept);
  });
});
