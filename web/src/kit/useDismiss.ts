import { useEffect, useRef, type RefObject } from 'react';
import {
  isTopDismissLayer,
  newDismissLayer,
  pushDismissLayer,
  removeDismissLayer,
  type DismissLayer,
} from './dismissStack';
import { useLatest } from './useLatest';

export type DismissTarget = RefObject<Element | null> | readonly RefObject<Element | null>[] | null | undefined;

export interface DismissOptions {
  enabled?: boolean;
  escape?: boolean;
  /** Ignored without a target: there is nothing to be outside of. */
  outsideClick?: boolean;
}

function targetRefs(target: DismissTarget): readonly RefObject<Element | null>[] {
  if (!target) return [];
  return Array.isArray(target) ? target : [target as RefObject<Element | null>];
}

export function useDismiss(
  target: DismissTarget,
  onDismiss: () => void,
  { enabled = true, escape = true, outsideClick = true }: DismissOptions = {},
): void {
  const dismissRef = useLatest(onDismiss);
  const targetRef = useLatest(target);
  const listensOutside = outsideClick && target != null;
  const listensEscape = enabled && escape;

  // Stamped during render, so parents rank below the children rendered open with them.
  const layerRef = useRef<DismissLayer | null>(null);
  if (!listensEscape) layerRef.current = null;
  else layerRef.current ??= newDismissLayer();
  const layer = layerRef.current;

  useEffect(() => {
    if (!enabled || !listensOutside) return;
    const onMouseDown = (event: MouseEvent) => {
      const pressed = event.target;
      if (!(pressed instanceof Node)) return;
      const inside = targetRefs(targetRef.current).some((ref) => ref.current?.contains(pressed));
      if (!inside) dismissRef.current();
    };
    // Capture phase, so a layer underneath that stops the press cannot keep this one open.
    document.addEventListener('mousedown', onMouseDown, true);
    return () => document.removeEventListener('mousedown', onMouseDown, true);
  }, [enabled, listensOutside, dismissRef, targetRef]);

  useEffect(() => {
    if (!layer) return;
    pushDismissLayer(layer);
    const onKeyDown = (event: KeyboardEvent) => {
      // Escape during IME composition cancels the composition, not the layer.
      if (event.key !== 'Escape' || event.isComposing) return;
      if (isTopDismissLayer(layer)) dismissRef.current();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      removeDismissLayer(layer);
    };
  }, [layer, dismissRef]);
}
