import { describe, expect, it } from 'vitest';
import { importCycles, importGraph } from '../../scripts/import-graph';

// Folders depend one way: the shell composes the modules, every module builds on the kit, and
// the kit stands on the theme and the host bridge alone.

const graph = importGraph(import.meta.dirname);

const ENTRY = 'main.tsx';
const KIT_GROUND = ['kit/', 'theme/', 'host/'];

/** Each import from `from` to `to` as "from -> to". */
function importsWhere(test: (from: string, to: string) => boolean): string[] {
  return [...graph].flatMap(([from, targets]) => targets.filter((to) => test(from, to)).map((to) => `${from} -> ${to}`));
}

describe('page source layout', () => {
  it('has no import cycle', () => {
    expect(importCycles(graph)).toEqual([]);
  });

  it('has nothing but the entry point reach into the shell', () => {
    expect(importsWhere((from, to) => to.startsWith('shell/') && !from.startsWith('shell/') && from !== ENTRY)).toEqual([]);
  });

  it('builds the kit on the theme, the host bridge and the shared helpers at the root only', () => {
    const isGround = (to: string) => KIT_GROUND.some((folder) => to.startsWith(folder)) || (!to.includes('/') && to !== ENTRY);
    expect(importsWhere((from, to) => from.startsWith('kit/') && !isGround(to))).toEqual([]);
  });
});
