import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../error';
import { installFakeFetch, json } from '../fakeFetch.test-support';
import * as fx from '../fixtures.test-support';
import { WRONG_VALUES, expectedOutcome, type JsonRecord, type RecordRules } from '../read/wrongValues.test-support';
import * as endpoints from './index';

type Endpoint = (...args: unknown[]) => Promise<unknown>;
const byName = endpoints as unknown as Record<string, Endpoint>;

let wire: ReturnType<typeof installFakeFetch>;

beforeEach(() => {
  wire = installFakeFetch();
});

afterEach(() => {
  vi.restoreAllMocks();
});

interface ReadReply extends RecordRules {
  args: unknown[];
  reply: JsonRecord;
  /** Members that are maps, where an empty object is a valid value. */
  maps?: readonly string[];
}

const conversationReply = { conversation: fx.conversation };
const membersReply = { members: [fx.member] };
const discussionReply = { discussion: fx.discussion };

// Every endpoint whose reply is read, with a valid reply and the defaults of its members.
const readReplies: Record<string, ReadReply> = {
  apiGetMe: { args: [], reply: { user: fx.user } },
  apiSetSignature: { args: ['忙'], reply: { user: fx.user } },
  apiSetName: { args: ['小明'], reply: { user: fx.user } },
  apiSearchUsers: { args: ['li'], reply: { users: [fx.user] } },
  apiGetUser: { args: ['u1'], reply: { user: fx.user } },
  apiGetTurnCredentials: { args: [], reply: fx.turnCredentials },
  apiGetFriends: { args: [], reply: { friends: [fx.user] } },
  apiGetFriendRequests: { args: [], reply: { incoming: [fx.friendRequest], outgoing: [fx.friendRequest] } },
  apiSendFriendRequest: { args: ['u2'], reply: { request: fx.friendRequest }, defaults: { accepted: undefined } },
  apiAcceptFriendRequest: { args: ['r1'], reply: { friend: fx.user, conversation: fx.conversation } },
  apiGetFriendGroups: { args: [], reply: { groups: [fx.friendGroup], assignments: fx.assignments }, maps: ['assignments'] },
  apiCreateFriendGroup: { args: ['同事'], reply: { group: fx.friendGroup } },
  apiRenameFriendGroup: { args: ['fg1', '家人'], reply: { group: fx.friendGroup } },
  apiGetConvGroups: { args: [], reply: { groups: [fx.conversationGroup], assignments: fx.assignments }, maps: ['assignments'] },
  apiCreateConvGroup: { args: ['工作'], reply: { group: fx.conversationGroup } },
  apiRenameConvGroup: { args: ['cg1', '项目'], reply: { group: fx.conversationGroup } },
  apiGetConversations: { args: [], reply: { conversations: [fx.conversation] } },
  apiOpenConversationWith: { args: ['u1'], reply: conversationReply },
  apiGetMessages: { args: ['c1'], reply: fx.messagePage, defaults: { hasMoreBefore: null, hasMoreAfter: null } },
  apiSendMessage: { args: ['c1', { text: '早', clientId: 'k1' }], reply: { message: fx.message } },
  apiSearchMessages: { args: ['早'], reply: { messages: [fx.message] } },
  apiSearchConversationMessages: { args: ['c1', '早'], reply: { messages: [fx.message], hasMore: true } },
  apiPinMessage: { args: ['c1', 'm1'], reply: { message: fx.message } },
  apiGetPins: { args: ['c1'], reply: { messages: [fx.message] } },
  apiRecallMessage: { args: ['c1', 'm1'], reply: { message: fx.message } },
  apiPinConversation: { args: ['c1'], reply: conversationReply },
  apiUnpinConversation: { args: ['c1'], reply: conversationReply },
  apiMuteConversation: { args: ['c1'], reply: conversationReply },
  apiUnmuteConversation: { args: ['c1'], reply: conversationReply },
  apiCreateGroupConversation: { args: [['u1', 'u2']], reply: conversationReply },
  apiGetMembers: { args: ['c1'], reply: membersReply },
  apiInviteMembers: { args: ['c1', ['u3']], reply: membersReply },
  apiRenameGroupConversation: { args: ['c1', '新名'], reply: conversationReply },
  apiSetGroupAdmin: { args: ['c1', 'u2'], reply: membersReply },
  apiRemoveGroupAdmin: { args: ['c1', 'u2'], reply: membersReply },
  apiTransferOwner: { args: ['c1', 'u2'], reply: conversationReply },
  apiSetGroupAnnouncement: { args: ['c1', '公告'], reply: conversationReply },
  apiSetGroupAvatar: { args: ['c1', null], reply: conversationReply },
  apiSetGroupSearchable: { args: ['c1', true], reply: conversationReply },
  apiSetMuteAll: { args: ['c1', true], reply: conversationReply },
  apiMuteMember: { args: ['c1', 'u2', 600], reply: membersReply },
  apiUnmuteMember: { args: ['c1', 'u2'], reply: membersReply },
  apiSearchGroups: { args: ['读书'], reply: { groups: [fx.groupSearchHit] } },
  apiJoinGroupByCode: { args: ['123456789'], reply: { joined: true, conversation: fx.conversation } },
  apiGetAllJoinRequests: { args: [], reply: { requests: [fx.joinRequest] } },
  apiGetJoinRequests: { args: ['c1'], reply: { requests: [fx.joinRequest] } },
  apiApproveJoinRequest: { args: ['c1', 'j1'], reply: membersReply },
  apiGetBlocks: { args: [], reply: { users: [fx.user] } },
  apiGetFavorites: { args: [], reply: { favorites: [fx.favorite], hasMore: false } },
  apiGetStickers: { args: [], reply: { stickers: [fx.sticker] } },
  apiAddSticker: { args: ['up1'], reply: { sticker: fx.sticker } },
  apiStartCall: { args: ['c1'], reply: { call: fx.startedCall } },
  apiGetDiscussions: { args: [], reply: { discussions: [fx.discussion] } },
  apiGetDiscussionHistory: { args: [], reply: { discussions: [fx.discussion] } },
  apiCreateDiscussion: { args: [{ title: '周会', type: 'meeting', visibility: 'public' }], reply: discussionReply },
  apiJoinDiscussion: { args: ['d1'], reply: { discussion: fx.discussion, participants: [fx.userRef] } },
  apiJoinDiscussionByCode: { args: ['246810'], reply: discussionReply },
  apiSendDiscussionMessage: { args: ['d1', '大家好'], reply: { message: fx.discussionMessage } },
  apiGetDiscussionMessages: { args: ['d1'], reply: { messages: [fx.discussionMessage] } },
  apiGetMoments: { args: [], reply: { posts: [fx.momentPost], hasMore: true } },
  apiCreateMoment: { args: [{ text: '晴' }], reply: { post: fx.momentPost } },
  apiAddMomentComment: { args: ['p1', '赞'], reply: { comment: fx.momentComment } },
};

const exported = Object.keys(endpoints).filter((name) => /^api[A-Z]/.test(name) && typeof byName[name] === 'function');
const ignored = exported.filter((name) => !(name in readReplies));

async function call(name: string, args: unknown[]): Promise<unknown> {
  return (byName[name] as Endpoint)(...args);
}

async function outcomeOf(name: string, args: unknown[], body: unknown): Promise<unknown> {
  wire.answer(json(body));
  return call(name, args).catch((error: unknown) => error);
}

const memberCases = Object.entries(readReplies).flatMap(([name, { reply }]) =>
  Object.keys(reply).map((member) => [name, member] as const),
);

describe('every reply that is read', () => {
  it('the read and the ignored ones are every endpoint', () => {
    expect(ignored).toHaveLength(101 - Object.keys(readReplies).length);
    for (const name of Object.keys(readReplies)) expect(exported, name).toContain(name);
  });

  it.each(Object.keys(readReplies))('%s resolves with its valid reply', async (name) => {
    const { args, reply } = readReplies[name]!;
    await expect(outcomeOf(name, args, reply)).resolves.toEqual(reply);
  });

  it.each(memberCases)('%s: %s of each wrong type', async (name, member) => {
    const rules = readReplies[name]!;
    for (const [label, wrong] of WRONG_VALUES) {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      const result = await outcomeOf(name, rules.args, { ...rules.reply, [member]: wrong });
      const isMap = rules.maps?.includes(member) && typeof wrong === 'object' && wrong !== null && !Array.isArray(wrong);
      const outcome = isMap ? { read: { ...rules.reply, [member]: wrong } } : expectedOutcome(rules.reply, member, wrong, rules);
      if ('read' in outcome) {
        expect(result, label).toEqual(outcome.read);
        expect(warn, label).not.toHaveBeenCalled();
      } else {
        expect(result, label).toBeInstanceOf(ApiError);
        expect(result, label).toMatchObject({ status: 200, code: 'UNKNOWN' });
        expect(warn, label).toHaveBeenCalledTimes(1);
        expect(String(warn.mock.calls[0]?.[0]), label).toMatch(new RegExp(`: dropped, ${member}[ .]`));
      }
      warn.mockRestore();
    }
  });

  it.each(Object.keys(readReplies))('%s fails a reply that is no object', async (name) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    for (const body of [null, 'ok', [readReplies[name]!.reply]]) {
      await expect(outcomeOf(name, readReplies[name]!.args, body)).resolves.toBeInstanceOf(ApiError);
    }
  });

  it.each(ignored)('%s reads nothing from its reply, whatever it holds', async (name) => {
    const fn = byName[name] as Endpoint;
    const args = Array<string>(fn.length - 1).fill('x');
    for (const body of [{ error: 1 }, [1], 'ok', null]) {
      await expect(outcomeOf(name, args, body)).resolves.toBeUndefined();
    }
  });
});

describe('lists in replies', () => {
  it('a history page keeps its readable messages when one of them is malformed', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const broken = { ...fx.message, id: 'm2', senderId: { id: 'u1' } };
    const page = await outcomeOf('apiGetMessages', ['c1'], { ...fx.messagePage, messages: [fx.message, broken, fx.message] });
    expect(page).toEqual({ ...fx.messagePage, messages: [fx.message, fx.message] });
    expect(warn.mock.calls).toEqual([['message: dropped, senderId is not a text']]);
  });

  it('conversations whose id names an inherited member are left out', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const conversations = ['__proto__', 'constructor', 'c2'].map((id) => ({ ...fx.conversation, id }));
    const read = (await outcomeOf('apiGetConversations', [], { conversations })) as { conversations: JsonRecord[] };
    expect(read.conversations.map((c) => c.id)).toEqual(['c2']);
  });

  it('group assignments keep only plain ids as keys and in their lists', async () => {
    const assignments = '{"__proto__":["fg1"],"constructor":["fg1"],"u1":["fg1",7,"toString"],"u2":"fg2"}';
    wire.answer(new Response(`{"groups":[],"assignments":${assignments}}`, { status: 200 }));
    const read = (await endpoints.apiGetFriendGroups()) as { assignments: Record<string, string[]> };
    expect(read.assignments).toEqual({ u1: ['fg1'] });
    expect(Object.getPrototypeOf(read.assignments)).toBe(Object.prototype);
    expect(Object.keys(read.assignments)).toEqual(['u1']);
  });

  it('a join that filed a request comes without a conversation', async () => {
    for (const conversation of [null, undefined, fx.conversation]) {
      await expect(outcomeOf('apiJoinGroupByCode', ['123456789'], { joined: false, conversation })).resolves.toEqual({
        joined: false,
        conversation: null,
      });
    }
  });

  it('a friend request reply that accepted at once carries the friendship', async () => {
    const accepted = { accepted: true, friend: fx.user, conversation: fx.conversation };
    await expect(outcomeOf('apiSendFriendRequest', ['u2'], accepted)).resolves.toEqual(accepted);
  });
});
