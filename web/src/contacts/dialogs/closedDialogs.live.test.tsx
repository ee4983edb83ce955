import { act, cleanup } from '@testing-library/react';
import { Profiler, type ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BlocklistDialog } from '../../account/profile/BlocklistDialog';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { renderInLiveStore } from '../../messaging/store/liveStore.test-support';
import { SendCardDialog } from './SendCardDialog';

vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const chen = user('u_chen', { name: '陈浩然' });
const ignore = () => undefined;

describe('closed dialogs on a live store', () => {
  it.each<{ name: string; dialog: ReactElement }>([
    { name: 'the send-card dialog', dialog: <SendCardDialog open={false} onClose={ignore} onPick={ignore} /> },
    { name: 'the block list', dialog: <BlocklistDialog open={false} onClose={ignore} /> },
  ])('$name draws no news of users', async ({ dialog }) => {
    const commits = vi.fn();
    const { socket, runFrame } = await renderInLiveStore(
      <Profiler id="dialog" onRender={commits}>
        {dialog}
      </Profiler>,
      {
        'GET /api/me': () => ({ user: user('me') }),
        'GET /api/friends': () => ({ friends: [chen] }),
        'GET /api/conversations': () => ({ conversations: [conv('c1', { peer: chen })] }),
      },
    );
    commits.mockClear();
    act(() => {
      socket().emit({ type: 'presence', userId: 'u_chen', online: true });
      socket().emit({ type: 'user.updated', user: { ...chen, name: '陈浩然二号' } });
      runFrame();
    });
    expect(commits).not.toHaveBeenCalled();
  });
});
