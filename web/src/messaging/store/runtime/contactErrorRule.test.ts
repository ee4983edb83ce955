import { describe, expect, it } from 'vitest';
import { ApiError } from '../../api';
import { failure } from './fakes.test-support';
import { signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

type Actions = Awaited<ReturnType<typeof signedInContacts>>['actions'];

// action, the request it sends, the call
const calls: Array<[string, string, (a: Actions) => Promise<unknown>]> = [
  ['setSignature', 'PATCH /api/me', (a) => a.setSignature('新签名')],
  ['setName', 'PATCH /api/me', (a) => a.setName('新名字')],
  ['searchUsers', 'GET /api/users/search', (a) => a.searchUsers('li')],
  ['sendFriendRequest', 'POST /api/friends/requests', (a) => a.sendFriendRequest('u5')],
  ['acceptRequest', 'POST /api/friends/requests/r1/accept', (a) => a.acceptRequest('r1')],
  ['declineRequest', 'POST /api/friends/requests/r1/decline', (a) => a.declineRequest('r1')],
  ['setFriendRemark', 'PUT /api/friends/u2/remark', (a) => a.setFriendRemark('u2', 'x')],
  ['removeFriend', 'DELETE /api/friends/u2', (a) => a.removeFriend('u2')],
  ['createGroup', 'POST /api/friend-groups', (a) => a.createGroup('x')],
  ['reorderGroups', 'PATCH /api/friend-groups/fg2', (a) => a.reorderGroups(['fg2', 'fg1'])],
  ['createConvGroup', 'POST /api/conversation-groups', (a) => a.createConvGroup('x')],
  ['openConversationWith', 'POST /api/conversations/with/u3', (a) => a.openConversationWith('u3')],
  ['createGroupConversation', 'POST /api/conversations/group', (a) => a.createGroupConversation('x', ['u2'])],
  ['joinGroupByCode', 'POST /api/conversations/join-by-code', (a) => a.joinGroupByCode('123456789')],
  ['blockUser', 'PUT /api/blocks/u2', (a) => a.blockUser('u2')],
  ['unblockUser', 'DELETE /api/blocks/u9', (a) => a.unblockUser('u9')],
  ['loadBlocks', 'GET /api/blocks', (a) => a.loadBlocks()],
  ['loadMembers', 'GET /api/conversations/g1/members', (a) => a.loadMembers('g1')],
  ['removeMember', 'DELETE /api/conversations/g1/members/u3', (a) => a.removeMember('g1', 'u3')],
  ['renameGroupConversation', 'PATCH /api/conversations/g1', (a) => a.renameGroupConversation('g1', 'x')],
  ['transferOwner', 'POST /api/conversations/g1/transfer-owner', (a) => a.transferOwner('g1', 'u2')],
  ['dissolveGroup', 'DELETE /api/conversations/g1', (a) => a.dissolveGroup('g1')],
  ['setGroupSearchable', 'PUT /api/conversations/g1/searchable', (a) => a.setGroupSearchable('g1', false)],
  ['muteMember', 'PUT /api/conversations/g1/members/u3/mute', (a) => a.muteMember('g1', 'u3', 60)],
  ['loadJoinRequests', 'GET /api/conversations/g1/join-requests', (a) => a.loadJoinRequests('g1')],
  ['loadGroupNotices', 'GET /api/conversations/join-requests', (a) => a.loadGroupNotices()],
  ['approveJoinRequest', 'POST /api/conversations/g1/join-requests/j1/approve', (a) => a.approveJoinRequest('g1', 'j1')],
  ['declineJoinRequest', 'POST /api/conversations/g1/join-requests/j1/decline', (a) => a.declineJoinRequest('g1', 'j1')],
  ['pinConversation', 'PUT /api/conversations/c1/pin', (a) => a.pinConversation('c1')],
  ['unmuteConversation', 'DELETE /api/conversations/c1/mute', (a) => a.unmuteConversation('c1')],
];

describe('the error rule of the contact, group and settings actions', () => {
  it.each(calls)('%s: 401 signs out and the caller gets the error', async (_name, key, call) => {
    const { actions, fake, signOut } = await signedInContacts();
    fake.route(key, () => failure(401, 'UNAUTHORIZED', '登录已过期'));
    await expect(call(actions)).rejects.toMatchObject({ status: 401, message: '登录已过期' });
    expect(signOut).toHaveBeenCalledTimes(1);
  });

  it.each(calls)('%s: another refusal fails without signing out', async (_name, key, call) => {
    const { actions, fake, signOut } = await signedInContacts();
    fake.route(key, () => failure(500, 'X', '服务繁忙'));
    const error = await call(actions).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 500, message: '服务繁忙' });
    expect(signOut).not.toHaveBeenCalled();
  });

  it('the code UNAUTHORIZED signs out whatever the status', async () => {
    const { actions, fake, signOut } = await signedInContacts();
    fake.route('PUT /api/blocks/u2', () => failure(403, 'UNAUTHORIZED'));
    await expect(actions.blockUser('u2')).rejects.toMatchObject({ code: 'UNAUTHORIZED' });
    expect(signOut).toHaveBeenCalledTimes(1);
  });
});
