import { act, cleanup, screen } from '@testing-library/react';
import { Profiler, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { renderInLiveStore } from '../../messaging/store/liveStore.test-support';
import { ContactsPage } from './ContactsPage';

vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const chen = user('u_chen', { name: '陈浩然' });
const team = conv('c_team', { type: 'group', name: '项目组', memberCount: 2 });

async function mountPage(active: boolean) {
  const commits = vi.fn();
  const pane = { show: () => undefined as void };
  function Pane() {
    const [shown, setShown] = useState(active);
    pane.show = () => setShown(true);
    return (
      <Profiler id="contacts" onRender={commits}>
        <ContactsPage active={shown} onNavigate={vi.fn()} />
      </Profiler>
    );
  }
  const live = await renderInLiveStore(<Pane />, {
    'GET /api/me': () => ({ user: user('me') }),
    'GET /api/friends': () => ({ friends: [chen] }),
    'GET /api/conversations': () => ({ conversations: [team] }),
  });
  const news = () =>
    act(() => {
      live.socket().emit({ type: 'presence', userId: 'u_chen', online: true });
      live.socket().emit({ type: 'user.updated', user: { ...chen, name: '陈浩然二号' } });
      live.runFrame();
    });
  return { commits, news, show: () => act(() => pane.show()) };
}

describe('ContactsPage on a live store', () => {
  it('hidden, draws no news of users; shown, it shows them', async () => {
    const { commits, news, show } = await mountPage(false);
    commits.mockClear();
    news();
    expect(commits).not.toHaveBeenCalled();
    show();
    expect(screen.getAllByText('陈浩然二号').length).toBeGreaterThan(0);
  });

  it('shown, draws news of the friends it lists', async () => {
    const { commits, news } = await mountPage(true);
    commits.mockClear();
    news();
    expect(commits).toHaveBeenCalled();
    expect(screen.getAllByText('陈浩然二号').length).toBeGreaterThan(0);
  });
});
