import { useEffect } from 'react';
import { useChatReader } from '../../messaging/store';
import { createNotificationThrottle } from './notificationThrottle';
import { notificationFor } from './notificationRules';
import { requestNotifyPermission, showNotification } from './notify';

function pageFocused(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus();
}

/**
 * Shows a desktop notification for every new message that deserves one, while mounted: each
 * conversation's replaces the one it showed before, and a flood of messages shows at most one
 * a second, of the newest. The user lookup and the block list are read when a message comes,
 * so the host of this hook (the shell) is not drawn again by news of users.
 */
export function useMessageNotifications(): void {
  const read = useChatReader();

  // Asked once on mount, so the question comes right after sign-in.
  useEffect(() => {
    void requestNotifyPermission();
  }, []);

  useEffect(() => {
    const throttle = createNotificationThrottle(({ title, body, tag }) => void showNotification(title, body, tag));
    const unsubscribe = read().onWsEvent((event) => {
      if (event.type !== 'message.new') return;
      const { meId, blocks, getUser } = read();
      const text = notificationFor(event, { meId, blocks, getUser, pageFocused: pageFocused() });
      if (text) throttle.notify({ ...text, tag: event.message.conversationId });
    });
    return () => {
      unsubscribe();
      throttle.dispose();
    };
  }, [read]);
}
