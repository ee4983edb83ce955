// Desktop notifications: the host's notification plugin inside the desktop host, the web
// Notification interface in a plain browser. Permission is decided once per page life; a
// refusal stays a refusal until the page reloads. A notification with a tag replaces the one
// shown before with the same tag, in either place.

import { isDesktopHost } from '../../theme/platform';

export type NotifyPermission = 'unknown' | 'granted' | 'denied';

type WebPermission = 'granted' | 'denied' | 'default';

/** What the notifier needs of its environment; the host plugin is loaded on first use. */
export interface NotifyEnvironment {
  desktopHost: boolean;
  loadPlugin(): Promise<{
    isPermissionGranted(): Promise<boolean>;
    requestPermission(): Promise<WebPermission>;
    sendNotification(options: { title: string; body?: string; tag?: string }): Promise<void>;
  }>;
  /** The web interface, or undefined where the browser has none. */
  web(): WebNotificationApi | undefined;
}

export interface WebNotificationApi {
  readonly permission: WebPermission;
  requestPermission(): Promise<WebPermission>;
  show(title: string, body: string, tag?: string): void;
}

export interface Notifier {
  ensurePermission(): Promise<boolean>;
  show(title: string, body: string, tag?: string): Promise<void>;
  /** The decision so far. */
  readonly permission: NotifyPermission;
}

export function createNotifier(env: NotifyEnvironment): Notifier {
  let permission: NotifyPermission = 'unknown';
  // Callers that ask while the user is still being asked share that one question.
  let deciding: Promise<boolean> | null = null;

  const decide = async (): Promise<NotifyPermission> => {
    try {
      if (env.desktopHost) {
        const plugin = await env.loadPlugin();
        if (await plugin.isPermissionGranted()) return 'granted';
        return (await plugin.requestPermission()) === 'granted' ? 'granted' : 'denied';
      }
      const web = env.web();
      if (!web) return 'denied';
      let current = web.permission;
      if (current === 'default') current = await web.requestPermission();
      return current === 'granted' ? 'granted' : 'denied';
    } catch {
      return 'denied';
    }
  };

  const ensurePermission = (): Promise<boolean> => {
    if (permission !== 'unknown') return Promise.resolve(permission === 'granted');
    deciding ??= decide().then((decided) => {
      permission = decided;
      deciding = null;
      return decided === 'granted';
    });
    return deciding;
  };

  return {
    ensurePermission,
    async show(title, body, tag) {
      try {
        if (!(await ensurePermission())) return;
        if (env.desktopHost) {
          const plugin = await env.loadPlugin();
          await plugin.sendNotification(tag === undefined ? { title, body } : { title, body, tag });
        } else env.web()?.show(title, body, tag);
      } catch {
        // A notification that cannot be shown is simply not shown.
      }
    },
    get permission() {
      return permission;
    },
  };
}

function browserNotifications(): WebNotificationApi | undefined {
  if (typeof Notification === 'undefined') return undefined;
  return {
    get permission() {
      return Notification.permission;
    },
    requestPermission: () => Notification.requestPermission(),
    show: (title, body, tag) => {
      new Notification(title, tag === undefined ? { body } : { body, tag });
    },
  };
}

const pageNotifier = createNotifier({
  desktopHost: isDesktopHost,
  loadPlugin: () => import('../../host/notification'),
  web: browserNotifications,
});

/** True when notifications may be shown; asks the user the first time only. */
export function ensureNotifyPermission(): Promise<boolean> {
  return pageNotifier.ensurePermission();
}

/** Asks for permission right away, so the question comes right after sign-in. */
export function requestNotifyPermission(): Promise<boolean> {
  return pageNotifier.ensurePermission();
}

/** Shows a desktop notification when permitted, in place of the last one with the same tag; failures are ignored. */
export function showNotification(title: string, body: string, tag?: string): Promise<void> {
  return pageNotifier.show(title, body, tag);
}
