// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { saveCardImage, type CardSaveDeps } from './saveCardImage';

const PNG = new Blob([new Uint8Array([137, 80, 78, 71])], { type: 'image/png' });

function fakeDeps(overrides: Partial<CardSaveDeps> = {}) {
  return {
    inHost: true,
    render: vi.fn(async () => PNG),
    pickPath: vi.fn(async () => '/home/lin/纽维名片-林晓雨.png'),
    writeFile: vi.fn(async () => undefined),
    download: vi.fn(),
    ...overrides,
  } satisfies CardSaveDeps;
}

const node = document.createElement('div');

describe('saveCardImage', () => {
  it('in the host writes the PNG bytes to the path the save dialog gave', async () => {
    const deps = fakeDeps();
    await saveCardImage(node, '林晓雨', deps);
    expect(deps.render).toHaveBeenCalledWith(node);
    expect(deps.pickPath).toHaveBeenCalledWith('纽维名片-林晓雨.png');
    expect(deps.writeFile).toHaveBeenCalledWith('/home/lin/纽维名片-林晓雨.png', [137, 80, 78, 71]);
    expect(deps.download).not.toHaveBeenCalled();
  });

  it('in a plain browser downloads the picture under its name', async () => {
    const deps = fakeDeps({ inHost: false });
    await saveCardImage(node, '', deps);
    expect(deps.download).toHaveBeenCalledWith(PNG, '纽维名片-名片.png');
    expect(deps.pickPath).not.toHaveBeenCalled();
  });

  it.each([
    ['the dialog is cancelled', { pickPath: vi.fn(async () => null) }],
    ['the renderer gives nothing', { render: vi.fn(async () => null) }],
  ])('writes nothing when %s', async (_case, overrides) => {
    const deps = fakeDeps(overrides);
    await saveCardImage(node, '林晓雨', deps);
    expect(deps.writeFile).not.toHaveBeenCalled();
    expect(deps.download).not.toHaveBeenCalled();
  });

  it.each([
    ['drawing', { render: vi.fn(async () => Promise.reject(new Error('tainted'))) }],
    ['the save dialog', { pickPath: vi.fn(async () => Promise.reject('dialog failed')) }],
    ['writing', { writeFile: vi.fn(async () => Promise.reject('permission denied')) }],
  ])('a failure while %s ends quietly', async (_case, overrides) => {
    await expect(saveCardImage(node, '林晓雨', fakeDeps(overrides))).resolves.toBeUndefined();
  });
});
