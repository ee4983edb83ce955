// Muting a member: the durations offered and how the end of a mute reads.

export interface MuteDuration {
  label: string;
  seconds: number;
}

export const MUTE_DURATIONS: readonly MuteDuration[] = [
  { label: '10 分钟', seconds: 600 },
  { label: '1 小时', seconds: 3600 },
  { label: '12 小时', seconds: 43_200 },
  { label: '1 天', seconds: 86_400 },
  { label: '7 天', seconds: 604_800 },
  { label: '30 天', seconds: 2_592_000 },
];

export function isMutedNow(muteUntil: string | null | undefined, now: Date = new Date()): boolean {
  if (!muteUntil) return false;
  const end = Date.parse(muteUntil);
  return Number.isFinite(end) && end > now.getTime();
}

const pad2 = (value: number) => String(value).padStart(2, '0');

/** "M月D日 HH:mm" in local time. */
export function muteEndLabel(muteUntil: string): string {
  const end = new Date(muteUntil);
  return `${end.getMonth() + 1}月${end.getDate()}日 ${pad2(end.getHours())}:${pad2(end.getMinutes())}`;
}
