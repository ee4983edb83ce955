import { useEffect } from 'react';
import { useChatReader } from '../../messaging/store';
import { notificationFor } from './notificationRules';
import { requestNotifyPermission, showNotification } from './notify';

function pageFocused(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus();
}

/**
 * Shows a desktop notification for every new message that deserves one, while mounted. The
 * user lookup and the block list are read when a message comes, so the host of this hook (the
 * shell) is not drawn again by news of users.
 */
export function useMessageNotifications(): void {
  const read = useChatReader();

  // Asked once on mount, so the question comes right after sign-in.
  useEffect(() => {
    void requestNotifyPermission();
  }, []);

  useEffect(
    () =>
      read().onWsEvent((event) => {
        if (event.type !== 'message.new') return;
        const { meId, blocks, getUser } = read();
        const text = notificationFor(event, { meId, blocks, getUser, pageFocused: pageFocused() });
        if (text) void showNotification(text.title, text.body);
      }),
    [read],
  );
}
