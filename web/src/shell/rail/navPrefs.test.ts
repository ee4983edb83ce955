// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { ModuleKey } from '../../navigation';
import {
  effectiveOrder,
  moreModules,
  moveModule,
  NAV_ORDER_KEY,
  parseModuleList,
  railModules,
  readModuleList,
  togglePinned,
  writeModuleList,
} from './navPrefs';

describe('reading a stored module list', () => {
  it.each<[string, string | null, ModuleKey[]]>([
    ['nothing stored', null, []],
    ['text that is not JSON', 'discussion', []],
    ['JSON that is not an array', '{"0":"discussion"}', []],
    ['an empty list', '[]', []],
    ['an optional module', '["discussion"]', ['discussion']],
    ['a required module and an unknown key', '["messenger","calendar"]', []],
    ['a repeated key, kept once', '["discussion","discussion"]', ['discussion']],
    ['entries that are not texts', '[1,null,{},"discussion"]', ['discussion']],
  ])('%s', (_name, raw, expected) => {
    expect(parseModuleList(raw)).toEqual(expected);
  });

  it('reads storage that throws as the empty list, and ignores a failed write', () => {
    const broken = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    expect(readModuleList(broken, NAV_ORDER_KEY)).toEqual([]);
    expect(() => writeModuleList(broken, NAV_ORDER_KEY, ['discussion'])).not.toThrow();
  });

  it('writes the list as JSON under its key', () => {
    writeModuleList(() => window.localStorage, NAV_ORDER_KEY, ['discussion']);
    expect(window.localStorage.getItem('nv-nav-order')).toBe('["discussion"]');
    expect(readModuleList(() => window.localStorage, NAV_ORDER_KEY)).toEqual(['discussion']);
  });
});

describe('order and pinning', () => {
  it('completes the stored order with every optional module it misses', () => {
    expect(effectiveOrder([])).toEqual(['discussion']);
    expect(effectiveOrder(['discussion'])).toEqual(['discussion']);
  });

  it.each<[string, ModuleKey[], ModuleKey[], ModuleKey[]]>([
    ['nothing pinned', [], ['messenger', 'contacts', 'moments'], ['discussion']],
    ['discussion pinned', ['discussion'], ['messenger', 'contacts', 'moments', 'discussion'], []],
  ])('%s: rail and more menu', (_name, pinned, rail, more) => {
    const order = effectiveOrder([]);
    expect(railModules(order, pinned)).toEqual(rail);
    expect(moreModules(order, pinned)).toEqual(more);
  });

  it('swaps with the neighbour and holds at both ends', () => {
    const order = ['a', 'b', 'c'] as unknown as ModuleKey[];
    const [a, b, c] = order as [ModuleKey, ModuleKey, ModuleKey];
    expect(moveModule(order, b, -1)).toEqual([b, a, c]);
    expect(moveModule(order, b, 1)).toEqual([a, c, b]);
    expect(moveModule(order, a, -1)).toEqual(order);
    expect(moveModule(order, c, 1)).toEqual(order);
  });

  it('appends a module to the pinned list or removes it', () => {
    expect(togglePinned([], 'discussion')).toEqual(['discussion']);
    expect(togglePinned(['discussion'], 'discussion')).toEqual([]);
  });
});
