export { useMessageNotifications } from './useMessageNotifications';
export { useUnreadBadge } from './useUnreadBadge';
export { ensureNotifyPermission, requestNotifyPermission, showNotification } from './notify';
