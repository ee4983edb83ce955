import { invoke } from './core';

export type NotificationPermission = 'granted' | 'denied' | 'default';

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

export function requestPermission(): Promise<NotificationPermission> {
  return invoke<NotificationPermission>('plugin:notification|request_permission');
}

export interface NotificationOptions {
  title: string;
  body?: string;
  /** A notification with the tag of an earlier one takes its place (one per conversation). */
  tag?: string;
}

/** Shows a desktop notification; title and body are shown as plain text. */
export function sendNotification(options: NotificationOptions): Promise<void> {
  return invoke<void>('plugin:notification|notify', { options });
}
