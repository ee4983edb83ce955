import { describe, expect, it, vi } from 'vitest';
import type { z } from 'zod';
import * as fx from '../fixtures.test-support';
import {
  discussionMessageSchema,
  discussionSchema,
  invitedCallSchema,
  startedCallSchema,
  turnCredentialsSchema,
} from '../records/calls';
import { conversationGroupSchema, friendGroupSchema, friendRequestSchema } from '../records/contacts';
import {
  conversationSchema,
  groupSearchHitSchema,
  joinRequestConversationSchema,
  joinRequestSchema,
  lastMessageSchema,
  memberSchema,
} from '../records/conversations';
import {
  messageCallSchema,
  messageCardSchema,
  messageFileSchema,
  messageImageSchema,
  messagePageSchema,
  messagePinSchema,
  messageReactionSchema,
  messageRecordItemSchema,
  messageRecordSchema,
  messageReplySchema,
  messageSchema,
  messageVideoSchema,
  messageVideoThumbSchema,
  messageVoiceSchema,
} from '../records/messages';
import { momentCommentSchema, momentImageSchema, momentPostSchema } from '../records/moments';
import { favoriteSchema, stickerSchema, uploadSchema } from '../records/saved';
import { userRefSchema, userSchema } from '../records/users';
import { readRecord } from './reader';
import {
  INHERITED_NAMES,
  WRONG_VALUES,
  expectReading,
  expectedOutcome,
  type JsonRecord,
  type RecordRules,
} from './wrongValues.test-support';

interface Kind extends RecordRules {
  schema: z.ZodType;
  fixture: JsonRecord;
  /** Members that hold an id. */
  ids: readonly string[];
}

const userDefaults = {
  username: null,
  displayUsername: null,
  email: null,
  signature: null,
  title: null,
  department: null,
  mobile: null,
  city: null,
  remark: null,
  relation: null,
};
const noAttachments = { image: null, file: null, voice: null, video: null, card: null };

// The defaults are those of the records: optional members read as null (or absent where they are
// never null), unknown image sizes as null, a call of no known kind as audio, a room of no known
// status as ended.
const kinds: Record<string, Kind> = {
  user: { schema: userSchema, fixture: fx.user, ids: ['id'], defaults: userDefaults, closed: ['relation'] },
  userRef: { schema: userRefSchema, fixture: fx.userRef, ids: ['id'], defaults: { avatarColor: null, online: null } },
  lastMessage: { schema: lastMessageSchema, fixture: fx.lastMessage, ids: ['senderId'] },
  conversation: {
    schema: conversationSchema,
    fixture: fx.conversation,
    ids: ['id', 'ownerId'],
    closed: ['type'],
    defaults: {
      peer: null,
      lastMessage: null,
      memberCount: undefined,
      ownerId: undefined,
      avatarColor: null,
      avatarUrl: null,
      nameCustomized: undefined,
      announcement: null,
      joinCode: null,
      searchable: undefined,
      muteAll: undefined,
      myMuteUntil: null,
    },
  },
  member: {
    schema: memberSchema,
    fixture: fx.member,
    ids: ['id'],
    closed: ['relation', 'role'],
    defaults: { ...userDefaults, muteUntil: null },
  },
  joinRequestConversation: {
    schema: joinRequestConversationSchema,
    fixture: fx.joinRequestConversation,
    ids: ['id'],
    defaults: { avatarColor: null, avatarUrl: null },
  },
  joinRequest: {
    schema: joinRequestSchema,
    fixture: fx.joinRequest,
    ids: ['id', 'conversationId'],
    defaults: { message: null, conversation: null },
  },
  groupSearchHit: {
    schema: groupSearchHitSchema,
    fixture: fx.groupSearchHit,
    ids: ['id'],
    defaults: { avatarColor: null, avatarUrl: null },
  },
  messageImage: {
    schema: messageImageSchema,
    fixture: fx.messageImage,
    ids: ['uploadId'],
    defaults: { width: null, height: null },
  },
  messageFile: { schema: messageFileSchema, fixture: fx.messageFile, ids: ['uploadId'] },
  messageVoice: { schema: messageVoiceSchema, fixture: fx.messageVoice, ids: ['uploadId'] },
  messageVideoThumb: { schema: messageVideoThumbSchema, fixture: fx.messageVideoThumb, ids: ['uploadId'] },
  messageVideo: {
    schema: messageVideoSchema,
    fixture: fx.messageVideo,
    ids: ['uploadId'],
    defaults: { width: null, height: null, thumb: null },
  },
  messageCard: { schema: messageCardSchema, fixture: fx.messageCard, ids: ['userId'] },
  messageRecordItem: {
    schema: messageRecordItemSchema,
    fixture: fx.messageRecordItem,
    ids: [],
    closed: ['type'],
    defaults: noAttachments,
  },
  messageRecord: { schema: messageRecordSchema, fixture: fx.messageRecord, ids: [] },
  messageCall: {
    schema: messageCallSchema,
    fixture: fx.messageCall,
    ids: [],
    closed: ['kind', 'status'],
    defaults: { kind: 'audio' },
  },
  messageReply: {
    schema: messageReplySchema,
    fixture: fx.messageReply,
    ids: ['id', 'senderId'],
    closed: ['type'],
    defaults: { recalled: null },
  },
  messageReaction: { schema: messageReactionSchema, fixture: fx.messageReaction, ids: [] },
  messagePin: { schema: messagePinSchema, fixture: fx.messagePin, ids: ['by'] },
  message: {
    schema: messageSchema,
    fixture: fx.message,
    ids: ['id', 'clientId', 'conversationId', 'senderId'],
    closed: ['type'],
    defaults: {
      ...noAttachments,
      clientId: null,
      record: null,
      call: null,
      replyTo: null,
      mentions: null,
      reactions: null,
      pinned: null,
    },
  },
  messagePage: {
    schema: messagePageSchema,
    fixture: fx.messagePage,
    ids: [],
    defaults: { hasMoreBefore: null, hasMoreAfter: null },
  },
  friendRequest: { schema: friendRequestSchema, fixture: fx.friendRequest, ids: ['id'], defaults: { message: null } },
  friendGroup: { schema: friendGroupSchema, fixture: fx.friendGroup, ids: ['id'] },
  conversationGroup: { schema: conversationGroupSchema, fixture: fx.conversationGroup, ids: ['id'] },
  upload: { schema: uploadSchema, fixture: fx.upload, ids: ['id'] },
  favorite: {
    schema: favoriteSchema,
    fixture: fx.favorite,
    ids: ['id', 'sourceSenderId'],
    closed: ['type'],
    defaults: { ...noAttachments, record: null },
  },
  sticker: { schema: stickerSchema, fixture: fx.sticker, ids: ['id', 'uploadId'] },
  momentImage: { schema: momentImageSchema, fixture: fx.momentImage, ids: ['uploadId'] },
  momentComment: { schema: momentCommentSchema, fixture: fx.momentComment, ids: ['id'], defaults: { replyTo: null } },
  momentPost: { schema: momentPostSchema, fixture: fx.momentPost, ids: ['id'] },
  startedCall: { schema: startedCallSchema, fixture: fx.startedCall, ids: ['id', 'calleeId'] },
  invitedCall: {
    schema: invitedCallSchema,
    fixture: fx.invitedCall,
    ids: ['id', 'conversationId'],
    closed: ['kind'],
    defaults: { kind: 'audio' },
  },
  turnCredentials: { schema: turnCredentialsSchema, fixture: fx.turnCredentials, ids: [] },
  discussion: {
    schema: discussionSchema,
    fixture: fx.discussion,
    ids: ['id', 'hostId'],
    closed: ['type', 'visibility'],
    defaults: { status: 'ended', endedAt: null },
  },
  discussionMessage: { schema: discussionMessageSchema, fixture: fx.discussionMessage, ids: ['id', 'senderId'] },
};

const memberCases = Object.entries(kinds).flatMap(([name, kind]) =>
  Object.keys(kind.fixture).map((member) => [name, member] as const),
);

describe('every record kind read with each member of each wrong type', () => {
  it.each(Object.keys(kinds))('%s: the valid record reads unchanged', (name) => {
    const { schema, fixture } = kinds[name]!;
    expectReading(() => readRecord(name, schema, fixture), { read: fixture }, name, '', name);
  });

  it.each(memberCases)('%s.%s', (name, member) => {
    const kind = kinds[name]!;
    for (const [label, wrong] of WRONG_VALUES) {
      const outcome = expectedOutcome(kind.fixture, member, wrong, kind);
      expectReading(() => readRecord(name, kind.schema, { ...kind.fixture, [member]: wrong }), outcome, name, member, label);
    }
  });
});

describe('ids', () => {
  const idCases = Object.entries(kinds).flatMap(([name, kind]) => kind.ids.map((member) => [name, member] as const));

  it.each(idCases)('%s.%s refuses the names every object inherits', (name, member) => {
    const kind = kinds[name]!;
    for (const inherited of INHERITED_NAMES) {
      const outcome = member in (kind.defaults ?? {}) ? { read: { ...kind.fixture, [member]: kind.defaults?.[member] } } : { dropped: true as const };
      expectReading(() => readRecord(name, kind.schema, { ...kind.fixture, [member]: inherited }), outcome, name, member, inherited);
    }
  });

  it('a text that merely contains such a name is an id like any other', () => {
    expect(readRecord('user', userSchema, { ...fx.user, id: '__proto__x' })?.id).toBe('__proto__x');
    expect(readRecord('user', userSchema, { ...fx.user, id: 'my constructor' })?.id).toBe('my constructor');
  });
});

describe('lists', () => {
  it.each([
    ['message', 'reactions', 'messageReaction', 'emoji'],
    ['messageRecord', 'items', 'messageRecordItem', 'senderName'],
    ['messagePage', 'messages', 'message', 'senderId'],
    ['momentPost', 'images', 'momentImage', 'url'],
    ['momentPost', 'likes', 'userRef', 'name'],
    ['momentPost', 'comments', 'momentComment', 'author'],
  ] as const)('%s.%s keeps the %s entries that can be read and names each dropped one', (name, member, entryKind, required) => {
    const { schema, fixture } = kinds[name]!;
    const entry = kinds[entryKind]!.fixture;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const read = readRecord(name, schema, { ...fixture, [member]: [{ ...entry, [required]: 42 }, entry, 'x', entry] });
    expect(read).toEqual({ ...fixture, [member]: [entry, entry] });
    expect(warn.mock.calls.map(([line]) => String(line))).toEqual([
      expect.stringMatching(new RegExp(`^${entryKind}: dropped, ${required} is not`)),
      `${entryKind}: dropped, not an object`,
    ]);
    warn.mockRestore();
  });

  it.each([
    ['message', 'mentions'],
    ['messageReaction', 'userIds'],
  ] as const)('%s.%s keeps only the plain ids', (name, member) => {
    const { schema, fixture } = kinds[name]!;
    const read = readRecord(name, schema, { ...fixture, [member]: ['u1', 7, null, '__proto__', 'constructor', { id: 'u2' }, 'u3'] });
    expect(read).toEqual({ ...fixture, [member]: ['u1', 'u3'] });
  });

  it.each([
    ['messageRecord', 'preview'],
    ['turnCredentials', 'urls'],
  ] as const)('%s.%s keeps only the texts', (name, member) => {
    const { schema, fixture } = kinds[name]!;
    const read = readRecord(name, schema, { ...fixture, [member]: ['a', 1, null, ['b'], 'c'] });
    expect(read).toEqual({ ...fixture, [member]: ['a', 'c'] });
  });
});

describe('members the server never gives', () => {
  it('reads a pending, failed or media type sent by the server as absent', () => {
    const read = readRecord('message', messageSchema, {
      ...fx.message,
      pending: true,
      failed: true,
      image: { ...fx.messageImage, mime: 'image/png' },
    });
    expect(read).not.toHaveProperty('pending', true);
    expect(read).not.toHaveProperty('failed', true);
    expect(read?.image).not.toHaveProperty('mime', 'image/png');
  });

  it('leaves members that are not the record’s own out', () => {
    expect(readRecord('upload', uploadSchema, { id: 'up1', url: '/media/up1', owner: 'u1' })).toEqual({ id: 'up1' });
  });
});

describe('records as the server sends them, optional members left out', () => {
  it.each([
    ['conversation', ['peer', 'lastMessage', 'memberCount', 'ownerId', 'avatarColor', 'avatarUrl', 'nameCustomized', 'announcement', 'joinCode', 'searchable', 'muteAll', 'myMuteUntil']],
    ['message', ['image', 'file', 'voice', 'video', 'card', 'record', 'call', 'replyTo', 'mentions', 'reactions', 'pinned', 'clientId']],
    ['user', Object.keys(userDefaults)],
  ] as const)('a %s reads with them still absent', (name, optional) => {
    const { schema, fixture } = kinds[name]!;
    const sent = Object.fromEntries(Object.entries(fixture).filter(([key]) => !(optional as readonly string[]).includes(key)));
    const read = readRecord(name, schema, sent) as JsonRecord;
    expect(read).toEqual(sent);
    for (const key of optional) expect(key in read, key).toBe(false);
  });
});

describe('prototype pollution', () => {
  const polluted = '{"__proto__": {"polluted": 1}, "constructor": {"prototype": {"polluted": 2}}}';

  it('members named __proto__, of a record and of a record in it, reach no prototype', () => {
    const text = JSON.stringify(fx.message)
      .replace(/^\{/, '{"__proto__": {"polluted": 1},')
      .replace('"image":{', '"image":{"__proto__":{"polluted":1},');
    const read = readRecord('message', messageSchema, JSON.parse(text)) as JsonRecord;
    expect(read).toEqual(fx.message);
    expect(Object.getPrototypeOf(read)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(read.image)).toBe(Object.prototype);
    expect(Object.keys(read)).not.toContain('__proto__');
    expect(({} as JsonRecord).polluted).toBeUndefined();
  });

  it('a record that is nothing but such members is no record', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(readRecord('user', userSchema, JSON.parse(polluted))).toBeNull();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(({} as JsonRecord).polluted).toBeUndefined();
    warn.mockRestore();
  });
});
