import { ACCOUNT_BASE_URL } from '../accountBase';

// Where a user's photo is served and the letter shown until it loads.

export const MIN_AVATAR_PX = 16;
export const MAX_AVATAR_PX = 512;

/** Device pixels for a display size: photos are fetched at the size they are drawn. */
export function avatarPixelSize(size: number, devicePixelRatio?: number): number {
  const ratio =
    typeof devicePixelRatio === 'number' && Number.isFinite(devicePixelRatio) && devicePixelRatio > 0
      ? devicePixelRatio
      : 1;
  const px = Math.round(size * ratio);
  if (!Number.isFinite(px)) return MIN_AVATAR_PX;
  return Math.min(MAX_AVATAR_PX, Math.max(MIN_AVATAR_PX, px));
}

export interface AvatarAddressOptions {
  /** The global avatar version; 0 adds nothing. */
  version?: number;
  /** The retry number of a failed load; 0 adds nothing. */
  retry?: number;
  devicePixelRatio?: number;
  baseUrl?: string;
}

function screenRatio(): number | undefined {
  return typeof window === 'undefined' ? undefined : window.devicePixelRatio;
}

export function avatarPhotoUrl(userId: string, size: number, options: AvatarAddressOptions = {}): string {
  const { version = 0, retry = 0, devicePixelRatio = screenRatio(), baseUrl = ACCOUNT_BASE_URL } = options;
  let url = `${baseUrl}/api/avatar/${encodeURIComponent(userId)}?size=${avatarPixelSize(size, devicePixelRatio)}`;
  if (version > 0) url += `&v=${version}`;
  if (retry > 0) url += `&r=${retry}`;
  return url;
}

/** The first character of the trimmed name in upper case, "?" for an empty name. */
export function initials(name: string): string {
  const first = name.trim().codePointAt(0);
  return first === undefined ? '?' : String.fromCodePoint(first).toUpperCase();
}
