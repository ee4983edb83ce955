import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor } from './client.js';

// A client reorders by sending only the groups whose position changed, in the wanted order,
// each with its new 1-based position, and waits for each reply.
describe('reordering tags the way the page does', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });

  it.each(['/api/friend-groups', '/api/conversation-groups'])('%s ends in the wanted order', async (base) => {
    const lin = await clientFor(harness.server, 'u_lin');
    for (const name of ['甲', '乙', '丙', '丁']) await lin.ok('POST', base, { name });
    const held = (await lin.ok('GET', base)).groups as Array<{ id: string; sortOrder: number }>;
    const ids = held.map((group) => group.id);
    // Orders where moving each changed group to its place in turn would end elsewhere.
    const wanted = [
      [ids[2], ids[1], ids[3], ids[0], ...ids.slice(4)],
      [ids[0], ids[3], ids[2], ids[4], ids[1], ...ids.slice(5)],
      [...ids].reverse(),
    ];
    let shown = held;
    for (const order of wanted) {
      const position = new Map(shown.map((group) => [group.id, group.sortOrder]));
      for (const [index, id] of order.entries()) {
        if (position.get(id!) !== index + 1) await lin.ok('PATCH', `${base}/${id}`, { sortOrder: index + 1 });
      }
      shown = (await lin.ok('GET', base)).groups;
      expect(shown.map((group) => group.id)).toEqual(order);
      expect(shown.map((group) => group.sortOrder)).toEqual(order.map((_, index) => index + 1));
    }
  });
});
