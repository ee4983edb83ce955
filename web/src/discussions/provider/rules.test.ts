import { describe, expect, it } from 'vitest';
import type { UserRef } from '../../messaging/api/records';
import {
  cameraAllowed,
  ignoresOffer,
  isPolite,
  meshTag,
  mergedPeerState,
  obeysMuteRequest,
  participantsAfterReply,
  signalAction,
  uniqueMessages,
  withMessage,
  withoutParticipant,
  withParticipant,
} from './rules';
import { chatMessage, GUEST, HOST } from './fakes.test-support';

describe('polite role', () => {
  it.each([
    ['u_b', 'u_a', true],
    ['u_a', 'u_b', false],
    ['u_a', 'u_a', false],
    // Plain text order, not numeric: "u_10" sorts before "u_9".
    ['u_10', 'u_9', false],
    [null, 'u_a', false],
    [undefined, '', false],
  ])('me %s against %s is polite: %s', (me, peer, polite) => {
    expect(isPolite(me, peer)).toBe(polite);
  });

  it('gives exactly one side of every pair the polite role', () => {
    for (const [a, b] of [['u_lin', 'u_chen'], ['u_1', 'u_2'], ['', 'u_x']] as const) {
      expect(isPolite(a, b)).not.toBe(isPolite(b, a));
    }
  });
});

describe('offer collisions', () => {
  it.each([
    // An impolite peer ignores an offer while making its own or while not stable.
    [{ descriptionType: 'offer', makingOffer: true, signalingState: 'stable', polite: false }, true],
    [{ descriptionType: 'offer', makingOffer: false, signalingState: 'have-local-offer', polite: false }, true],
    [{ descriptionType: 'offer', makingOffer: false, signalingState: 'stable', polite: false }, false],
    // A polite peer always gives way.
    [{ descriptionType: 'offer', makingOffer: true, signalingState: 'have-local-offer', polite: true }, false],
    // Answers never collide.
    [{ descriptionType: 'answer', makingOffer: true, signalingState: 'have-local-offer', polite: false }, false],
  ] as const)('%o ignored: %s', (check, ignored) => {
    expect(ignoresOffer(check)).toBe(ignored);
  });
});

describe('signals', () => {
  it.each([
    [{ app: { muteRequest: true } }, 'mute-request'],
    [{ app: { muteRequest: true, hand: true } }, 'mute-request'],
    [{ app: { muteRequest: false, hand: true } }, 'app-state'],
    [{ app: { hand: true, micOn: false } }, 'app-state'],
    [{ description: { type: 'offer', sdp: 'x' } }, 'description'],
    [{ candidate: { candidate: 'candidate:1', sdpMid: '0' } }, 'candidate'],
    // An app member wins over anything else in the payload.
    [{ app: { hand: true }, description: { type: 'offer', sdp: 'x' } }, 'app-state'],
    [{ description: 'offer' }, 'none'],
    [{ app: [true] }, 'none'],
    ['text', 'none'],
    [null, 'none'],
    [[{ app: { hand: true } }], 'none'],
  ])('%o reads as %s', (data, kind) => {
    expect(signalAction(data).kind).toBe(kind);
  });

  it.each([
    [undefined, {}, { hand: false, micOn: false }],
    [undefined, { hand: true }, { hand: true, micOn: false }],
    [{ hand: true, micOn: true }, { micOn: false }, { hand: true, micOn: false }],
    [{ hand: true, micOn: true }, { hand: 'yes' }, { hand: true, micOn: true }],
  ])('state %o merged with %o gives %o', (stored, payload, merged) => {
    expect(mergedPeerState(stored, payload)).toEqual(merged);
  });

  it.each([
    [HOST.id, HOST.id, true],
    [HOST.id, GUEST.id, false],
    [undefined, GUEST.id, false],
  ])('host %s, sender %s: mute obeyed %s', (hostId, sender, obeyed) => {
    expect(obeysMuteRequest(hostId, sender)).toBe(obeyed);
  });
});

describe('participants, chat and camera limit', () => {
  it('keeps the join order, appends newcomers once and removes by id', () => {
    let people = withParticipant([HOST], GUEST);
    people = withParticipant(people, { ...HOST, name: '改名' });
    expect(people.map((person) => person.id)).toEqual([HOST.id, GUEST.id]);
    expect(people[0]!.name).toBe(HOST.name);
    expect(withoutParticipant(people, HOST.id)).toEqual([GUEST]);
    expect(withoutParticipant(people, 'u_nobody')).toEqual(people);
  });

  const THIRD: UserRef = { id: 'u_wu', name: '吴' };
  it.each<[string, [string, UserRef | null][], string[]]>([
    ['nobody came or went', [], [HOST.id, GUEST.id]],
    ['one it names went', [[HOST.id, null]], [GUEST.id]],
    ['newcomers follow in the order they came', [[THIRD.id, THIRD], ['u_x', null]], [HOST.id, GUEST.id, THIRD.id]],
    ['one it names came again keeps its place', [[HOST.id, HOST]], [HOST.id, GUEST.id]],
  ])('the people after a join reply when %s', (_what, changes, ids) => {
    expect(participantsAfterReply([HOST, GUEST], new Map(changes)).map((person) => person.id)).toEqual(ids);
  });

  it('shows a message once however often its id arrives', () => {
    const chat = withMessage(withMessage([chatMessage('m1')], chatMessage('m2')), chatMessage('m1', '重复'));
    expect(chat.map((message) => message.text)).toEqual(['消息 m1', '消息 m2']);
    expect(uniqueMessages([chatMessage('a'), chatMessage('b'), chatMessage('a')]).map((m) => m.id)).toEqual(['a', 'b']);
  });

  it.each([
    [0, true],
    [3, true],
    [4, false],
    [7, false],
  ])('%i others in the room: cameras allowed %s', (others, allowed) => {
    expect(cameraAllowed(others)).toBe(allowed);
  });

  it('tags a connection with the first eight characters of the peer id', () => {
    expect(meshTag('u_abcdefghij')).toBe('mesh:u_abcdef');
    expect(meshTag('u_a')).toBe('mesh:u_a');
  });
});
