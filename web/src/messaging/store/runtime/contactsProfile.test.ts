import { describe, expect, it } from 'vitest';
import { user } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { errorOf, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

const ME = 'PATCH /api/me';

describe('setSignature and setName', () => {
  it.each([
    ['two line breaks become one space', '早起\n\n跑步', { signature: '早起 跑步' }, '早起 跑步'],
    ['a signature of spaces clears it', '   ', { signature: '' }, null],
  ])('setSignature: %s', async (_name, text, body, shown) => {
    const { actions, fake, me } = await signedInContacts();
    let seenDuring: unknown;
    fake.route(ME, (sent) => {
      seenDuring = me().signature;
      return { user: user('me', { signature: (sent.body as { signature: string }).signature || null }) };
    });
    await actions.setSignature(text);
    expect(fake.sent.filter((s) => `${s.method} ${s.path}` === ME).map((s) => s.body)).toEqual([body]);
    expect(seenDuring).toBe(shown);
    expect(me().signature).toBe(shown);
  });

  it.each([
    ['setSignature with the held signature', (a: Actions) => a.setSignature(' 今天也要加油\n')],
    ['setName with only spaces', (a: Actions) => a.setName('   ')],
    ['setName with the current name', (a: Actions) => a.setName('name-me\n')],
  ])('%s sends nothing', async (_name, call) => {
    const { actions, fake } = await signedInContacts();
    await call(actions);
    expect(fake.count(ME)).toBe(0);
  });

  it.each([
    ['signature', (a: Actions) => a.setSignature('新签名'), 'signature', '今天也要加油'],
    ['name', (a: Actions) => a.setName('新名字'), 'name', 'name-me'],
  ] as const)('a refused %s comes back on my current record, whose other changes survive', async (_n, call, key, old) => {
    const { actions, fake, store, me } = await signedInContacts();
    fake.route(ME, () => {
      // A live update of my record while the request runs.
      store.dispatch({ type: 'USERS_UPSERT', users: [{ ...me(), city: '杭州' }] });
      return failure(500, 'X', '保存失败');
    });
    const error = await errorOf(call(actions));
    expect(error).toMatchObject({ status: 500, message: '保存失败' });
    expect(me()[key]).toBe(old);
    expect(me().city).toBe('杭州');
  });
});

type Actions = Awaited<ReturnType<typeof signedInContacts>>['actions'];
