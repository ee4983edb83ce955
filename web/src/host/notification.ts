import { invoke } from './core';

export type NotificationPermission = 'granted' | 'denied' | 'default';

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

export function requestPermission(): Promise<NotificationPermission> {
  return invoke<NotificationPermission>('plugin:notification|request_permission');
}

/** Shows a desktop notification. */
export function sendNotification(options: { title: string; body?: string }): Promise<void> {
  return invoke<void>('plugin:notification|notify', { options });
}
