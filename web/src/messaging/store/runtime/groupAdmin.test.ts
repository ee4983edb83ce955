import { describe, expect, it } from 'vitest';
import { user } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { deferred, errorOf, flush, group, members, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

async function withMembers() {
  const s = await signedInContacts();
  await s.actions.loadMembers('g1');
  return s;
}

const ids = (list: readonly { id: string }[] | undefined) => list?.map((m) => m.id);

describe('removing members and leaving', () => {
  it('removing another member shows at once and stays removed', async () => {
    const { actions, fake, state } = await withMembers();
    let during: string[] | undefined;
    fake.route('DELETE /api/conversations/g1/members/u3', () => ((during = ids(state().members.g1)), {}));
    await actions.removeMember('g1', 'u3');
    expect(during).toEqual(['me', 'u2']);
    expect(ids(state().members.g1)).toEqual(['me', 'u2']);
  });

  it('a refused removal brings the old list back', async () => {
    const { actions, fake, state } = await withMembers();
    fake.route('DELETE /api/conversations/g1/members/u3', () => failure(403, 'FORBIDDEN', '无权移除'));
    await expect(actions.removeMember('g1', 'u3')).rejects.toMatchObject({ message: '无权移除' });
    expect(ids(state().members.g1)).toEqual(['me', 'u2', 'u3']);
  });

  it('a refused removal does not bring back a list a refresh dropped meanwhile', async () => {
    const { actions, fake, state, socket } = await withMembers();
    const reply = deferred<Response>();
    fake.route('DELETE /api/conversations/g1/members/u3', () => reply.promise);
    const removing = errorOf(actions.removeMember('g1', 'u3'));
    socket().emit({ type: 'reconnected' });
    await flush();
    expect(state().members.g1).toBeUndefined();
    reply.resolve(failure(500));
    expect(await removing).toMatchObject({ status: 500 });
    expect(state().members.g1).toBeUndefined();
  });

  it('leaving removes the conversation only after the server agreed', async () => {
    const { actions, fake, state } = await withMembers();
    let heldDuring = false;
    fake.route('DELETE /api/conversations/g1/members/me', () => ((heldDuring = state().conversations.has('g1')), {}));
    await actions.removeMember('g1', 'me');
    expect(heldDuring).toBe(true);
    expect(state().conversations.get('g1')).toBeUndefined();
    expect(state().members.g1).toBeUndefined();
  });

  it('a refused leave keeps the conversation', async () => {
    const { actions, fake, state } = await withMembers();
    fake.route('DELETE /api/conversations/g1/members/me', () => failure(500));
    await expect(actions.removeMember('g1', 'me')).rejects.toMatchObject({ status: 500 });
    expect(state().conversations.get('g1')).toBeDefined();
    expect(ids(state().members.g1)).toEqual(['me', 'u2', 'u3']);
  });
});

describe('renaming, owner and the member-list replies', () => {
  it('a rename shows at once; a refusal brings back the whole record', async () => {
    const { actions, fake, state } = await signedInContacts();
    const before = state().conversations.get('g1');
    let during: string | undefined;
    fake.route('PATCH /api/conversations/g1', () => ((during = state().conversations.get('g1')?.name), failure(500)));
    await expect(actions.renameGroupConversation('g1', '新群名')).rejects.toMatchObject({ status: 500 });
    expect(during).toBe('新群名');
    expect(state().conversations.get('g1')).toBe(before);
  });

  it('a rename takes the server record', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('PATCH /api/conversations/g1', () => ({ conversation: group({ name: '新群名', nameCustomized: true }) }));
    await actions.renameGroupConversation('g1', '新群名');
    expect(state().conversations.get('g1')).toMatchObject({ name: '新群名', nameCustomized: true });
  });

  it('transferOwner with a loaded list shows the new owner and the former owner as member', async () => {
    const { actions, fake, state } = await withMembers();
    fake.route('POST /api/conversations/g1/transfer-owner', () => ({ conversation: group({ ownerId: 'u3' }) }));
    await actions.transferOwner('g1', 'u3');
    expect(state().conversations.get('g1')?.ownerId).toBe('u3');
    expect(state().members.g1?.map((m) => `${m.id}:${m.role}`)).toEqual(['me:member', 'u2:admin', 'u3:owner']);
    expect(fake.count('GET /api/conversations/g1/members')).toBe(1);
  });

  it('transferOwner without a loaded list leaves it unloaded', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('POST /api/conversations/g1/transfer-owner', () => ({ conversation: group({ ownerId: 'u3' }) }));
    await actions.transferOwner('g1', 'u3');
    expect(state().members.g1).toBeUndefined();
  });

  it.each([
    ['inviteMembers', 'POST /api/conversations/g1/members', (a: Actions) => a.inviteMembers('g1', ['u5'])],
    ['setGroupAdmin', 'PUT /api/conversations/g1/admins/u3', (a: Actions) => a.setGroupAdmin('g1', 'u3')],
    ['removeGroupAdmin', 'DELETE /api/conversations/g1/admins/u2', (a: Actions) => a.removeGroupAdmin('g1', 'u2')],
    ['muteMember', 'PUT /api/conversations/g1/members/u3/mute', (a: Actions) => a.muteMember('g1', 'u3', 600)],
    ['unmuteMember', 'DELETE /api/conversations/g1/members/u3/mute', (a: Actions) => a.unmuteMember('g1', 'u3')],
  ])('%s takes the reply as the member list', async (_name, key, call) => {
    const { actions, fake, state } = await signedInContacts();
    const list = [...members(), { ...user('u5'), role: 'member' as const, muteUntil: null }];
    fake.route(key, () => ({ members: list }));
    await call(actions);
    expect(state().members.g1).toEqual(list);
  });

  it.each([
    ['setGroupAnnouncement', 'PUT /api/conversations/g1/announcement', (a: Actions) => a.setGroupAnnouncement('g1', '周六出发')],
    ['setGroupAvatar', 'PUT /api/conversations/g1/avatar', (a: Actions) => a.setGroupAvatar('g1', null)],
  ])('%s takes the reply as the record', async (_name, key, call) => {
    const { actions, fake, state } = await signedInContacts();
    const reply = group({ announcement: '周六出发', avatarUrl: null });
    fake.route(key, () => ({ conversation: reply }));
    await call(actions);
    expect(state().conversations.get('g1')).toEqual(reply);
  });

  it('dissolveGroup removes the conversation', async () => {
    const { actions, state } = await signedInContacts();
    await actions.dissolveGroup('g1');
    expect(state().convOrder).toEqual(['c1']);
  });
});

type Actions = Awaited<ReturnType<typeof signedInContacts>>['actions'];
