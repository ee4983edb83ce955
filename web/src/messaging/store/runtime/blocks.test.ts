import { describe, expect, it } from 'vitest';
import { user } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { deferred, flush, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

describe('blocks', () => {
  it.each([
    ['blockUser puts the user first', (a: Actions) => a.blockUser('u2'), ['u2', 'u9']],
    ['blockUser of a blocked user changes nothing', (a: Actions) => a.blockUser('u9'), ['u9']],
    ['unblockUser takes the user out', (a: Actions) => a.unblockUser('u9'), []],
  ])('%s', async (_name, call, blocks) => {
    const { actions, state } = await signedInContacts();
    await call(actions);
    expect(state().blocks).toEqual(blocks);
  });

  it.each([
    ['block', 'PUT /api/blocks/u2', (a: Actions) => a.blockUser('u2')],
    ['unblock', 'DELETE /api/blocks/u9', (a: Actions) => a.unblockUser('u9')],
  ])('a refused %s puts the list back', async (_name, key, call) => {
    const { actions, fake, state } = await signedInContacts();
    fake.route(key, () => failure(500));
    await expect(call(actions)).rejects.toMatchObject({ status: 500 });
    expect(state().blocks).toEqual(['u9']);
  });

  it('a block made while the list loads wins over the late list', async () => {
    const { actions, fake, state } = await signedInContacts();
    const slow = deferred<unknown>();
    fake.route('GET /api/blocks', () => slow.promise);
    const loading = actions.loadBlocks();
    await actions.blockUser('u2');
    slow.resolve({ users: [user('u9')] });
    await loading;
    expect(state().blocks).toEqual(['u2', 'u9']);
  });

  it('a list loaded after the block settled is taken', async () => {
    const { actions, fake, state } = await signedInContacts();
    await actions.blockUser('u2');
    fake.route('GET /api/blocks', () => ({ users: [user('u2'), user('u8')] }));
    await actions.loadBlocks();
    await flush();
    expect(state().blocks).toEqual(['u2', 'u8']);
  });
});

type Actions = Awaited<ReturnType<typeof signedInContacts>>['actions'];
