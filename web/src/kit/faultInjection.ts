import type { ReactNode } from 'react';

// Development profile only: a browser check names a region in this global, and that region throws
// on each render until its boundary has caught the fault, so the check sees the region's fallback.
// The production build picks the plain stand-ins below, so the hook and its key are left out.
const FAULT_KEY = '__NUVIK_FAULT__';

interface ProbeProps {
  region: string;
  children?: ReactNode;
}

function armedFor(region: string): boolean {
  return (globalThis as Record<string, unknown>)[FAULT_KEY] === region;
}

function ArmedProbe({ region, children }: ProbeProps) {
  // Armed until caught: React draws a failed tree a second time before it gives up on it.
  if (armedFor(region)) throw new Error(`fault injected into ${region}`);
  return children;
}

function disarm(region: string): void {
  if (armedFor(region)) delete (globalThis as Record<string, unknown>)[FAULT_KEY];
}

/** Draws its children, unless a fault is armed for its region. */
export const FaultProbe = import.meta.env.MODE === 'production' ? ({ children }: ProbeProps) => children : ArmedProbe;

/** Disarms a caught fault, so a retry draws the region again. */
export const disarmFault: (region: string) => void = import.meta.env.MODE === 'production' ? () => {} : disarm;
