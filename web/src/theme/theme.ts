// The light/dark appearance. The choice lives only in local storage; the resolved theme is
// the root element's `data-theme`, on which every colour token of the stylesheet depends.

export type ThemeChoice = 'light' | 'dark' | 'system';
export type ResolvedTheme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'nv-theme';
const DARK_QUERY = '(prefers-color-scheme: dark)';

function isThemeChoice(value: unknown): value is ThemeChoice {
  return value === 'light' || value === 'dark' || value === 'system';
}

export function readTheme(): ThemeChoice {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return isThemeChoice(stored) ? stored : 'system';
  } catch {
    return 'system';
  }
}

let darkQuery: MediaQueryList | null | undefined;

function systemDarkQuery(): MediaQueryList | null {
  if (darkQuery === undefined) {
    darkQuery = typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
  }
  return darkQuery;
}

export function resolveTheme(choice: ThemeChoice): ResolvedTheme {
  if (choice !== 'system') return choice;
  return systemDarkQuery()?.matches ? 'dark' : 'light';
}

function applyChoice(choice: ThemeChoice): void {
  document.documentElement.setAttribute('data-theme', resolveTheme(choice));
}

function onSystemSchemeChange(): void {
  const choice = readTheme();
  if (choice === 'system') applyChoice(choice);
}

// Always remove first, so repeated calls never stack listeners.
function followSystem(follow: boolean): void {
  const query = systemDarkQuery();
  if (!query) return;
  query.removeEventListener('change', onSystemSchemeChange);
  if (follow) query.addEventListener('change', onSystemSchemeChange);
}

export function applyStoredTheme(): void {
  const choice = readTheme();
  applyChoice(choice);
  followSystem(choice === 'system');
}

export function setTheme(choice: ThemeChoice): void {
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, choice);
  } catch {
    // The choice still applies to this window; it is simply not remembered.
  }
  applyChoice(choice);
  followSystem(choice === 'system');
}
