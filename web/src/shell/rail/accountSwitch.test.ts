import { describe, expect, it, vi } from 'vitest';
import { avatarColorFor } from '../../theme/format';
import { savedAccount as saved } from '../shellFakes.test-support';
import {
  SWITCH_FALLBACK_MESSAGE,
  switchableAccounts,
  switchAccount,
  switchRowColor,
  TWO_STEP_SWITCH_MESSAGE,
  type SwitchDeps,
} from './accountSwitch';

describe('the avatar colour of a row under 切换账号', () => {
  const chen = { id: 'u_chen', name: '浩然（前端）', realName: '陈浩然', avatarColor: '#22a06b' };
  it.each([
    ['the colour the page knows the user by', saved('chenhaoran', 'u_chen'), chen, '#22a06b'],
    ['the colour of the id when the page does not know the user', saved('chenhaoran', 'u_chen'), { id: 'u_chen', name: '未知用户', avatarColor: '#646a73' }, avatarColorFor('u_chen')],
    ['the colour of the id when the record has none', saved('chenhaoran', 'u_chen'), { ...chen, avatarColor: '' }, avatarColorFor('u_chen')],
    ['the colour of the identifier for an entry saved without id', saved('old-entry', ''), null, avatarColorFor('old-entry')],
  ])('%s', (_name, account, user, color) => {
    expect(switchRowColor(account, user)).toBe(color);
  });
});

describe('the accounts offered under 切换账号', () => {
  const accounts = [
    saved('lin@example.com', 'acc_lin', 'pw'),
    saved('chenhaoran', 'acc_chen', 'pw'),
    saved('zhoumengqi', 'acc_zhou'),
    saved('LinXiaoyu', '', 'pw'),
    saved('old-entry', '', 'pw'),
  ];

  it.each([
    ['signed in as lin by the account id', { accountUserId: 'acc_lin', username: 'linxiaoyu', email: 'lin@example.com' }, ['chenhaoran', 'old-entry']],
    ['the account user unknown, me known by the messaging id', { accountUserId: null, meId: 'acc_chen' }, ['lin@example.com', 'LinXiaoyu', 'old-entry']],
    ['an entry without id matched by the user name in any case', { accountUserId: 'acc_x', username: 'linxiaoyu' }, ['lin@example.com', 'chenhaoran', 'old-entry']],
    ['nothing known about me', {}, ['lin@example.com', 'chenhaoran', 'LinXiaoyu', 'old-entry']],
  ])('%s', (_name, me, identifiers) => {
    expect(switchableAccounts(accounts, me).map((account) => account.identifier)).toEqual(identifiers);
  });

  it('never lists an account saved without a password', () => {
    expect(switchableAccounts([saved('a', 'x'), saved('b', 'y', '')], {})).toEqual([]);
  });
});

describe('switching to a saved account', () => {
  function deps(outcome: 'ok' | 'twoFactor' | Error, previousToken: string | null = 'old-token') {
    const events: string[] = [];
    const requestSignOut = vi.fn(async (token: string) => {
      events.push(`sign-out ${token}`);
    });
    const signIn: SwitchDeps['signIn'] = vi.fn(async (identifier, _password, options) => {
      if (outcome instanceof Error) throw outcome;
      if (outcome === 'twoFactor') return { twoFactor: true };
      await options.onValidated();
      events.push(`new session for ${identifier}`);
      return { twoFactor: false };
    });
    return { deps: { signIn, requestSignOut, previousToken }, events, requestSignOut, signIn };
  }

  it('ends the old session on the account server before the new one takes over', async () => {
    const { deps: switchDeps, events, signIn } = deps('ok');
    const account = { ...saved('chen', 'acc_chen', 'secret'), remember: true, autoLogin: true };
    expect(await switchAccount(account, switchDeps)).toEqual({ ok: true });
    expect(signIn).toHaveBeenCalledWith('chen', 'secret', expect.objectContaining({ remember: true, autoLogin: true }));
    expect(events).toEqual(['sign-out old-token', 'new session for chen']);
  });

  it('signs nothing out without a previous token', async () => {
    const { deps: switchDeps, requestSignOut } = deps('ok', null);
    await switchAccount(saved('chen', 'acc_chen', 'pw'), switchDeps);
    expect(requestSignOut).not.toHaveBeenCalled();
  });

  it.each([
    ['two-step verification', 'twoFactor' as const, TWO_STEP_SWITCH_MESSAGE],
    ['a failure with a message', new Error('密码错误'), '密码错误'],
    ['a failure without a message', new Error(''), SWITCH_FALLBACK_MESSAGE],
  ])('reports %s and keeps the old session', async (_name, outcome, message) => {
    const { deps: switchDeps, requestSignOut } = deps(outcome);
    expect(await switchAccount(saved('chen', 'acc_chen', 'pw'), switchDeps)).toEqual({ ok: false, message });
    expect(requestSignOut).not.toHaveBeenCalled();
  });
});
