import { beforeEach, describe, expect, it } from 'vitest';
import { MESSAGING_BASE_URL } from '../baseUrl';
import { ApiError } from '../error';
import { installFakeFetch } from '../fakeFetch.test-support';
import { everyReply } from '../fixtures.test-support';
import * as endpoints from './index';

type Endpoint = (...args: unknown[]) => Promise<unknown>;
const byName = endpoints as unknown as Record<string, Endpoint>;

let wire: ReturnType<typeof installFakeFetch>;

beforeEach(() => {
  wire = installFakeFetch(everyReply);
});

function sentBody(): unknown {
  const { body } = wire.last();
  return body === undefined ? undefined : JSON.parse(body as string);
}

const signal = { sdp: { type: 'offer', sdp: 'v=0' } };
const peerState = { app: { hand: true, micOn: false } };

// name, arguments, method, path, body (undefined: none)
const catalogue: Array<[string, unknown[], string, string, unknown]> = [
  // Me and other users
  ['apiGetMe', [], 'GET', '/api/me', undefined],
  ['apiSetSignature', ['忙碌中'], 'PATCH', '/api/me', { signature: '忙碌中' }],
  ['apiSetName', ['小明'], 'PATCH', '/api/me', { name: '小明' }],
  ['apiNotifyAvatarUpdated', [], 'POST', '/api/me/avatar-updated', undefined],
  ['apiSearchUsers', ['li'], 'GET', '/api/users/search?q=li', undefined],
  ['apiGetUser', ['u1'], 'GET', '/api/users/u1', undefined],
  ['apiGetTurnCredentials', [], 'GET', '/api/turn-credentials', undefined],
  // Friends and friend requests
  ['apiGetFriends', [], 'GET', '/api/friends', undefined],
  ['apiSetFriendRemark', ['u1', ''], 'PUT', '/api/friends/u1/remark', { remark: '' }],
  ['apiRemoveFriend', ['u1'], 'DELETE', '/api/friends/u1', undefined],
  ['apiGetFriendRequests', [], 'GET', '/api/friends/requests', undefined],
  ['apiSendFriendRequest', ['u1', '你好'], 'POST', '/api/friends/requests', { toUserId: 'u1', message: '你好' }],
  ['apiAcceptFriendRequest', ['r1'], 'POST', '/api/friends/requests/r1/accept', undefined],
  ['apiDeclineFriendRequest', ['r1'], 'POST', '/api/friends/requests/r1/decline', undefined],
  // Friend groups
  ['apiGetFriendGroups', [], 'GET', '/api/friend-groups', undefined],
  ['apiCreateFriendGroup', ['同事'], 'POST', '/api/friend-groups', { name: '同事' }],
  ['apiRenameFriendGroup', ['fg1', '家人'], 'PATCH', '/api/friend-groups/fg1', { name: '家人' }],
  ['apiSetFriendGroupOrder', ['fg1', 2], 'PATCH', '/api/friend-groups/fg1', { sortOrder: 2 }],
  ['apiDeleteFriendGroup', ['fg1'], 'DELETE', '/api/friend-groups/fg1', undefined],
  ['apiAddFriendToGroup', ['u1', 'fg1'], 'PUT', '/api/friend-groups/fg1/members/u1', undefined],
  ['apiRemoveFriendFromGroup', ['u1', 'fg1'], 'DELETE', '/api/friend-groups/fg1/members/u1', undefined],
  // Conversation groups
  ['apiGetConvGroups', [], 'GET', '/api/conversation-groups', undefined],
  ['apiCreateConvGroup', ['工作'], 'POST', '/api/conversation-groups', { name: '工作' }],
  ['apiRenameConvGroup', ['cg1', '项目'], 'PATCH', '/api/conversation-groups/cg1', { name: '项目' }],
  ['apiSetConvGroupOrder', ['cg1', 1], 'PATCH', '/api/conversation-groups/cg1', { sortOrder: 1 }],
  ['apiDeleteConvGroup', ['cg1'], 'DELETE', '/api/conversation-groups/cg1', undefined],
  ['apiAssignConvToGroup', ['c1', 'cg1'], 'PUT', '/api/conversation-groups/cg1/members/c1', undefined],
  ['apiUnassignConvFromGroup', ['c1', 'cg1'], 'DELETE', '/api/conversation-groups/cg1/members/c1', undefined],
  // Conversations, messages and reading
  ['apiGetConversations', [], 'GET', '/api/conversations', undefined],
  ['apiOpenConversationWith', ['u1'], 'POST', '/api/conversations/with/u1', undefined],
  ['apiGetMessages', ['c1'], 'GET', '/api/conversations/c1/messages', undefined],
  [
    'apiSendMessage',
    ['c1', { text: '早', clientId: 'k1' }],
    'POST',
    '/api/conversations/c1/messages',
    { text: '早', clientId: 'k1' },
  ],
  [
    'apiForwardMessage',
    ['c2', { sourceConversationId: 'c1', messageId: 'm1', clientId: 'k2' }],
    'POST',
    '/api/conversations/c2/messages/forward',
    { sourceConversationId: 'c1', messageId: 'm1', clientId: 'k2' },
  ],
  [
    'apiMergeForwardMessages',
    ['c2', { sourceConversationId: 'c1', messageIds: ['m1', 'm2'], clientId: 'k3' }],
    'POST',
    '/api/conversations/c2/messages/merge-forward',
    { sourceConversationId: 'c1', messageIds: ['m1', 'm2'], clientId: 'k3' },
  ],
  ['apiMarkRead', ['c1', 42], 'POST', '/api/conversations/c1/read', { seq: 42 }],
  ['apiSendTyping', ['c1'], 'POST', '/api/conversations/c1/typing', undefined],
  ['apiSearchMessages', ['hi', { limit: 5 }], 'GET', '/api/messages/search?q=hi&limit=5', undefined],
  [
    'apiSearchConversationMessages',
    ['c1', 'hi', { limit: 20, before: 9 }],
    'GET',
    '/api/conversations/c1/messages/search?q=hi&limit=20&before=9',
    undefined,
  ],
  ['apiPinMessage', ['c1', 'm1'], 'POST', '/api/conversations/c1/messages/m1/pin', undefined],
  ['apiUnpinMessage', ['c1', 'm1'], 'DELETE', '/api/conversations/c1/messages/m1/pin', undefined],
  ['apiGetPins', ['c1'], 'GET', '/api/conversations/c1/pins', undefined],
  ['apiAddReaction', ['c1', 'm1', '👍'], 'PUT', '/api/conversations/c1/messages/m1/reactions/%F0%9F%91%8D', undefined],
  [
    'apiRemoveReaction',
    ['c1', 'm1', '👍'],
    'DELETE',
    '/api/conversations/c1/messages/m1/reactions/%F0%9F%91%8D',
    undefined,
  ],
  ['apiRecallMessage', ['c1', 'm1'], 'POST', '/api/conversations/c1/messages/m1/recall', undefined],
  // My settings of a conversation
  ['apiPinConversation', ['c1'], 'PUT', '/api/conversations/c1/pin', undefined],
  ['apiUnpinConversation', ['c1'], 'DELETE', '/api/conversations/c1/pin', undefined],
  ['apiMuteConversation', ['c1'], 'PUT', '/api/conversations/c1/mute', undefined],
  ['apiUnmuteConversation', ['c1'], 'DELETE', '/api/conversations/c1/mute', undefined],
  // Groups and their management
  [
    'apiCreateGroupConversation',
    [['u1', 'u2'], '周末'],
    'POST',
    '/api/conversations/group',
    { memberIds: ['u1', 'u2'], name: '周末' },
  ],
  ['apiGetMembers', ['c1'], 'GET', '/api/conversations/c1/members', undefined],
  ['apiInviteMembers', ['c1', ['u3']], 'POST', '/api/conversations/c1/members', { userIds: ['u3'] }],
  ['apiRemoveMember', ['c1', 'u3'], 'DELETE', '/api/conversations/c1/members/u3', undefined],
  ['apiRenameGroupConversation', ['c1', '新名'], 'PATCH', '/api/conversations/c1', { name: '新名' }],
  ['apiDissolveGroup', ['c1'], 'DELETE', '/api/conversations/c1', undefined],
  ['apiSetGroupAdmin', ['c1', 'u2'], 'PUT', '/api/conversations/c1/admins/u2', undefined],
  ['apiRemoveGroupAdmin', ['c1', 'u2'], 'DELETE', '/api/conversations/c1/admins/u2', undefined],
  ['apiTransferOwner', ['c1', 'u2'], 'POST', '/api/conversations/c1/transfer-owner', { toUserId: 'u2' }],
  ['apiSetGroupAnnouncement', ['c1', '公告'], 'PUT', '/api/conversations/c1/announcement', { text: '公告' }],
  ['apiSetGroupAvatar', ['c1', null], 'PUT', '/api/conversations/c1/avatar', { uploadId: null }],
  ['apiSetGroupSearchable', ['c1', true], 'PUT', '/api/conversations/c1/searchable', { on: true }],
  ['apiSetMuteAll', ['c1', false], 'PUT', '/api/conversations/c1/mute-all', { on: false }],
  ['apiMuteMember', ['c1', 'u2', 600], 'PUT', '/api/conversations/c1/members/u2/mute', { durationSec: 600 }],
  ['apiUnmuteMember', ['c1', 'u2'], 'DELETE', '/api/conversations/c1/members/u2/mute', undefined],
  ['apiSearchGroups', ['读书'], 'GET', '/api/conversations/search-groups?q=%E8%AF%BB%E4%B9%A6', undefined],
  [
    'apiJoinGroupByCode',
    ['123456789', '我是小明'],
    'POST',
    '/api/conversations/join-by-code',
    { code: '123456789', message: '我是小明' },
  ],
  ['apiGetAllJoinRequests', [], 'GET', '/api/conversations/join-requests', undefined],
  ['apiGetJoinRequests', ['c1'], 'GET', '/api/conversations/c1/join-requests', undefined],
  ['apiApproveJoinRequest', ['c1', 'j1'], 'POST', '/api/conversations/c1/join-requests/j1/approve', undefined],
  ['apiDeclineJoinRequest', ['c1', 'j1'], 'POST', '/api/conversations/c1/join-requests/j1/decline', undefined],
  // Blocks, favourites and stickers
  ['apiGetBlocks', [], 'GET', '/api/blocks', undefined],
  ['apiBlockUser', ['u1'], 'PUT', '/api/blocks/u1', undefined],
  ['apiUnblockUser', ['u1'], 'DELETE', '/api/blocks/u1', undefined],
  ['apiGetFavorites', [{ before: 30, limit: 20 }], 'GET', '/api/favorites?before=30&limit=20', undefined],
  ['apiAddFavorite', ['c1', 'm1'], 'POST', '/api/favorites', { conversationId: 'c1', messageId: 'm1' }],
  ['apiDeleteFavorite', ['f1'], 'DELETE', '/api/favorites/f1', undefined],
  ['apiGetStickers', [], 'GET', '/api/stickers', undefined],
  ['apiAddSticker', ['up1'], 'POST', '/api/stickers', { uploadId: 'up1' }],
  ['apiDeleteSticker', ['s1'], 'DELETE', '/api/stickers/s1', undefined],
  // One-to-one calls
  ['apiStartCall', ['c1', 'video'], 'POST', '/api/calls', { conversationId: 'c1', kind: 'video' }],
  ['apiAcceptCall', ['k1'], 'POST', '/api/calls/k1/accept', undefined],
  ['apiDeclineCall', ['k1'], 'POST', '/api/calls/k1/decline', undefined],
  ['apiHangupCall', ['k1'], 'POST', '/api/calls/k1/hangup', undefined],
  ['apiSendCallSignal', ['k1', signal], 'POST', '/api/calls/k1/signal', { data: signal }],
  // Discussion rooms
  ['apiGetDiscussions', [], 'GET', '/api/discussions', undefined],
  ['apiGetDiscussionHistory', [], 'GET', '/api/discussions/history', undefined],
  [
    'apiCreateDiscussion',
    [{ title: '周会', type: 'meeting', visibility: 'public' }],
    'POST',
    '/api/discussions',
    { title: '周会', type: 'meeting', visibility: 'public' },
  ],
  ['apiJoinDiscussion', ['d1'], 'POST', '/api/discussions/d1/join', undefined],
  ['apiJoinDiscussionByCode', ['246810'], 'POST', '/api/discussions/join-by-code', { code: '246810' }],
  ['apiLeaveDiscussion', ['d1'], 'POST', '/api/discussions/d1/leave', undefined],
  ['apiEndDiscussion', ['d1'], 'POST', '/api/discussions/d1/end', undefined],
  ['apiInviteToDiscussion', ['d1', ['u1']], 'POST', '/api/discussions/d1/invite', { userIds: ['u1'] }],
  ['apiSendDiscussionSignal', ['d1', 'u2', peerState], 'POST', '/api/discussions/d1/signal', { to: 'u2', data: peerState }],
  ['apiSendDiscussionMessage', ['d1', '大家好'], 'POST', '/api/discussions/d1/messages', { text: '大家好' }],
  ['apiGetDiscussionMessages', ['d1'], 'GET', '/api/discussions/d1/messages', undefined],
  // Moments
  ['apiGetMoments', [{ limit: 20 }], 'GET', '/api/moments?limit=20', undefined],
  ['apiCreateMoment', [{ text: '晴', uploadIds: ['up1'] }], 'POST', '/api/moments', { text: '晴', uploadIds: ['up1'] }],
  ['apiDeleteMoment', ['p1'], 'DELETE', '/api/moments/p1', undefined],
  ['apiLikeMoment', ['p1'], 'PUT', '/api/moments/p1/like', undefined],
  ['apiUnlikeMoment', ['p1'], 'DELETE', '/api/moments/p1/like', undefined],
  ['apiAddMomentComment', ['p1', '赞', 'mc1'], 'POST', '/api/moments/p1/comments', { text: '赞', replyToId: 'mc1' }],
  ['apiDeleteMomentComment', ['p1', 'mc1'], 'DELETE', '/api/moments/p1/comments/mc1', undefined],
];

describe('the endpoint catalogue', () => {
  it('has one function for each of its 101 requests and no other', () => {
    const exported = Object.keys(endpoints).filter((name) => /^api[A-Z]/.test(name) && typeof byName[name] === 'function');
    expect(catalogue).toHaveLength(101);
    expect(exported.sort()).toEqual(catalogue.map(([name]) => name).sort());
  });

  it.each(catalogue)('%s sends the fixed method, path and body', async (name, args, method, path, body) => {
    const fn = byName[name];
    if (!fn) throw new Error(`${name} is not exported`);
    await fn(...args);
    expect(wire.sent).toHaveLength(1);
    expect(wire.last().method).toBe(method);
    expect(wire.last().url).toBe(MESSAGING_BASE_URL + path);
    expect(sentBody()).toEqual(body);
    expect(wire.last().headers['Content-Type']).toBe(body === undefined ? undefined : 'application/json');
  });

  it('hangs up a call whose media never connected with the reason in the body', async () => {
    await endpoints.apiHangupCall('k1', 'failed');
    expect([wire.last().url, sentBody()]).toEqual([`${MESSAGING_BASE_URL}/api/calls/k1/hangup`, { reason: 'failed' }]);
  });

  it('passes an explicit token to every request', async () => {
    for (const [name, args] of catalogue) {
      const fn = byName[name] as Endpoint;
      // Every argument list is padded so the options land in the last parameter.
      await fn(...args, ...Array<undefined>(Math.max(0, fn.length - 1 - args.length)).fill(undefined), {
        token: 'bound',
      });
      expect(wire.last().headers.Authorization, name).toBe('Bearer bound');
    }
  });
});

describe('query texts', () => {
  it.each([
    [{ around: 50, before: 10 }, '?around=50'],
    [{ after: 7, before: 10, limit: 30 }, '?after=7&limit=30'],
    [{ before: 10 }, '?before=10'],
    [{ limit: 30 }, '?limit=30'],
    [{ around: 0 }, '?around=0'],
    [{ around: null, after: undefined, before: 3 }, '?before=3'],
    [{}, ''],
    [undefined, ''],
  ])('apiGetMessages %j -> %j', async (query, expected) => {
    await endpoints.apiGetMessages('c1', query);
    expect(wire.last().url).toBe(`${MESSAGING_BASE_URL}/api/conversations/c1/messages${expected}`);
  });

  it.each([
    ['apiGetFavorites', '/api/favorites'],
    ['apiGetMoments', '/api/moments'],
  ] as const)('%s sends before, then limit, each only when given', async (name, path) => {
    await endpoints[name]();
    await endpoints[name]({ before: 12 });
    await endpoints[name]({ limit: 20, before: 12 });
    expect(wire.sent.map((r) => r.url.slice(MESSAGING_BASE_URL.length))).toEqual([
      path,
      `${path}?before=12`,
      `${path}?before=12&limit=20`,
    ]);
  });

  it('the message searches always send q, then limit and before when given', async () => {
    await endpoints.apiSearchMessages('');
    await endpoints.apiSearchConversationMessages('c1', 'x', { before: 4 });
    expect(wire.sent.map((r) => r.url.slice(MESSAGING_BASE_URL.length))).toEqual([
      '/api/messages/search?q=',
      '/api/conversations/c1/messages/search?q=x&before=4',
    ]);
  });

  const searchText = 'a b&c=d+e#f?g%';
  it.each([
    ['apiSearchUsers', () => endpoints.apiSearchUsers(searchText)],
    ['apiSearchGroups', () => endpoints.apiSearchGroups(searchText)],
    ['apiSearchMessages', () => endpoints.apiSearchMessages(searchText)],
    ['apiSearchConversationMessages', () => endpoints.apiSearchConversationMessages('c1', searchText)],
  ])('%s delivers a text with spaces, ampersands and the like intact', async (_name, search) => {
    await search();
    const url = new URL(wire.last().url);
    expect([...url.searchParams.keys()]).toEqual(['q']);
    expect(url.searchParams.get('q')).toBe(searchText);
    expect(url.hash).toBe('');
  });
});

describe('path segments', () => {
  it.each([
    ['a/b', 'a%2Fb'],
    ['a?b#c', 'a%3Fb%23c'],
    ['用户 1', '%E7%94%A8%E6%88%B7%201'],
    ['...', '...'],
    ['.hidden', '.hidden'],
  ])('an id %j stays one segment: %j', async (id, segment) => {
    await endpoints.apiGetUser(id);
    expect(wire.last().url).toBe(`${MESSAGING_BASE_URL}/api/users/${segment}`);
  });

  it('sends a reaction of several code points as one segment and removes it by the same path', async () => {
    const family = '👨‍👩‍👧';
    await endpoints.apiAddReaction('c1', 'm1', family);
    await endpoints.apiRemoveReaction('c1', 'm1', family);
    const [added, removed] = wire.sent.map((r) => new URL(r.url).pathname);
    expect(added).toBe(removed);
    const segment = added?.split('/').at(-1) ?? '';
    expect(decodeURIComponent(segment)).toBe(family);
  });

  it.each([
    ['apiRemoveFriend', () => endpoints.apiRemoveFriend('..')],
    ['apiGetUser', () => endpoints.apiGetUser('.')],
    ['apiDissolveGroup', () => endpoints.apiDissolveGroup('..')],
    ['apiRemoveMember', () => endpoints.apiRemoveMember('c1', '..')],
    ['apiLeaveDiscussion', () => endpoints.apiLeaveDiscussion('.')],
    ['apiDeleteMomentComment', () => endpoints.apiDeleteMomentComment('p1', '..')],
    ['apiAddReaction with a lone surrogate', () => endpoints.apiAddReaction('c1', 'm1', '\uD83D')],
    ['apiSearchUsers with a lone surrogate', () => endpoints.apiSearchUsers('\uDC00')],
  ])('%s: an id that would change the path is refused before any request', async (_label, call) => {
    const error = await call().then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 0, code: 'INVALID_REQUEST', message: '请求参数无效' });
    expect(wire.fetchMock).not.toHaveBeenCalled();
  });
});

describe('bodies with members sent only when given', () => {
  it.each([
    ['apiSendFriendRequest without greeting', () => endpoints.apiSendFriendRequest('u1', ''), { toUserId: 'u1' }],
    ['apiSendFriendRequest, greeting absent', () => endpoints.apiSendFriendRequest('u1'), { toUserId: 'u1' }],
    [
      'apiCreateGroupConversation without name',
      () => endpoints.apiCreateGroupConversation(['u1'], ''),
      { memberIds: ['u1'] },
    ],
    ['apiJoinGroupByCode without message', () => endpoints.apiJoinGroupByCode('123456789', null), { code: '123456789' }],
    ['apiStartCall without kind', () => endpoints.apiStartCall('c1'), { conversationId: 'c1', kind: 'audio' }],
    ['apiStartCall audio', () => endpoints.apiStartCall('c1', 'audio'), { conversationId: 'c1', kind: 'audio' }],
    ['apiCreateMoment, text only', () => endpoints.apiCreateMoment({ text: '晴', uploadIds: [] }), { text: '晴' }],
    [
      'apiCreateMoment, pictures only',
      () => endpoints.apiCreateMoment({ text: '', uploadIds: ['u1', 'u2'] }),
      { uploadIds: ['u1', 'u2'] },
    ],
    ['apiAddMomentComment, not replying', () => endpoints.apiAddMomentComment('p1', '赞'), { text: '赞' }],
  ])('%s', async (_label, call, body) => {
    await call();
    expect(sentBody()).toEqual(body);
  });

  it('apiSendMessage sends each kind with its members in wire order', async () => {
    await endpoints.apiSendMessage('c1', { text: '@阿强 好', clientId: 'k1', replyToId: 'm9', mentions: ['u2'] });
    await endpoints.apiSendMessage('c1', { type: 'voice', uploadId: 'up1', clientId: 'k2', durationSec: 3 });
    await endpoints.apiSendMessage('c1', {
      type: 'video',
      uploadId: 'up2',
      durationSec: 12,
      clientId: 'k3',
      thumbUploadId: 'up3',
    });
    await endpoints.apiSendMessage('c1', { type: 'card', cardUserId: 'u5', clientId: 'k4' });
    expect(wire.sent.map((r) => r.body)).toEqual([
      '{"text":"@阿强 好","clientId":"k1","replyToId":"m9","mentions":["u2"]}',
      '{"type":"voice","uploadId":"up1","clientId":"k2","durationSec":3}',
      '{"type":"video","uploadId":"up2","durationSec":12,"clientId":"k3","thumbUploadId":"up3"}',
      '{"type":"card","cardUserId":"u5","clientId":"k4"}',
    ]);
  });
});
