import { act, render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { ChatStoreProvider } from './ChatStoreProvider';
import { fakeDeps, installFakeServer } from './runtime/fakes.test-support';

// Views under the real store against a fake server, signed in once the first load is done. The
// test file mocks the sign-in state; it unstubs the server's fetch after each test.

export async function renderInLiveStore(ui: ReactElement, routes: Parameters<typeof installFakeServer>[0]) {
  installFakeServer(routes);
  const { deps, socket, runFrame } = fakeDeps();
  const view = render(<ChatStoreProvider deps={deps}>{ui}</ChatStoreProvider>);
  await act(async () => undefined);
  return { ...view, socket, runFrame };
}
