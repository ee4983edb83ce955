// The full-window layer both viewers share: fades in, closes on a press beside its content or
// on Escape while it is the top layer, and fades out before telling its owner.

import { gsap } from 'gsap';
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useAnimatedClose, useDismiss } from '../../kit';
import { fadeIn, fadeOut, MOTION_DURATIONS, MOTION_EASES, runMotion } from '../../theme/motion';

export interface LightboxProps {
  onClose: () => void;
  children: ReactNode;
}

export function Lightbox({ onClose, children }: LightboxProps) {
  const layerRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const { close } = useAnimatedClose(onClose, (done) => {
    const layer = layerRef.current;
    if (layer) fadeOut(layer, done);
    else done();
  });
  useDismiss(null, close);

  useLayoutEffect(() => {
    const layer = layerRef.current;
    const content = contentRef.current;
    if (!layer || !content) return;
    fadeIn(layer);
    runMotion(
      content,
      () => {
        gsap.fromTo(
          content,
          { opacity: 0, scale: 0.94 },
          { opacity: 1, scale: 1, duration: MOTION_DURATIONS.m, ease: MOTION_EASES.outStrong, clearProps: 'transform' },
        );
      },
      { opacity: 1, scale: 1 },
    );
  }, []);

  return createPortal(
    <div
      ref={layerRef}
      className="kit-overlay msg-lightbox"
      role="dialog"
      onMouseDown={(event) => {
        if (!contentRef.current?.contains(event.target as Node)) close();
      }}
    >
      <div ref={contentRef} className="msg-lightbox-content">
        {children}
      </div>
    </div>,
    document.body,
  );
}
