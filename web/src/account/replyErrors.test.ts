import { describe, expect, it } from 'vitest';
import { profileRequestErrorText, signInErrorText, verificationFailure } from './replyErrors';

describe('sign-in error text', () => {
  it.each<[string, number, unknown, string]>([
    ['wrong e-mail or password', 401, { code: 'INVALID_EMAIL_OR_PASSWORD' }, '账号或密码错误'],
    ['wrong user name or password', 401, { code: 'INVALID_USERNAME_OR_PASSWORD' }, '账号或密码错误'],
    ['unknown account', 404, { code: 'USER_NOT_FOUND', message: 'User not found' }, '账号不存在'],
    ['wrong password', 401, { code: 'INVALID_PASSWORD' }, '密码错误'],
    ['unverified e-mail', 403, { code: 'EMAIL_NOT_VERIFIED' }, '邮箱尚未验证,请先前往网页端完成验证'],
    ['rate limit by code', 400, { code: 'TOO_MANY_REQUESTS' }, '尝试过于频繁,请稍后再试'],
    ['rate limit by status', 429, { message: 'slow down' }, '尝试过于频繁,请稍后再试'],
    ['401 without a code', 401, undefined, '账号或密码错误'],
    ['401 with an unknown code and a message', 401, { code: 'X', message: 'nope' }, '账号或密码错误'],
    ['a code wins over the status', 429, { code: 'USER_NOT_FOUND' }, '账号不存在'],
    ['a message of a 503', 503, { message: '维护中' }, '维护中'],
    ['a nested error message', 500, { error: { code: 'E', message: '内部错误' } }, '内部错误'],
    ['an empty message falls through', 500, { message: '', error: { message: '' } }, '登录失败(500)'],
    ['a 502 without a body', 502, undefined, '登录失败(502)'],
    ['an inherited property name is no code', 400, { code: 'toString' }, '登录失败(400)'],
  ])('%s', (_name, status, body, text) => {
    expect(signInErrorText(status, body)).toBe(text);
  });
});

describe('verification failure', () => {
  it.each<[string, number, unknown, string, boolean]>([
    ['a wrong code lets the user retry', 400, { code: 'INVALID_CODE' }, '验证码错误,请重试', false],
    ['too many attempts', 400, { code: 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE' }, '验证已失效,请重新登录', true],
    ['a stale two-step cookie', 401, { code: 'INVALID_TWO_FACTOR_COOKIE' }, '验证已失效,请重新登录', true],
    ['a locked account', 403, { code: 'ACCOUNT_TEMPORARILY_LOCKED' }, '尝试过于频繁,请稍后再试', true],
    ['rate limit by status', 429, undefined, '尝试过于频繁,请稍后再试', true],
    ['a message of a 401 ends the step', 401, { message: 'Unauthorized' }, 'Unauthorized', true],
    ['a message of a 400 keeps the step', 400, { message: 'bad' }, 'bad', false],
    ['no body', 500, undefined, '验证失败(500)', false],
    ['no body on 401', 401, undefined, '验证失败(401)', true],
  ])('%s', (_name, status, body, message, expired) => {
    expect(verificationFailure(status, body)).toEqual({ message, expired });
  });
});

describe('profile-image request error text', () => {
  it.each<[number, unknown, string]>([
    [413, { message: '文件过大' }, '文件过大'],
    [500, { error: { message: '存储失败' } }, '存储失败'],
    [500, { error: { message: '' } }, '头像上传失败（500）'],
    [502, undefined, '头像上传失败（502）'],
  ])('%i %j', (status, body, text) => {
    expect(profileRequestErrorText(status, body, '头像上传失败')).toBe(text);
  });
});
