import { describe, expect, it } from 'vitest';
import { importCycles, importGraph } from '../../scripts/import-graph';

// Folders depend one way: a module never reaches back into what it is built from.

const graph = importGraph(import.meta.dirname);

describe('page source layout', () => {
  it('has no import cycle', () => {
    expect(importCycles(graph)).toEqual([]);
  });
});
