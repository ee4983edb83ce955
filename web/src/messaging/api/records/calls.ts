// One-to-one calls and discussion rooms.

import { z } from 'zod';
import { flag, id, ifGiven, int, num, optional, text, textList } from '../read/members';
import { callKindSchema } from './messages';
import { userRefSchema } from './users';

export const startedCallSchema = z.object({
  id,
  calleeId: id,
});

/** A call as returned when I start it. */
export type StartedCall = z.output<typeof startedCallSchema>;

export const invitedCallSchema = z.object({
  id,
  conversationId: id,
  kind: callKindSchema,
});

/** A call as carried by an invitation event. */
export type InvitedCall = z.output<typeof invitedCallSchema>;

export type Call = StartedCall | InvitedCall;

/** An ICE candidate in its standard serialised form. */
const iceCandidateSchema = z.object({
  candidate: ifGiven(text),
  sdpMid: optional(text),
  sdpMLineIndex: optional(num),
  usernameFragment: optional(text),
});

const sessionDescriptionSchema = z.object({
  type: z.enum(['offer', 'answer', 'pranswer', 'rollback']),
  sdp: ifGiven(text),
});

// A signal of none of the known forms counts as empty: its receiver acts on nothing in it.
const emptySignalSchema = z.object({});
const emptySignal = (): z.output<typeof emptySignalSchema> => ({});

export const callSignalSchema = z
  .union([
    z.object({ sdp: z.object({ type: z.enum(['offer', 'answer']), sdp: text }) }),
    z.object({ candidate: iceCandidateSchema }),
    emptySignalSchema,
  ])
  .catch(emptySignal);

export type CallSignal = z.output<typeof callSignalSchema>;

export const turnCredentialsSchema = z.object({
  urls: textList,
  username: text,
  credential: text,
  /** Validity in seconds. */
  ttlSec: num,
});

export type TurnCredentials = z.output<typeof turnCredentialsSchema>;

const discussionTypeSchema = z.enum(['meeting', 'game', 'study', 'chat', 'other']);

export type DiscussionType = z.output<typeof discussionTypeSchema>;

const discussionVisibilitySchema = z.enum(['public', 'private']);

export type DiscussionVisibility = z.output<typeof discussionVisibilitySchema>;

export const discussionSchema = z.object({
  id,
  title: text,
  type: discussionTypeSchema,
  visibility: discussionVisibilitySchema,
  /** "live" while in progress; any other value means ended. */
  status: text.catch('ended'),
  host: userRefSchema,
  hostId: id,
  /** People inside now. */
  liveCount: int,
  /** Join code of digits. */
  code: text,
  createdAt: text,
  endedAt: optional(text),
});

export type Discussion = z.output<typeof discussionSchema>;

export const discussionMessageSchema = z.object({
  id,
  senderId: id,
  text,
  createdAt: text,
});

export type DiscussionMessage = z.output<typeof discussionMessageSchema>;

export const peerAppStateSchema = z.object({
  /** Hand raised. */
  hand: flag,
  micOn: flag,
});

export type PeerAppState = z.output<typeof peerAppStateSchema>;

export const discussionSignalSchema = z
  .union([
    z.object({ app: z.object({ muteRequest: z.literal(true) }) }),
    // A state may carry only what changed; the receiver keeps the rest as it was.
    z.object({ app: z.object({ hand: ifGiven(flag), micOn: ifGiven(flag) }) }),
    z.object({ description: sessionDescriptionSchema }),
    z.object({ candidate: iceCandidateSchema }),
    emptySignalSchema,
  ])
  .catch(emptySignal);

export type DiscussionSignal = z.output<typeof discussionSignalSchema>;
