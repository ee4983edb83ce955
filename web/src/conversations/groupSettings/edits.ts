// What an edit of the group's name, announcement or avatar sends, if anything.

export const GROUP_NAME_MAX_CHARS = 30;
export const ANNOUNCEMENT_MAX_CHARS = 500;
export const GROUP_AVATAR_MAX_BYTES = 20 * 1024 * 1024;

/** Characters as the server counts them: code points, so a pair never splits. */
export function cutToChars(text: string, max: number): string {
  const chars = [...text];
  return chars.length > max ? chars.slice(0, max).join('') : text;
}

/** The name to send, or null when the edit changes nothing. */
export function nameToSave(draft: string, current: string): string | null {
  const name = cutToChars(draft.trim(), GROUP_NAME_MAX_CHARS);
  return name === '' || name === current ? null : name;
}

/** The announcement to send, or null when it equals the current one (an empty draft without one). */
export function announcementToSave(draft: string, current: string | null | undefined): string | null {
  const text = draft.trim();
  return text === (current ?? '') ? null : text;
}

export function avatarFileRefusal(file: Pick<File, 'type' | 'size'>): string | null {
  if (!file.type.startsWith('image/')) return '群头像必须是图片';
  if (file.size > GROUP_AVATAR_MAX_BYTES) return '图片超过 20MB，请压缩后再试';
  return null;
}

/** A search switch turned on for a name nobody chose is refused before asking the server. */
export function searchableRefusal(turnOn: boolean, nameCustomized: boolean | undefined): string | null {
  return turnOn && !nameCustomized ? '开启前请先修改群名' : null;
}
