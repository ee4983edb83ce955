// The one audio element of the page that plays or played last: starting a voice message
// pauses the one before.

let current: HTMLAudioElement | null = null;

/** Pauses the previous element, if another one, and makes this one current. */
export function takeCurrentAudio(audio: HTMLAudioElement): void {
  if (current && current !== audio) current.pause();
  current = audio;
}

export function releaseCurrentAudio(audio: HTMLAudioElement): void {
  if (current === audio) current = null;
}

export function currentAudio(): HTMLAudioElement | null {
  return current;
}

/** The fraction played; the media's own duration when usable, else the stored one. */
export function playedFraction(currentTime: number, mediaDuration: number, storedDuration: number): number {
  const duration = Number.isFinite(mediaDuration) && mediaDuration > 0 ? mediaDuration : storedDuration;
  if (!(duration > 0)) return 0;
  return Math.min(currentTime / duration, 1);
}
