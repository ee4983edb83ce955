import { describe, expect, it } from 'vitest';
import { parseSetCookie, trustCookieChange, verificationCookie } from './cookies';

describe('one Set-Cookie value', () => {
  it.each<[string, ReturnType<typeof parseSetCookie>]>([
    ['a=1', { name: 'a', value: '1', expired: false }],
    [' sid = x y ; Path=/; HttpOnly', { name: 'sid', value: 'x y', expired: false }],
    ['t=v=w; Secure', { name: 't', value: 'v=w', expired: false }],
    ['gone=; Max-Age=0', { name: 'gone', value: '', expired: true }],
    ['gone=1;  MAX-AGE = 0 ', { name: 'gone', value: '1', expired: true }],
    ['kept=1; Max-Age=60', { name: 'kept', value: '1', expired: false }],
    ['=nameless', null],
    ['no-equals-sign', null],
    ['', null],
  ])('%j', (header, parsed) => {
    expect(parseSetCookie(header)).toEqual(parsed);
  });
});

describe('the verification cookie', () => {
  it('joins the live cookies with a value, and is empty without any', () => {
    expect(
      verificationCookie([
        'two_factor=abc; Path=/; HttpOnly',
        'old=1; Max-Age=0',
        'empty=; Path=/',
        'broken',
        'session_data=xyz; SameSite=Lax',
      ]),
    ).toBe('two_factor=abc; session_data=xyz');
    expect(verificationCookie([])).toBe('');
  });
});

describe('the trust-device cookie of a reply', () => {
  it.each<[string, string[], string | null | undefined]>([
    ['none in the reply leaves it', ['sid=1'], undefined],
    ['a value is stored without attributes', ['app.trust_device=tok.sig; Max-Age=2592000; HttpOnly'], 'app.trust_device=tok.sig'],
    ['max-age 0 removes it', ['app.trust_device=tok; Max-Age=0'], null],
    ['an empty value removes it', ['app.trust_device=; Path=/'], null],
    ['the last one decides', ['x_trust_device=a', 'x_trust_device=; Max-Age=0'], null],
  ])('%s', (_name, setCookies, change) => {
    expect(trustCookieChange(setCookies)).toBe(change);
  });
});
