import { CallProvider } from '../../calls';
import { ChatStoreProvider } from '../../messaging/store';
import { MainShell } from '../MainShell';

// Started by the sign-in screen as the credentials are accepted, with the script of this tree.
export { prefetchFirstLoad } from '../../messaging/store';

/** The signed-in tree, fetched apart from the sign-in screen. */
export default function SignedInApp() {
  return (
    <ChatStoreProvider>
      <CallProvider>
        <MainShell initialModule="messenger" />
      </CallProvider>
    </ChatStoreProvider>
  );
}
