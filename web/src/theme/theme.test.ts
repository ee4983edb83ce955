// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The theme module keeps one media-query list for the page's life, so each test loads a
// fresh copy of it against a fresh fake system scheme.
interface FakeQuery {
  matches: boolean;
  listeners: Set<() => void>;
}

function installSystemScheme(dark: boolean): FakeQuery {
  const query: FakeQuery = { matches: dark, listeners: new Set() };
  vi.stubGlobal('matchMedia', (media: string) => ({
    get matches() {
      return media === '(prefers-color-scheme: dark)' && query.matches;
    },
    media,
    addEventListener: (_type: string, fn: () => void) => query.listeners.add(fn),
    removeEventListener: (_type: string, fn: () => void) => query.listeners.delete(fn),
  }));
  return query;
}

function switchSystem(query: FakeQuery, dark: boolean) {
  query.matches = dark;
  for (const fn of [...query.listeners]) fn();
}

async function loadTheme() {
  vi.resetModules();
  return import('./theme');
}

const rootTheme = () => document.documentElement.getAttribute('data-theme');

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('readTheme', () => {
  it.each([
    [null, 'system'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['blue', 'system'],
  ])('stored %j reads as %s', async (stored, choice) => {
    installSystemScheme(false);
    if (stored !== null) localStorage.setItem('nv-theme', stored);
    const { readTheme } = await loadTheme();
    expect(readTheme()).toBe(choice);
  });

  it('reads "system" when storage cannot be read', async () => {
    installSystemScheme(false);
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    const { readTheme } = await loadTheme();
    expect(readTheme()).toBe('system');
  });
});

describe('applyStoredTheme', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['blue', true, 'dark'],
  ])('choice %s with a dark system %s sets %s', async (stored, systemDark, resolved) => {
    installSystemScheme(systemDark);
    localStorage.setItem('nv-theme', stored);
    const { applyStoredTheme } = await loadTheme();
    applyStoredTheme();
    expect(rootTheme()).toBe(resolved);
  });
});

describe('following the system scheme', () => {
  it('a system switch re-applies the choice "system" without a reload', async () => {
    const query = installSystemScheme(false);
    const { applyStoredTheme } = await loadTheme();
    applyStoredTheme();
    expect(rootTheme()).toBe('light');
    switchSystem(query, true);
    expect(rootTheme()).toBe('dark');
  });

  it('a system switch changes nothing under the choice "light"', async () => {
    const query = installSystemScheme(false);
    const { setTheme } = await loadTheme();
    setTheme('light');
    switchSystem(query, true);
    expect(rootTheme()).toBe('light');
    expect(query.listeners.size).toBe(0);
  });

  it('choosing dark then system leaves exactly one listener', async () => {
    const query = installSystemScheme(true);
    const { applyStoredTheme, setTheme } = await loadTheme();
    applyStoredTheme();
    setTheme('dark');
    setTheme('system');
    setTheme('system');
    expect(query.listeners.size).toBe(1);
    switchSystem(query, false);
    expect(rootTheme()).toBe('light');
  });

  it('the listener re-reads storage and ignores a choice changed elsewhere', async () => {
    const query = installSystemScheme(false);
    const { setTheme } = await loadTheme();
    setTheme('system');
    localStorage.setItem('nv-theme', 'light');
    switchSystem(query, true);
    expect(rootTheme()).toBe('light');
  });
});

describe('setTheme', () => {
  it('stores the choice and applies it', async () => {
    installSystemScheme(false);
    const { setTheme } = await loadTheme();
    setTheme('dark');
    expect(localStorage.getItem('nv-theme')).toBe('dark');
    expect(rootTheme()).toBe('dark');
  });

  it('still applies when storage refuses the write', async () => {
    installSystemScheme(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const { setTheme } = await loadTheme();
    expect(() => setTheme('dark')).not.toThrow();
    expect(rootTheme()).toBe('dark');
  });
});
