import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthValue } from '../account/AuthProvider';
import type { ListedAccount } from '../account/savedAccounts';
import { finishExits, resetMotionStub } from '../kit/motionStub.test-support';
import { MainShell } from './MainShell';
import { fakeStore } from '../messaging/store/fakeStore.test-support';
import { fakeAuth, renderWithStore, savedAccount as account } from './shellFakes.test-support';

vi.mock('../theme/motion', async () => ({
  ...(await vi.importActual<object>('../theme/motion')),
  ...(await import('../kit/motionStub.test-support')).motionStub,
}));
// Held outside the mock: the store imports this module too, so the factory must not import back.
const auth = vi.hoisted(() => ({ current: null as unknown as AuthValue }));
vi.mock('../account/AuthProvider', () => ({ useAuth: () => auth.current }));
const saved = vi.hoisted(() => ({ accounts: [] as ListedAccount[], removed: [] as string[] }));
vi.mock('../account/savedAccounts', () => ({
  listSavedAccounts: () => saved.accounts,
  removeSavedAccount: (identifier: string) => {
    saved.removed.push(identifier);
    saved.accounts = saved.accounts.filter((account) => account.identifier !== identifier);
  },
}));
// The module pages have tests of their own; here they only have to mount in their panes.
vi.mock('../conversations/MessengerPage', () => ({ MessengerPage: () => <div>消息</div> }));
vi.mock('../contacts/ContactsPage', () => ({ ContactsPage: () => <div>通讯录</div> }));
vi.mock('../moments/MomentsPage', () => ({ MomentsPage: () => <div>朋友圈</div> }));
// The shell fetches the module pages lazily; here they are the same components, at once.
vi.mock('./lazyModules', async () => ({
  ContactsPage: (await import('../contacts/ContactsPage')).ContactsPage,
  MomentsPage: (await import('../moments/MomentsPage')).MomentsPage,
  DiscussionModule: (await import('../discussions/DiscussionModule')).DiscussionModule,
}));
const requestSignOut = vi.hoisted(() => vi.fn(async (_token: string) => undefined));
vi.mock('../account/accountClient', () => ({ requestSignOut }));

beforeEach(() => {
  resetMotionStub();
  window.localStorage.clear();
  auth.current = fakeAuth();
  saved.accounts = [];
  saved.removed = [];
  requestSignOut.mockClear();
});
afterEach(cleanup);

const rail = () => screen.getByRole('navigation');
const railButton = (label: string) => within(rail()).queryByRole('button', { name: new RegExp(`^${label}`) });
const pane = (key: string) => document.querySelector(`[data-pane="${key}"]`) as HTMLElement;

function renderShell(overrides: Parameters<typeof fakeStore>[0] = {}) {
  return renderWithStore(<MainShell />, fakeStore(overrides));
}

describe('module switching', () => {
  it('keeps every pane mounted and shows only the active one', () => {
    renderShell();
    const messenger = pane('messenger');
    expect(messenger.hidden).toBe(false);
    expect(pane('contacts').hidden).toBe(true);
    fireEvent.click(railButton('通讯录')!);
    expect(pane('contacts').hidden).toBe(false);
    expect(pane('messenger')).toBe(messenger);
    expect(messenger.hidden).toBe(true);
    expect(document.querySelectorAll('[data-pane]')).toHaveLength(4);
  });

  it('reaches an unpinned discussion through 更多, which then shows as active', () => {
    renderShell();
    expect(railButton('讨论')).toBeNull();
    fireEvent.click(railButton('更多')!);
    const menu = screen.getByRole('menu', { name: '更多' });
    fireEvent.click(within(menu).getByRole('menuitem', { name: '讨论' }));
    expect(pane('discussion').hidden).toBe(false);
    expect(railButton('更多')!.className).toContain('active');
  });

  it('pins discussion to the rail from the sidebar manager and remembers it', () => {
    renderShell();
    fireEvent.click(railButton('更多')!);
    fireEvent.click(within(screen.getByRole('menu', { name: '更多' })).getByRole('menuitem', { name: '管理侧边栏' }));
    const dialog = screen.getByRole('dialog', { name: '管理侧边栏' });
    expect(within(dialog).getByRole('button', { name: '上移讨论' })).toHaveProperty('disabled', true);
    expect(within(dialog).getByRole('button', { name: '下移讨论' })).toHaveProperty('disabled', true);
    fireEvent.click(within(dialog).getByRole('switch', { name: '固定到侧边栏讨论' }));
    expect(within(dialog).getByRole('switch', { name: '从侧边栏隐藏讨论' }).getAttribute('aria-checked')).toBe('true');
    expect(window.localStorage.getItem('nv-nav-pinned')).toBe('["discussion"]');
    const labels = within(rail())
      .getAllByRole('button')
      .map((button) => button.textContent);
    expect(labels.slice(1, 5)).toEqual(['消息', '通讯录', '朋友圈', '讨论']);
    fireEvent.click(railButton('更多')!);
    expect(screen.getByText('没有更多菜单了')).toBeTruthy();
  });

  it('reads the stored pins and skips entries it does not know', () => {
    window.localStorage.setItem('nv-nav-pinned', '["messenger","calendar"]');
    renderShell();
    expect(railButton('讨论')).toBeNull();
    cleanup();
    window.localStorage.setItem('nv-nav-pinned', '["discussion"]');
    renderShell();
    expect(railButton('讨论')).not.toBeNull();
  });
});

it('keeps a module that fails to draw inside its pane until 重试', () => {
  const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  const globals = globalThis as Record<string, unknown>;
  try {
    renderShell();
    globals.__NUVIK_FAULT__ = 'module:contacts';
    fireEvent.click(railButton('通讯录')!);
    expect(within(pane('contacts')).getByText('出错了')).toBeTruthy();
    expect(consoleError.mock.calls.filter(([first]) => String(first).startsWith('module:contacts'))).toHaveLength(1);

    fireEvent.click(railButton('朋友圈')!);
    expect(within(pane('moments')).getByText('朋友圈')).toBeTruthy();
    expect(within(pane('messenger')).getByText('消息')).toBeTruthy();
    fireEvent.click(railButton('通讯录')!);
    expect(within(pane('contacts')).getByText('出错了')).toBeTruthy();
    fireEvent.click(within(pane('contacts')).getByRole('button', { name: '重试' }));
    expect(within(pane('contacts')).getByText('通讯录')).toBeTruthy();
  } finally {
    delete globals.__NUVIK_FAULT__;
    consoleError.mockRestore();
  }
});

it('shows the badge totals of the store on the rail', () => {
  renderShell({ totalUnread: 120, pendingIncomingCount: 1, joinReqBadgeTotal: 2, momentsBadge: 0 });
  expect(rail().querySelector('[data-badge="messenger"]')?.textContent).toBe('99+');
  expect(rail().querySelector('[data-badge="contacts"]')?.textContent).toBe('3');
  expect(rail().querySelector('[data-badge="moments"]')).toBeNull();
});

describe('the menus of the rail', () => {
  const avatarButton = () => within(rail()).getByRole('button', { name: '林小雨（在线）' });

  it('keeps the account menu open on Escape and closes it on a press outside', () => {
    renderShell();
    fireEvent.click(avatarButton());
    expect(screen.getByRole('menu', { name: '账号' })).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    act(finishExits);
    expect(screen.queryByRole('menu', { name: '账号' })).not.toBeNull();
    fireEvent.mouseDown(document.body);
    act(finishExits);
    expect(screen.queryByRole('menu', { name: '账号' })).toBeNull();
  });

  it('closes the more menu on Escape', () => {
    renderShell();
    fireEvent.click(railButton('更多')!);
    fireEvent.keyDown(document, { key: 'Escape' });
    act(finishExits);
    expect(screen.queryByRole('menu', { name: '更多' })).toBeNull();
  });

  it('shows the identity and starts the theme row from the stored choice', () => {
    window.localStorage.setItem('nv-theme', 'dark');
    renderShell();
    fireEvent.click(avatarButton());
    const menu = screen.getByRole('menu', { name: '账号' });
    expect(within(menu).getByText('@linxiaoyu')).toBeTruthy();
    expect(within(menu).getByText('保持好奇')).toBeTruthy();
    expect(within(menu).getByRole('button', { name: '深色' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(within(menu).getByRole('button', { name: '浅色' }));
    expect(window.localStorage.getItem('nv-theme')).toBe('light');
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(within(menu).getByRole('button', { name: '浅色' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('renders names as text, never as markup', () => {
    auth.current = fakeAuth({ user: { ...auth.current.user!, name: '<img src=x onerror=alert(1)>' } });
    renderShell({ me: null });
    fireEvent.click(within(rail()).getAllByRole('button')[0]!);
    expect(screen.getByRole('menu', { name: '账号' }).querySelector('[onerror]')).toBeNull();
    expect(screen.getAllByText('<img src=x onerror=alert(1)>').length).toBeGreaterThan(0);
  });

  it('signs out from the menu', () => {
    renderShell();
    fireEvent.click(avatarButton());
    fireEvent.click(screen.getByRole('menuitem', { name: '退出登录' }));
    expect(auth.current.signOut).toHaveBeenCalledTimes(1);
  });
});

describe('switching accounts', () => {
  const openMenu = () => fireEvent.click(within(rail()).getByRole('button', { name: '林小雨（在线）' }));

  it('lists neither the signed-in account nor one without a password', () => {
    saved.accounts = [
      account('lin@example.com', 'acc_lin', 'pw'),
      account('old-lin', 'u_lin', 'pw'),
      account('zhoumengqi', 'acc_zhou'),
      account('chenhaoran', 'acc_chen', 'pw'),
    ];
    renderShell();
    openMenu();
    const listed = Array.from(document.querySelectorAll('.acct-switch-id'), (row) => row.textContent);
    expect(listed).toEqual(['chenhaoran']);
  });

  it('hides the section when nothing is switchable', () => {
    saved.accounts = [account('lin@example.com', 'acc_lin', 'pw')];
    renderShell();
    openMenu();
    expect(screen.queryByText('切换账号')).toBeNull();
  });

  it('signs the old session out before the new one takes over', async () => {
    saved.accounts = [account('chenhaoran', 'acc_chen', 'pw')];
    const order: string[] = [];
    requestSignOut.mockImplementation(async (token) => void order.push(`sign-out ${token}`));
    const signIn = vi.fn(async (_id: string, _pw: string, options?: { onValidated?: () => Promise<void> }) => {
      await options?.onValidated?.();
      order.push('new session');
      return { twoFactor: false as const };
    });
    auth.current = fakeAuth({ signIn });
    renderShell();
    openMenu();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^C?chenhaoran/ }));
    });
    expect(signIn).toHaveBeenCalledWith('chenhaoran', 'pw', expect.objectContaining({ remember: true, autoLogin: false }));
    expect(order).toEqual(['sign-out token-lin', 'new session']);
  });

  it('shows the two-step refusal and re-enables the rows', async () => {
    saved.accounts = [account('chenhaoran', 'acc_chen', 'pw')];
    auth.current = fakeAuth({ signIn: vi.fn(async () => ({ twoFactor: true as const, verify: vi.fn() })) });
    renderShell();
    openMenu();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /^C?chenhaoran/ }));
    });
    expect(screen.getByText('该账号已开启两步验证,请退出登录后在登录页完成验证')).toBeTruthy();
    expect(screen.getByRole('menuitem', { name: '退出登录' })).toHaveProperty('disabled', false);
  });

  it('removes a saved account without switching to it', () => {
    saved.accounts = [account('chenhaoran', 'acc_chen', 'pw'), account('zhou', 'acc_zhou', 'pw')];
    renderShell();
    openMenu();
    fireEvent.click(screen.getAllByRole('button', { name: '移除此账号' })[0]!);
    expect(saved.removed).toEqual(['chenhaoran']);
    expect(auth.current.signIn).not.toHaveBeenCalled();
    expect(screen.getAllByRole('button', { name: '移除此账号' })).toHaveLength(1);
  });
});

it('suppresses the browser menu everywhere but where text is edited', () => {
  renderShell();
  const onRail = fireEvent.contextMenu(rail());
  expect(onRail).toBe(false);
  const input = document.createElement('input');
  document.body.append(input);
  expect(fireEvent.contextMenu(input)).toBe(true);
  input.remove();
});
