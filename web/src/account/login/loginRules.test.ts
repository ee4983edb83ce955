import { describe, expect, it } from 'vitest';
import { sanitizeCode, shapeRestingOpacity, toggleOption, typedOverRemembered } from './loginRules';

describe('login form rules', () => {
  it.each<[string, string]>([
    ['12 34-56', '123456'],
    ['１２３456789', '456789'.slice(0, 6)],
    ['abc', ''],
    ['0012345', '001234'],
  ])('code %j keeps %j', (input, code) => {
    expect(sanitizeCode(input)).toBe(code);
  });

  it.each<[string, { remember: boolean; autoLogin: boolean }, 'remember' | 'autoLogin', { remember: boolean; autoLogin: boolean }]>([
    ['clearing remember clears auto', { remember: true, autoLogin: true }, 'remember', { remember: false, autoLogin: false }],
    ['setting remember leaves auto off', { remember: false, autoLogin: false }, 'remember', { remember: true, autoLogin: false }],
    ['setting auto sets remember', { remember: false, autoLogin: false }, 'autoLogin', { remember: true, autoLogin: true }],
    ['clearing auto keeps remember', { remember: true, autoLogin: true }, 'autoLogin', { remember: true, autoLogin: false }],
  ])('%s', (_name, options, option, result) => {
    expect(toggleOption(options, option)).toEqual(result);
  });

  it('rests the shapes at their opacities, 0.2 past the fourth', () => {
    expect([0, 1, 2, 3, 4].map(shapeRestingOpacity)).toEqual([0.18, 0.24, 0.34, 0.45, 0.2]);
  });

  it.each<[string, string, number | null, string]>([
    ['typing at the end keeps only the new text', 'hunter22x', 9, 'x'],
    ['typing in the middle keeps only the new text', 'huntXYer22', 6, 'XY'],
    ['typing a letter equal to its neighbour', 'hunterr22', 6, 'r'],
    ['deleting empties the field', 'hunter2', 7, ''],
    ['replacing everything keeps the replacement', 'my2', 3, 'my2'],
    ['a paste over a selection keeps the paste', 'pasted', 6, 'pasted'],
    ['without a caret the unchanged tail is guessed', 'huntXYer22', null, 'XY'],
  ])('%s', (_name, next, caret, typed) => {
    expect(typedOverRemembered('hunter22', next, caret)).toBe(typed);
  });
});
