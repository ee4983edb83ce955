import { describe, expect, it } from 'vitest';
import { movedGroups } from '../rules/groups';
import { failure } from './fakes.test-support';
import { friendGroups, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

const held = Object.fromEntries(friendGroups().map((g) => [g.id, g]));

describe('movedGroups', () => {
  it.each([
    ['nothing moved', ['fg1', 'fg2', 'fg3'], []],
    ['two swapped', ['fg2', 'fg1', 'fg3'], [{ id: 'fg2', sortOrder: 1 }, { id: 'fg1', sortOrder: 2 }]],
    ['last to first', ['fg3', 'fg1', 'fg2'], [{ id: 'fg3', sortOrder: 1 }, { id: 'fg1', sortOrder: 2 }, { id: 'fg2', sortOrder: 3 }]],
    ['an unknown id is never sent', ['nope', 'fg1', 'fg2', 'fg3'], [{ id: 'fg1', sortOrder: 2 }, { id: 'fg2', sortOrder: 3 }, { id: 'fg3', sortOrder: 4 }]],
  ])('%s', (_name, wanted, moved) => {
    expect(movedGroups(held, wanted)).toEqual(moved);
  });
});

describe('reordering', () => {
  const ORDER = (id: string) => `PATCH /api/friend-groups/${id}`;

  it('a reorder where nothing moved sends no request', async () => {
    const { actions, fake } = await signedInContacts();
    const before = fake.sent.length;
    await actions.reorderGroups(['fg1', 'fg2', 'fg3']);
    expect(fake.sent.length).toBe(before);
  });

  it('shows the order at once and sends each moved group in list order', async () => {
    const { actions, fake, state } = await signedInContacts();
    const shown: string[][] = [];
    fake.route(ORDER('fg3'), () => (shown.push([...state().groupOrder]), {}));
    await actions.reorderGroups(['fg3', 'fg1', 'fg2']);
    expect(shown).toEqual([['fg3', 'fg1', 'fg2']]);
    expect(fake.sent.filter((s) => s.method === 'PATCH').map((s) => [s.path, s.body])).toEqual([
      ['/api/friend-groups/fg3', { sortOrder: 1 }],
      ['/api/friend-groups/fg1', { sortOrder: 2 }],
      ['/api/friend-groups/fg2', { sortOrder: 3 }],
    ]);
  });

  it('a failure in the middle stops sending and ends with the server order', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route(ORDER('fg1'), () => failure(500, 'X', '排序失败'));
    const serverOrder = [{ id: 'fg2', name: '家人', sortOrder: 1 }, { id: 'fg1', name: '同事', sortOrder: 2 }, { id: 'fg3', name: '同学', sortOrder: 3 }];
    fake.route('GET /api/friend-groups', () => ({ groups: serverOrder, assignments: { u3: ['fg3'] } }));
    await expect(actions.reorderGroups(['fg3', 'fg1', 'fg2'])).rejects.toMatchObject({ message: '排序失败' });
    expect(fake.count(ORDER('fg2'))).toBe(0);
    expect(state().groupOrder).toEqual(['fg2', 'fg1', 'fg3']);
    expect(state().friendGroup).toEqual({ u3: ['fg3'] });
  });

  it('a failed reload after a failed send keeps the shown order and still fails with the first error', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('PATCH /api/conversation-groups/cg2', () => failure(500, 'X', '排序失败'));
    fake.route('GET /api/conversation-groups', () => failure(503));
    await expect(actions.reorderConvGroups(['cg2', 'cg1'])).rejects.toMatchObject({ message: '排序失败' });
    expect(state().convGroupOrder).toEqual(['cg2', 'cg1']);
  });
});

describe('group records and assignments', () => {
  it('friend groups and conversation groups follow the replies', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('POST /api/friend-groups', () => ({ group: { id: 'fg4', name: '球友', sortOrder: 4 } }));
    fake.route('PATCH /api/friend-groups/fg2', () => ({ group: { id: 'fg2', name: '亲人', sortOrder: 2 } }));
    fake.route('POST /api/conversation-groups', () => ({ group: { id: 'cg3', name: '项目', sortOrder: 3 } }));
    await actions.createGroup('球友');
    await actions.renameGroup('fg2', '亲人');
    await actions.addToGroup('u3', 'fg4');
    await actions.removeFromGroup('u2', 'fg1');
    await actions.deleteGroup('fg3');
    expect(await actions.createConvGroup('项目')).toEqual({ id: 'cg3', name: '项目', sortOrder: 3 });
    await actions.assignConvToGroup('c1', 'cg3');
    await actions.assignConvToGroup('g1', 'cg1');
    await actions.unassignConvFromGroup('g1', 'cg1');
    await actions.deleteConvGroup('cg2');
    expect(state()).toMatchObject({
      groupOrder: ['fg1', 'fg2', 'fg4'],
      friendGroup: { u3: ['fg4'] },
      convGroupOrder: ['cg1', 'cg3'],
      convGroupAssign: { c1: ['cg3'] },
    });
    expect(state().groupMeta.fg2?.name).toBe('亲人');
  });

  it('a refused group change leaves the groups as they were', async () => {
    const { actions, fake, state } = await signedInContacts();
    const before = state();
    fake.route('PUT /api/friend-groups/fg2/members/u3', () => failure(500));
    await expect(actions.addToGroup('u3', 'fg2')).rejects.toMatchObject({ status: 500 });
    expect(state()).toBe(before);
  });
});
