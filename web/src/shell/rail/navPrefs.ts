import type { ModuleKey } from '../../navigation';
import { OPTIONAL_MODULES, REQUIRED_MODULES } from '../modules';
import { parseStoredList } from '../../storedJson';

// Which optional modules sit on the rail and in which order: two lists of module keys in
// local storage, read defensively and written at once on every change.

export const NAV_PINNED_KEY = 'nv-nav-pinned';
export const NAV_ORDER_KEY = 'nv-nav-order';

function isOptionalModule(value: unknown): value is ModuleKey {
  return typeof value === 'string' && (OPTIONAL_MODULES as readonly string[]).includes(value);
}

/** The optional module keys of a stored list, each once; anything unreadable is the empty list. */
export function parseModuleList(raw: string | null): ModuleKey[] {
  const keys: ModuleKey[] = [];
  for (const entry of parseStoredList(raw)) {
    // A repeated key would put one module on the rail twice.
    if (isOptionalModule(entry) && !keys.includes(entry)) keys.push(entry);
  }
  return keys;
}

/** The stored order, then every optional module it misses, in table order. */
export function effectiveOrder(stored: readonly ModuleKey[]): ModuleKey[] {
  return [...stored, ...OPTIONAL_MODULES.filter((key) => !stored.includes(key))];
}

/** The rail's buttons: the required modules, then the pinned ones in the effective order. */
export function railModules(order: readonly ModuleKey[], pinned: readonly ModuleKey[]): ModuleKey[] {
  return [...REQUIRED_MODULES, ...order.filter((key) => pinned.includes(key))];
}

/** The rows of the more menu: the optional modules not pinned, in the effective order. */
export function moreModules(order: readonly ModuleKey[], pinned: readonly ModuleKey[]): ModuleKey[] {
  return order.filter((key) => !pinned.includes(key));
}

/** Swaps the module with its neighbour (delta -1 up, +1 down); at either end nothing moves. */
export function moveModule(order: readonly ModuleKey[], key: ModuleKey, delta: -1 | 1): ModuleKey[] {
  const from = order.indexOf(key);
  const to = from + delta;
  if (from < 0 || to < 0 || to >= order.length) return [...order];
  const next = [...order];
  next[from] = order[to]!;
  next[to] = key;
  return next;
}

/** Appends the module to the pinned list, or removes it when it is there. */
export function togglePinned(pinned: readonly ModuleKey[], key: ModuleKey): ModuleKey[] {
  return pinned.includes(key) ? pinned.filter((entry) => entry !== key) : [...pinned, key];
}

export function readModuleList(storage: () => Storage, key: string): ModuleKey[] {
  try {
    return parseModuleList(storage().getItem(key));
  } catch {
    return [];
  }
}

export function writeModuleList(storage: () => Storage, key: string, list: readonly ModuleKey[]): void {
  try {
    storage().setItem(key, JSON.stringify(list));
  } catch {
    // The change still shows on the rail; it is simply not remembered.
  }
}
