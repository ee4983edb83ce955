import { invoke } from '../../host/core';
import { isDesktopHost } from '../../theme/platform';
import { errorText } from './errorText';
import type { CaptureSource } from './types';

// The host's list of screens and windows and their thumbnails. Failures never surface in the
// picker, which shows an empty list or a placeholder instead; whether the host can capture at
// all is asked before the picker opens.

export interface CaptureHost {
  available: boolean;
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
}

export const NOT_IN_DESKTOP_HOST = '不在桌面客户端中';

const systemHost = (): CaptureHost => ({ available: isDesktopHost, invoke });

function isCaptureSource(value: unknown): value is CaptureSource {
  if (typeof value !== 'object' || value === null) return false;
  const { id, name, kind } = value as Record<string, unknown>;
  return typeof id === 'string' && typeof name === 'string' && (kind === 'monitor' || kind === 'window');
}

/** Null when the host answers the listing, so its capture can be used; else why it cannot. */
export async function hostCaptureRefusal(host: CaptureHost = systemHost()): Promise<string | null> {
  if (!host.available) return NOT_IN_DESKTOP_HOST;
  try {
    const reply = await host.invoke<unknown>('list_capture_sources');
    return Array.isArray(reply) ? null : '屏幕列表无法识别';
  } catch (reason) {
    return errorText(reason);
  }
}

/** The sources the host can capture, in its order; empty outside it and on any failure. */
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
