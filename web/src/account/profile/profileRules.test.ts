import { describe, expect, it } from 'vitest';
import { ApiError } from '../../messaging';
import {
  LOAD_FALLBACK_TEXT,
  SAVE_FALLBACK_TEXT,
  USER_NOT_FOUND_TEXT,
  canSaveText,
  handleOf,
  limitText,
  profileActionFor,
  profileLoadErrorText,
  relationAfterRequest,
  saveErrorText,
} from './profileRules';

describe('limitText', () => {
  it.each([
    ['short', 'abc', 30, 'abc'],
    ['exactly the limit', 'a'.repeat(30), 30, 'a'.repeat(30)],
    ['one over', 'a'.repeat(31), 30, 'a'.repeat(30)],
    ['Chinese, one unit each', '昵'.repeat(31), 30, '昵'.repeat(30)],
    ['a pair that would be cut in half', `${'a'.repeat(29)}😀`, 30, 'a'.repeat(29)],
    ['a pair that fits', `${'a'.repeat(28)}😀`, 30, `${'a'.repeat(28)}😀`],
  ])('%s', (_case, text, max, expected) => {
    expect(limitText(text, max)).toBe(expected);
  });
});

describe('canSaveText', () => {
  it.each([
    ['a name', '晓雨', true, false, true],
    ['only spaces where text is required', '   ', true, false, false],
    ['empty where text is required', '', true, false, false],
    ['empty where it clears', '', false, false, true],
    ['while a save runs', '晓雨', true, true, false],
  ])('%s', (_case, text, requireText, saving, expected) => {
    expect(canSaveText(text, requireText, saving)).toBe(expected);
  });
});

describe('error texts', () => {
  it.each([
    ['the server message', new ApiError(400, 'INVALID_NAME', '昵称最多 20 个字'), '昵称最多 20 个字'],
    ['any error message', new Error('not yet available: setName'), 'not yet available: setName'],
    ['an empty message', new Error(''), SAVE_FALLBACK_TEXT],
    ['not an error', 'boom', SAVE_FALLBACK_TEXT],
  ])('save failure: %s', (_case, error, expected) => {
    expect(saveErrorText(error)).toBe(expected);
  });

  it.each([
    ['status 404', new ApiError(404, 'NOT_FOUND', '找不到该用户'), USER_NOT_FOUND_TEXT],
    ['another server error', new ApiError(403, 'FORBIDDEN', '无权查看'), '无权查看'],
    ['a lost connection', new ApiError(0, 'NETWORK_ERROR', '无法连接消息服务，请检查网络'), LOAD_FALLBACK_TEXT],
    ['not a server error', new TypeError('x'), LOAD_FALLBACK_TEXT],
  ])('profile load: %s', (_case, error, expected) => {
    expect(profileLoadErrorText(error)).toBe(expected);
  });
});

describe('profile actions', () => {
  it.each([
    ['friend', 'message'],
    ['none', 'addFriend'],
    ['incoming', 'addFriend'],
    ['outgoing', 'requested'],
    ['blocked', null],
    [null, null],
    [undefined, null],
  ] as const)('relation %s offers %s', (relation, expected) => {
    expect(profileActionFor(relation as never)).toBe(expected);
  });

  it('a request the server accepts at once makes a friend, else an outgoing request', () => {
    expect(relationAfterRequest({ accepted: true } as never)).toBe('friend');
    expect(relationAfterRequest({ request: {} } as never)).toBe('outgoing');
    expect(relationAfterRequest({ accepted: false, request: {} } as never)).toBe('outgoing');
  });

  it.each([
    ['LinXiaoyu', 'linxiaoyu', '@LinXiaoyu'],
    [null, 'linxiaoyu', '@linxiaoyu'],
    ['', '', ''],
    [undefined, null, ''],
  ])('handle of %s / %s', (display, username, expected) => {
    expect(handleOf(display, username)).toBe(expected);
  });
});
