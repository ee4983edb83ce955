import { describe, expect, it, vi } from 'vitest';
import { parseWsEvent, type WsEventType } from '../../events';
import * as fx from '../fixtures.test-support';
import {
  INHERITED_NAMES,
  WRONG_VALUES,
  expectReading,
  expectedOutcome,
  type JsonRecord,
  type RecordRules,
} from './wrongValues.test-support';

interface EventCase extends RecordRules {
  payload: JsonRecord;
}

const offer = { sdp: { type: 'offer', sdp: 'v=0' } };
const handRaised = { app: { hand: true, micOn: false } };

// Every event of the table, the client's own included, with the defaults of its members: the
// sender's id of a message, a signal of no known form (empty), an end of no known reason (null).
const events: Record<WsEventType, EventCase> = {
  connection: { payload: { online: true } },
  reconnected: { payload: {} },
  'auth-expired': { payload: {} },
  'message.new': { payload: { message: fx.message, conversation: fx.conversation, clientId: 'k1' }, defaults: { clientId: null } },
  'conversation.read': { payload: { conversationId: 'c1', userId: 'u2', seq: 9 } },
  'friend.request': { payload: { request: fx.friendRequest } },
  'friend.accepted': { payload: { friend: fx.user, conversation: fx.conversation } },
  'friend.request.handled': { payload: { requestId: 'r1' } },
  'friend.removed': { payload: { userId: 'u2' } },
  presence: { payload: { userId: 'u2', online: false } },
  'user.updated': { payload: { user: fx.user } },
  'user.avatar-updated': { payload: {} },
  'conversation.upsert': { payload: { conversation: fx.conversation } },
  'conversation.removed': { payload: { conversationId: 'c1' } },
  'conversation.join-request': { payload: { request: fx.joinRequest } },
  'message.pinned': { payload: { conversationId: 'c1', message: fx.message } },
  'message.unpinned': { payload: { conversationId: 'c1', messageId: 'm1' } },
  'message.updated': { payload: { conversationId: 'c1', message: fx.message } },
  'message.reaction': { payload: { conversationId: 'c1', messageId: 'm1', reactions: [fx.messageReaction] } },
  typing: { payload: { conversationId: 'c1', userId: 'u2' } },
  'moment.new': { payload: { post: fx.momentPost } },
  'call.invite': { payload: { call: fx.invitedCall, from: fx.userRef } },
  'call.accepted': { payload: { callId: 'k1' } },
  'call.signal': { payload: { callId: 'k1', data: offer }, defaults: { data: {} } },
  'call.ended': { payload: { callId: 'k1', reason: 'hangup' }, defaults: { reason: null }, closed: ['reason'] },
  'discussion.invite': { payload: { discussion: { id: 'd1', title: '周会' }, from: fx.userRef } },
  'discussion.member-joined': { payload: { discussionId: 'd1', user: fx.userRef } },
  'discussion.member-left': { payload: { discussionId: 'd1', userId: 'u2' } },
  'discussion.signal': { payload: { discussionId: 'd1', from: 'u2', data: handRaised }, defaults: { data: {} } },
  'discussion.message': { payload: { discussionId: 'd1', message: fx.discussionMessage } },
  'discussion.ended': { payload: { discussionId: 'd1' } },
};

// The members that hold an id, at the top of each event.
const ID_MEMBERS = new Set(['conversationId', 'userId', 'messageId', 'requestId', 'callId', 'discussionId', 'from', 'clientId']);

const parse = (event: unknown) => parseWsEvent(JSON.stringify(event));

const memberCases = Object.entries(events).flatMap(([type, { payload }]) =>
  Object.keys(payload).map((member) => [type, member] as const),
);

describe('every live event read with each member of each wrong type', () => {
  it.each(Object.keys(events))('%s as sent reads unchanged', (type) => {
    const event = { type, ...events[type as WsEventType].payload };
    expectReading(() => parse(event), { read: event }, type, '', type);
  });

  it.each(memberCases)('%s: %s', (type, member) => {
    const rules = events[type as WsEventType];
    const fixture = { type, ...rules.payload };
    for (const [label, wrong] of WRONG_VALUES) {
      const outcome = expectedOutcome(fixture, member, wrong, rules);
      expectReading(() => parse({ ...fixture, [member]: wrong }), outcome, type, member, label);
    }
  });

  it.each(memberCases.filter(([, member]) => ID_MEMBERS.has(member)))('%s: %s refuses the names every object inherits', (type, member) => {
    const rules = events[type as WsEventType];
    const fixture = { type, ...rules.payload };
    for (const inherited of INHERITED_NAMES) {
      const outcome =
        member in (rules.defaults ?? {}) ? { read: { ...fixture, [member]: rules.defaults?.[member] } } : { dropped: true as const };
      expectReading(() => parse({ ...fixture, [member]: inherited }), outcome, type, member, inherited);
    }
  });
});

describe('events the table does not know and events that are no events', () => {
  it('passes an event of an unknown type on unchanged, members of any kind included', () => {
    const event = { type: 'some.future-event', x: [1], text: { nested: true } };
    expect(parse(event)).toEqual(event);
  });

  it.each([
    ['an unknown type', '{"type":"some.future-event","__proto__":{"polluted":1}}'],
    ['a known type', '{"type":"typing","conversationId":"c1","userId":"u2","__proto__":{"polluted":1}}'],
    ['a member of a record inside', `{"type":"user.updated","user":${JSON.stringify(fx.user).replace(/^\{/, '{"__proto__":{"polluted":1},')}}`],
  ])('a member named __proto__ in %s reaches no prototype', (_label, text) => {
    const event = parseWsEvent(text) as JsonRecord;
    expect(event).not.toBeNull();
    expect(Object.getPrototypeOf(event)).toBe(Object.prototype);
    expect(event.polluted).toBeUndefined();
    expect(({} as JsonRecord).polluted).toBeUndefined();
  });

  it.each(['constructor', '__proto__', 'toString', 'hasOwnProperty'])('an event whose type is %j is passed on as it is', (type) => {
    expect(parse({ type, x: 1 })).toEqual({ type, x: 1 });
  });
});

describe('what the reader makes of single members', () => {
  it.each([
    ['a partial state', { app: { hand: true } }, { app: { hand: true } }],
    ['a state of the wrong kinds', { app: { hand: 'yes', micOn: 1 } }, { app: {} }],
    ['a mute request', { app: { muteRequest: true, hand: true } }, { app: { muteRequest: true } }],
    ['a description', { description: { type: 'answer', sdp: 'v=0' } }, { description: { type: 'answer', sdp: 'v=0' } }],
    ['a description of no known type', { description: { type: 'x' } }, {}],
    ['a candidate', { candidate: { candidate: 'c', sdpMid: '0', sdpMLineIndex: 0 } }, { candidate: { candidate: 'c', sdpMid: '0', sdpMLineIndex: 0 } }],
  ])('a discussion signal with %s', (_label, data, read) => {
    expect(parse({ type: 'discussion.signal', discussionId: 'd1', from: 'u2', data })).toEqual({
      type: 'discussion.signal',
      discussionId: 'd1',
      from: 'u2',
      data: read,
    });
  });

  it.each([
    ['an offer', offer, offer],
    ['an sdp of another type', { sdp: { type: 'pranswer', sdp: 'v=0' } }, {}],
    ['a candidate of the wrong kinds', { candidate: { candidate: 7, sdpMid: [] } }, { candidate: { sdpMid: null } }],
  ])('a call signal with %s', (_label, data, read) => {
    expect(parse({ type: 'call.signal', callId: 'k1', data })).toEqual({ type: 'call.signal', callId: 'k1', data: read });
  });

  it('an invitation to a call of no known kind is an audio call', () => {
    expect(parse({ type: 'call.invite', call: { ...fx.invitedCall, kind: 'hologram' }, from: fx.userRef })).toMatchObject({
      call: { kind: 'audio' },
    });
  });

  it('a new moment without its post is dropped with one line', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(parse({ type: 'moment.new', post: null })).toBeNull();
    expect(warn.mock.calls).toEqual([['moment.new: dropped, post is not an object']]);
    warn.mockRestore();
  });

  it('a new message whose sender is no text is dropped with one line naming it', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(parse({ type: 'message.new', message: { ...fx.message, senderId: 5 }, conversation: fx.conversation })).toBeNull();
    expect(warn.mock.calls).toEqual([['message.new: dropped, message.senderId is not a text']]);
    warn.mockRestore();
  });

  it('a 10 MB message text is still a text', () => {
    const text = 'x'.repeat(10 * 1024 * 1024);
    const event = parse({ type: 'message.new', message: { ...fx.message, text }, conversation: fx.conversation });
    expect(event).toMatchObject({ message: { text } });
  });
});
