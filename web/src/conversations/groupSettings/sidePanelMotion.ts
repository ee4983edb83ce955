// How the chat window's side panels move: in from the right over a fading mask, and out by
// fading the mask of the closing panel.

import { gsap } from 'gsap';
import { fadeIn, fadeOut, MOTION_DURATIONS, MOTION_EASES, runMotion } from '../../theme/motion';

export const PINNED_PANEL_CLASS = 'msg-pinned-panel';

export type SidePanelStyle = 'pinned' | 'other';

export function slidePanelIn(mask: Element | null, panel: Element): void {
  if (mask) fadeIn(mask);
  runMotion(panel, () => {
    gsap.fromTo(
      panel,
      { x: 24, opacity: 0 },
      { x: 0, opacity: 1, duration: MOTION_DURATIONS.m, ease: MOTION_EASES.outStrong, clearProps: 'transform' },
    );
  });
}

/** Starts fading the mask of the open panel of that style; the panel may go at once. */
export function fadePanelMask(style: SidePanelStyle, done: () => void): void {
  const selector = style === 'pinned' ? `.msg-group-panel.${PINNED_PANEL_CLASS}` : `.msg-group-panel:not(.${PINNED_PANEL_CLASS})`;
  const mask = document.querySelector(selector)?.previousElementSibling;
  if (mask?.classList.contains('msg-group-mask')) fadeOut(mask, () => {});
  done();
}
