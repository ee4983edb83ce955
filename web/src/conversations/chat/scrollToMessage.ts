// Centres a loaded message in the timeline and flashes it; a newer jump takes over the flash.

export const JUMP_FLASH_MS = 1800;

export interface FlashTimer {
  current: number | null;
}

export function scrollToMessage(scrollArea: HTMLElement | null, messageId: string, timer: FlashTimer): boolean {
  if (!scrollArea) return false;
  // Compared as attribute values, so no id is ever read as selector syntax.
  const row = [...scrollArea.querySelectorAll<HTMLElement>('[data-mid]')].find((el) => el.dataset.mid === messageId);
  if (!row) return false;
  row.scrollIntoView({ block: 'center', behavior: 'smooth' });
  for (const flashing of scrollArea.querySelectorAll('.jump-flash')) flashing.classList.remove('jump-flash');
  // Reading the layout restarts the animation on a row that flashed a moment ago.
  void row.offsetWidth;
  row.classList.add('jump-flash');
  if (timer.current !== null) window.clearTimeout(timer.current);
  timer.current = window.setTimeout(() => {
    row.classList.remove('jump-flash');
    timer.current = null;
  }, JUMP_FLASH_MS);
  return true;
}
