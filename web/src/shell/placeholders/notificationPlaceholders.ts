// Stand-ins for the desktop notifications and the taskbar badge, which the shell runs once
// they exist. Until then nothing is shown and the host's badge is left alone.

export function useMessageNotificationsPlaceholder(): void {}

export function useUnreadBadgePlaceholder(_totalUnread: number): void {}
