import { describe, expect, it } from 'vitest';
import { ApiError, type Member, type MemberRole, type User } from '../../messaging';
import { userViewOf } from '../../messaging/store';
import { confirmationContent } from './confirmations';
import { announcementToSave, avatarFileRefusal, GROUP_AVATAR_MAX_BYTES, nameToSave, searchableRefusal } from './edits';
import { failureText, isAlreadyHandled } from './failure';
import { joinGroupQrData } from './joinQr';
import { isMutedNow, MUTE_DURATIONS, muteEndLabel } from './muting';
import { inviteCandidates } from './people';
import { memberActions, myRoleOf, sortMembers } from './roles';

const NOW = new Date('2025-03-05T06:00:00.000Z');
const LATER = '2025-03-05T07:00:00.000Z';
const EARLIER = '2025-03-05T05:00:00.000Z';

function member(id: string, role: MemberRole, muteUntil: string | null = null): Member {
  return { id, role, muteUntil, name: id, avatarColor: '#000', online: false } as Member;
}

describe('roles', () => {
  it('lists owners, then admins, then members, keeping the server order within a role', () => {
    const listed = [member('m1', 'member'), member('a1', 'admin'), member('o', 'owner'), member('m2', 'member'), member('a2', 'admin')];
    expect(sortMembers(listed).map((entry) => entry.id)).toEqual(['o', 'a1', 'a2', 'm1', 'm2']);
  });

  it.each([
    ['the owner id names me', { ownerId: 'me' }, [member('me', 'member')], 'owner'],
    ['my loaded entry', { ownerId: 'o' }, [member('me', 'admin')], 'admin'],
    ['no entry loaded yet', { ownerId: 'o' }, undefined, 'member'],
    ['not in the list', { ownerId: 'o' }, [member('x', 'admin')], 'member'],
  ] as const)('my role from %s', (_case, conversation, members, role) => {
    expect(myRoleOf(conversation, 'me', members)).toBe(role);
  });

  it.each<[MemberRole, Member, string[]]>([
    ['owner', member('a', 'admin'), ['removeAdmin', 'transfer', 'mute', 'remove']],
    ['owner', member('m', 'member'), ['setAdmin', 'transfer', 'mute', 'remove']],
    ['owner', member('m', 'member', LATER), ['setAdmin', 'transfer', 'unmute', 'remove']],
    ['owner', member('m', 'member', EARLIER), ['setAdmin', 'transfer', 'mute', 'remove']],
    ['owner', member('me', 'owner'), []],
    ['admin', member('m', 'member'), ['mute', 'remove']],
    ['admin', member('m', 'member', LATER), ['unmute', 'remove']],
    ['admin', member('a', 'admin'), []],
    ['admin', member('me', 'admin'), []],
    ['admin', member('o', 'owner'), []],
    ['member', member('m', 'member'), []],
    ['member', member('a', 'admin'), []],
  ])('%s on %o gets %j', (myRole, target, actions) => {
    expect(memberActions(myRole, target, 'me', NOW)).toEqual(actions);
  });
});

describe('muting', () => {
  it('offers the six durations in order', () => {
    expect(MUTE_DURATIONS.map((duration) => [duration.label, duration.seconds])).toEqual([
      ['10 分钟', 600],
      ['1 小时', 3600],
      ['12 小时', 43_200],
      ['1 天', 86_400],
      ['7 天', 604_800],
      ['30 天', 2_592_000],
    ]);
  });

  it.each([
    [null, false],
    ['', false],
    [EARLIER, false],
    [NOW.toISOString(), false],
    [LATER, true],
    ['not a time', false],
  ])('muteUntil %s is muted now: %s', (until, muted) => {
    expect(isMutedNow(until, NOW)).toBe(muted);
  });

  it('shows the end of a mute as day and minute', () => {
    const end = new Date(2025, 2, 5, 14, 30);
    expect(muteEndLabel(end.toISOString())).toBe('3月5日 14:30');
    expect(muteEndLabel(new Date(2025, 10, 21, 9, 5).toISOString())).toBe('11月21日 09:05');
  });
});

describe('edits', () => {
  it.each([
    ['   ', '产品小分队', null],
    ['产品小分队', '产品小分队', null],
    ['  产品小分队 ', '产品小分队', null],
    [' 新名字 ', '产品小分队', '新名字'],
    ['一'.repeat(35), '产品小分队', '一'.repeat(30)],
    ['😀'.repeat(31), '产品小分队', '😀'.repeat(30)],
  ])('renaming to %j from %j sends %j', (draft, current, sent) => {
    expect(nameToSave(draft, current)).toBe(sent);
  });

  it.each([
    ['周五发布', '周五发布', null],
    ['  周五发布\n', '周五发布', null],
    ['', null, null],
    ['   ', undefined, null],
    ['', '旧公告', ''],
    ['新公告', null, '新公告'],
  ])('announcement %j over %j sends %j', (draft, current, sent) => {
    expect(announcementToSave(draft, current)).toBe(sent);
  });

  it.each([
    ['image/png', 1024, null],
    ['image/jpeg', GROUP_AVATAR_MAX_BYTES, null],
    ['image/png', GROUP_AVATAR_MAX_BYTES + 1, '图片超过 20MB，请压缩后再试'],
    ['application/pdf', 10, '群头像必须是图片'],
    ['', 10, '群头像必须是图片'],
  ])('an avatar file of type %j and %i bytes: %j', (type, size, refusal) => {
    expect(avatarFileRefusal({ type, size })).toBe(refusal);
  });

  it.each([
    [true, false, '开启前请先修改群名'],
    [true, undefined, '开启前请先修改群名'],
    [true, true, null],
    [false, false, null],
  ])('search switch on=%s with a customised name %s: %j', (on, customised, refusal) => {
    expect(searchableRefusal(on, customised)).toBe(refusal);
  });
});

describe('failures', () => {
  it('shows the server message of an ApiError, else the fixed text', () => {
    expect(failureText(new ApiError(403, 'FORBIDDEN', '只有群主可以操作'), '修改失败')).toBe('只有群主可以操作');
    expect(failureText(new ApiError(500, 'UNKNOWN', ''), '修改失败')).toBe('修改失败');
    expect(failureText(new Error('boom'), '修改失败')).toBe('修改失败');
  });

  it.each([
    [new ApiError(404, 'NOT_FOUND', '入群申请不存在或已处理'), true],
    [new ApiError(400, 'REQUEST_NOT_FOUND', 'x'), true],
    [new ApiError(403, 'FORBIDDEN', 'x'), false],
    [new Error('404'), false],
  ])('%o was already handled: %s', (error, handled) => {
    expect(isAlreadyHandled(error)).toBe(handled);
  });
});

describe('confirmations', () => {
  it.each([
    [true, 2, '你是群主，退出后群主将优先移交给最早加入的管理员（无管理员则移交给最早加入的成员），确定退出吗？'],
    [true, 1, '退出后将不再接收该群的消息，确定退出吗？'],
    [false, 5, '退出后将不再接收该群的消息，确定退出吗？'],
  ])('quitting as owner=%s of %i members', (iAmOwner, memberCount, text) => {
    expect(confirmationContent({ kind: 'quit' }, { iAmOwner, memberCount }).text).toBe(text);
  });

  it('names the new owner in the transfer text', () => {
    const content = confirmationContent({ kind: 'transfer', memberId: 'u', memberName: '周梦琪' }, { iAmOwner: true, memberCount: 3 });
    expect(content).toMatchObject({
      text: '转让后「周梦琪」将成为群主，你将成为普通成员。确定转让吗？',
      action: '确认转让',
      busyAction: '转让中…',
      danger: false,
    });
  });
});

it('puts the join code after the scheme in the QR data', () => {
  expect(joinGroupQrData('123456789')).toBe('tarvonex:join-group:123456789');
});

describe('invite candidates', () => {
  it('keeps my friends outside the group under my names for them, each with their own name', () => {
    const friend = (id: string, name: string): User => ({ id, name, avatarColor: '#336699', online: false });
    const friends = [friend('u_in', '成员甲'), friend('u_zhou', '周梦琪'), friend('u_wu', '吴越')];
    const getUser = (id: string) => userViewOf(Object.fromEntries(friends.map((f) => [f.id, f])), { u_zhou: '梦琪' }, id);
    const candidates = inviteCandidates(friends, new Set(['u_in']), getUser);
    expect(candidates.map(({ id, name, realName }) => [id, name, realName])).toEqual([
      ['u_zhou', '梦琪', '周梦琪'],
      ['u_wu', '吴越', '吴越'],
    ]);
  });
});
