import { describe, expect, it } from 'vitest';
import type { JoinRequest } from '../../api';
import { at, user } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { members, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

const join = (id: string): JoinRequest => ({ id, conversationId: 'g1', user: user('u6'), createdAt: at(5) });

async function withRequests() {
  const s = await signedInContacts();
  s.fake.route('GET /api/conversations/g1/join-requests', () => ({ requests: [join('j1'), join('j2')] }));
  s.fake.route('GET /api/conversations/join-requests', () => ({
    requests: [{ ...join('j1'), conversation: { id: 'g1', name: '周末爬山' } }],
  }));
  await s.actions.loadJoinRequests('g1');
  await s.actions.loadGroupNotices();
  const lists = () => ({
    group: s.state().joinRequests.g1?.map((r) => r.id),
    notices: s.state().groupNotices?.map((r) => r.id),
  });
  return { ...s, lists };
}

describe('join requests', () => {
  it('approving takes the request out of both lists and takes the new member list', async () => {
    const { actions, fake, state, lists } = await withRequests();
    fake.route('POST /api/conversations/g1/join-requests/j1/approve', () => ({ members: members() }));
    await actions.approveJoinRequest('g1', 'j1');
    expect(lists()).toEqual({ group: ['j2'], notices: [] });
    expect(state().members.g1).toEqual(members());
  });

  it.each([
    ['approve', 'approve', (a: Actions) => a.approveJoinRequest('g1', 'j1')],
    ['decline', 'decline', (a: Actions) => a.declineJoinRequest('g1', 'j1')],
  ])('%s answered 404 removes the request locally and still fails', async (_name, verb, call) => {
    const { actions, fake, lists } = await withRequests();
    fake.route(`POST /api/conversations/g1/join-requests/j1/${verb}`, () => failure(404, 'NOT_FOUND', '申请已被处理'));
    await expect(call(actions)).rejects.toMatchObject({ status: 404, message: '申请已被处理' });
    expect(lists()).toEqual({ group: ['j2'], notices: [] });
  });

  it('another refusal leaves both lists as they were', async () => {
    const { actions, fake, lists } = await withRequests();
    fake.route('POST /api/conversations/g1/join-requests/j1/approve', () => failure(403));
    await expect(actions.approveJoinRequest('g1', 'j1')).rejects.toMatchObject({ status: 403 });
    expect(lists()).toEqual({ group: ['j1', 'j2'], notices: ['j1'] });
  });
});

type Actions = Awaited<ReturnType<typeof signedInContacts>>['actions'];
