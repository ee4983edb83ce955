import { expect, it } from 'vitest';
import { importCycles, importGraph } from '../../scripts/import-graph.js';

it('has no import cycle among its sources', () => {
  expect(importCycles(importGraph(`${import.meta.dirname}/../src`))).toEqual([]);
});
