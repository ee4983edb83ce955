import { act, cleanup, screen } from '@testing-library/react';
import { Profiler, useState, type ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BlocklistDialog } from '../account/profile/BlocklistDialog';
import { conv, user } from '../messaging/store/fixtures.test-support';
import { renderInLiveStore } from '../messaging/store/liveStore.test-support';
import { SendCardDialog } from './dialogs/SendCardDialog';
import { ContactsPage } from './page/ContactsPage';

// Views that are mounted but not shown (a hidden module page, a closed dialog) draw no news.

vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));
vi.mock('../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const chen = user('u_chen', { name: '陈浩然' });
const team = conv('c_team', { type: 'group', name: '项目组', memberCount: 2 });
const ignore = () => undefined;

/** Mounts `ui` on a live store; `news` renames a friend and changes their presence. */
async function mountLive(ui: ReactElement) {
  const commits = vi.fn();
  const live = await renderInLiveStore(
    <Profiler id="view" onRender={commits}>
      {ui}
    </Profiler>,
    {
      'GET /api/me': () => ({ user: user('me') }),
      'GET /api/friends': () => ({ friends: [chen] }),
      'GET /api/conversations': () => ({ conversations: [team, conv('c1', { peer: chen })] }),
    },
  );
  commits.mockClear();
  const news = () =>
    act(() => {
      live.socket().emit({ type: 'presence', userId: 'u_chen', online: true });
      live.socket().emit({ type: 'user.updated', user: { ...chen, name: '陈浩然二号' } });
      live.runFrame();
    });
  return { commits, news };
}

function ContactsPane({ active, show }: { active: boolean; show: { current: () => void } }) {
  const [shown, setShown] = useState(active);
  show.current = () => setShown(true);
  return <ContactsPage active={shown} onNavigate={ignore} />;
}

describe('ContactsPage on a live store', () => {
  it.each([
    { name: 'hidden, draws no news of users; shown, it shows them', active: false },
    { name: 'shown, draws news of the friends it lists', active: true },
  ])('$name', async ({ active }) => {
    const show = { current: ignore };
    const { commits, news } = await mountLive(<ContactsPane active={active} show={show} />);
    news();
    expect(commits.mock.calls.length > 0).toBe(active);
    act(() => show.current());
    expect(screen.getAllByText('陈浩然二号').length).toBeGreaterThan(0);
  });
});

describe('closed dialogs on a live store', () => {
  it.each<{ name: string; dialog: ReactElement }>([
    { name: 'the send-card dialog', dialog: <SendCardDialog open={false} onClose={ignore} onPick={ignore} /> },
    { name: 'the block list', dialog: <BlocklistDialog open={false} onClose={ignore} /> },
  ])('$name draws no news of users', async ({ dialog }) => {
    const { commits, news } = await mountLive(dialog);
    news();
    expect(commits).not.toHaveBeenCalled();
  });
});
