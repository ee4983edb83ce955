// Short Chinese labels for times, durations and names, and the letter-avatar colour.
// Every calendar comparison is made in the local time zone, on calendar dates: "yesterday"
// is the previous date, not the instant 24 hours ago (days around a clock change are 23
// or 25 hours long).

export type TimeInput = string | number | Date;

export const WEEKDAY_LABELS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'] as const;

export const AVATAR_PALETTE = [
  '#3370ff',
  '#14a9ff',
  '#04b49c',
  '#32a645',
  '#dc9b04',
  '#de7802',
  '#f54a45',
  '#f14ba9',
  '#b01bf5',
  '#7f3bf5',
  '#4954e6',
  '#646a73',
] as const;

function toDate(time: TimeInput): Date {
  return time instanceof Date ? time : new Date(time);
}

function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

function addDays(day: Date, days: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + days);
}

function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
  );
}

function isYesterday(date: Date, now: Date): boolean {
  return sameDay(date, addDays(startOfDay(now), -1));
}

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

function monthDay(date: Date): string {
  return `${date.getMonth() + 1}月${date.getDate()}日`;
}

function weekdayLabel(date: Date): string {
  return WEEKDAY_LABELS[date.getDay()] ?? '';
}

export function formatClock(time: TimeInput): string {
  const date = toDate(time);
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

export type ListTimeFormat = (time: TimeInput) => string;

/**
 * `formatListTime` against one `now` for many times: the bounds of today, yesterday and this
 * week are worked out once, so a list of thousands reads each time and compares numbers.
 */
export function listTimeFormat(now: Date = new Date()): ListTimeFormat {
  const today = startOfDay(now);
  const todayStart = today.getTime();
  const tomorrowStart = addDays(today, 1).getTime();
  const yesterdayStart = addDays(today, -1).getTime();
  const weekStart = addDays(today, -((today.getDay() + 6) % 7)).getTime();
  return (time) => {
    const date = toDate(time);
    const at = date.getTime();
    if (at >= todayStart && at < tomorrowStart) return formatClock(date);
    if (at >= yesterdayStart && at < todayStart) return '昨天';
    if (at < weekStart) return monthDay(date);
    return weekdayLabel(date);
  };
}

export function formatListTime(time: TimeInput, now: Date = new Date()): string {
  return listTimeFormat(now)(time);
}

function dayLabel(date: Date, now: Date): string {
  if (sameDay(date, now)) return '今天';
  if (isYesterday(date, now)) return '昨天';
  return `${monthDay(date)} ${weekdayLabel(date)}`;
}

export interface DatedItem {
  id: string;
  createdAt: string;
}

export function dayDividers(messages: readonly DatedItem[], now: Date = new Date()): Map<string, string> {
  const labels = new Map<string, string>();
  let previousKey: string | undefined;
  for (const message of messages) {
    const date = toDate(message.createdAt);
    const key = `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
    if (key !== previousKey) labels.set(message.id, dayLabel(date, now));
    previousKey = key;
  }
  return labels;
}

export function formatRelativeTime(time: TimeInput, now: Date = new Date()): string {
  const date = toDate(time);
  const elapsedMs = now.getTime() - date.getTime();
  const minutes = Math.trunc(elapsedMs / 60_000);
  if (minutes < 1) return '刚刚';
  if (minutes < 60) return `${minutes}分钟前`;
  if (sameDay(date, now)) return `${Math.trunc(elapsedMs / 3_600_000)}小时前`;
  if (isYesterday(date, now)) return `昨天 ${formatClock(date)}`;
  if (date.getFullYear() === now.getFullYear()) return monthDay(date);
  return `${date.getFullYear()}年${monthDay(date)}`;
}

export function groupGlyph(name: string): string {
  const first = name.trim().codePointAt(0);
  return first === undefined ? '群' : String.fromCodePoint(first);
}

export function formatDuration(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = Math.floor(seconds % 60);
  return `${pad2(minutes)}:${pad2(rest)}`;
}

export function avatarColorHash(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

export function avatarColorFor(text: string): string {
  return AVATAR_PALETTE[avatarColorHash(text) % AVATAR_PALETTE.length] ?? AVATAR_PALETTE[0];
}
