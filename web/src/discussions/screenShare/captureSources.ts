import { invoke } from '../../host/core';
import { hostPlatform, isDesktopHost } from '../../theme/platform';
import { hostCaptureAvailable } from './captureSupport';
import type { CaptureSource } from './types';

// The host's list of screens and windows and their thumbnails. Failures never surface: the
// picker shows an empty list or a placeholder instead.

export interface CaptureHost {
  available: boolean;
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
}

const systemHost = (): CaptureHost => ({ available: hostCaptureAvailable(isDesktopHost, hostPlatform), invoke });

function isCaptureSource(value: unknown): value is CaptureSource {
  if (typeof value !== 'object' || value === null) return false;
  const { id, name, kind } = value as Record<string, unknown>;
  return typeof id === 'string' && typeof name === 'string' && (kind === 'monitor' || kind === 'window');
}

/** The sources the host can capture, in its order; empty outside it, on Linux and on any failure. */
export async function listCaptureSources(host: CaptureHost = systemHost()): Promise<CaptureSource[]> {
  if (!host.available) return [];
  try {
    const reply = await host.invoke<unknown>('list_capture_sources');
    if (!Array.isArray(reply)) return [];
    return reply.filter(isCaptureSource).map(({ id, name, kind }) => ({ id, name, kind }));
  } catch {
    return [];
  }
}

/** The image address of a source's thumbnail, or null when the host gives none. */
export async function captureThumbnail(sourceId: string, host: CaptureHost = systemHost()): Promise<string | null> {
  if (!host.available) return null;
  try {
    const reply = await host.invoke<unknown>('capture_thumbnail', { sourceId });
    return typeof reply === 'string' && reply !== '' ? reply : null;
  } catch {
    return null;
  }
}
