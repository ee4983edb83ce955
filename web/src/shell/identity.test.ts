import { describe, expect, it } from 'vitest';
import type { AccountUser } from '../account/accountUser';
import type { User } from '../messaging';
import { avatarColorFor } from '../theme/format';
import { accountIdentity, businessCard, titleNickname } from './identity';
import { railBadges } from './rail/badges';

const account: AccountUser = {
  id: 'acc1',
  name: '林小雨',
  username: 'linxiaoyu',
  displayUsername: 'LinXiaoyu',
  email: 'lin@example.com',
  image: null,
};
const me: User = { id: 'u_lin', name: '小雨', avatarColor: '#123456', online: true, signature: '今天也要加油' };

describe('the signed-in identity', () => {
  it('prefers the messaging record of me, then the account user', () => {
    const identity = accountIdentity(account, me);
    expect(identity).toMatchObject({
      name: '小雨',
      displayName: '小雨',
      handle: '@LinXiaoyu',
      email: 'lin@example.com',
      avatarColor: '#123456',
      signature: '今天也要加油',
      userId: 'u_lin',
    });
  });

  it.each([
    ['the account name when there is no name', { ...account, name: '' }, 'LinXiaoyu', ''],
    ['the plain user name without a display form', { ...account, name: '', displayUsername: '' }, 'linxiaoyu', ''],
    ['the fallback when nothing is known', null, '纽维账号', ''],
    ['the handle from the user name when there is no display form', { ...account, displayUsername: '' }, '林小雨', '@linxiaoyu'],
  ])('display name: %s', (_name, user, displayName, handle) => {
    const identity = accountIdentity(user, null);
    expect(identity.displayName).toBe(displayName);
    expect(identity.handle).toBe(handle);
  });

  it('colours the avatar from the ids, else from the display name', () => {
    expect(accountIdentity(account, { ...me, avatarColor: '' }).avatarColor).toBe(avatarColorFor('u_lin'));
    expect(accountIdentity(account, null).avatarColor).toBe(avatarColorFor('acc1'));
    expect(accountIdentity(null, null).avatarColor).toBe(avatarColorFor('纽维账号'));
  });

  it('titles the bar with the name, else the account name, else nothing', () => {
    expect(titleNickname(accountIdentity(account, me))).toBe('小雨');
    expect(titleNickname(accountIdentity({ ...account, name: '' }, null))).toBe('LinXiaoyu');
    expect(titleNickname(accountIdentity(null, null))).toBe('');
  });
});

describe('the business card', () => {
  it.each([
    ['a user name, spelled as the handle', account, 'tarvonex:add-friend:linxiaoyu', '用户名「@LinXiaoyu」'],
    ['a user name without a display form', { ...account, displayUsername: '' }, 'tarvonex:add-friend:linxiaoyu', '用户名「@linxiaoyu」'],
    ['only an e-mail', { ...account, username: '', displayUsername: '' }, 'tarvonex:add-friend:lin@example.com', '邮箱「lin@example.com」'],
    ['only an id', { ...account, username: '', displayUsername: '', email: '' }, 'tarvonex:add-friend:acc1', '账号'],
  ])('with %s', (_name, user, qrValue, hint) => {
    const card = businessCard(accountIdentity(user, null));
    expect(card.qrValue).toBe(qrValue);
    expect(card.hint).toBe(hint);
  });

  it('falls back to the display name when there is no identifier at all', () => {
    expect(businessCard(accountIdentity(null, null)).qrValue).toBe('tarvonex:add-friend:纽维账号');
  });
});

it('sums the contact badge from friend requests and group join requests', () => {
  expect(railBadges({ totalUnread: 120, pendingIncomingCount: 2, joinReqBadgeTotal: 3, momentsBadge: 1 })).toEqual({
    messenger: 120,
    contacts: 5,
    moments: 1,
  });
});
