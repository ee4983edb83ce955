import { CallProvider } from '../../calls';
import { ChatStoreProvider } from '../../messaging/store';
import { MainShell } from '../MainShell';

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
