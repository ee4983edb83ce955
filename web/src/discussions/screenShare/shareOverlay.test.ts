import { describe, expect, it, vi } from 'vitest';
import { closeShareOverlay, openShareOverlay, type OverlayWindows } from './shareOverlay';

/** A window list with the host's one-window-per-label rule. */
function fakeWindows(options: { inHost?: boolean; createFails?: boolean; open?: string[] } = {}) {
  const labels = new Set(options.open ?? []);
  const closed: string[] = [];
  const log = { error: vi.fn() };
  const create = vi.fn(async (label: string) => {
    await Promise.resolve();
    if (options.createFails) throw 'a window can only show the application\'s own pages';
    if (labels.has(label)) throw new Error(`a window labelled ${label} exists`);
    labels.add(label);
  });
  const windows: OverlayWindows = {
    inHost: options.inHost ?? true,
    availableWidth: () => 1920,
    find: async (label) =>
      labels.has(label)
        ? {
            close: async () => {
              labels.delete(label);
              closed.push(label);
            },
          }
        : null,
    create,
    log,
  };
  return { windows, create, closed, labels, log };
}

describe('the share overlay window', () => {
  it('is created once, centred near the top, even when two shares open it at once', async () => {
    const fake = fakeWindows();
    await Promise.all([openShareOverlay(fake.windows), openShareOverlay(fake.windows)]);
    await openShareOverlay(fake.windows);
    expect(fake.create).toHaveBeenCalledTimes(1);
    expect(fake.create).toHaveBeenCalledWith('share-overlay', expect.objectContaining({ x: 852, y: 18, alwaysOnTop: true, focus: false }));
    expect(fake.log.error).not.toHaveBeenCalled();
  });

  it('is not opened again when a previous share left it open', async () => {
    const fake = fakeWindows({ open: ['main', 'share-overlay'] });
    await openShareOverlay(fake.windows);
    expect(fake.create).not.toHaveBeenCalled();
  });

  it('only logs a failed creation, and a later share tries again', async () => {
    const fake = fakeWindows({ createFails: true });
    await expect(openShareOverlay(fake.windows)).resolves.toBeUndefined();
    expect(fake.log.error).toHaveBeenCalledWith('创建共享浮窗失败:', expect.anything());
    await openShareOverlay(fake.windows);
    expect(fake.create).toHaveBeenCalledTimes(2);
  });

  it('closes the overlay if it is open, waiting for one being created', async () => {
    const fake = fakeWindows();
    void openShareOverlay(fake.windows);
    await closeShareOverlay(fake.windows);
    expect(fake.closed).toEqual(['share-overlay']);
    await expect(closeShareOverlay(fake.windows)).resolves.toBeUndefined();
    expect(fake.closed).toEqual(['share-overlay']);
  });

  it('does nothing outside the desktop host', async () => {
    const fake = fakeWindows({ inHost: false, open: ['share-overlay'] });
    await openShareOverlay(fake.windows);
    await closeShareOverlay(fake.windows);
    expect(fake.create).not.toHaveBeenCalled();
    expect(fake.closed).toEqual([]);
  });
});
