import { useEffect } from 'react';
import { useChatSelector } from '../../messaging/store';
import { notificationFor } from './notificationRules';
import { requestNotifyPermission, showNotification } from './notify';

function pageFocused(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus();
}

/** Shows a desktop notification for every new message that deserves one, while mounted. */
export function useMessageNotifications(): void {
  const { onWsEvent, meId, getUser, blocks } = useChatSelector((s) => ({ onWsEvent: s.onWsEvent, meId: s.meId, getUser: s.getUser, blocks: s.blocks }));

  // Asked once on mount, so the question comes right after sign-in.
  useEffect(() => {
    void requestNotifyPermission();
  }, []);

  useEffect(
    () =>
      onWsEvent((event) => {
        if (event.type !== 'message.new') return;
        const text = notificationFor(event, { meId, blocks, getUser, pageFocused: pageFocused() });
        if (text) void showNotification(text.title, text.body);
      }),
    [onWsEvent, meId, getUser, blocks],
  );
}
