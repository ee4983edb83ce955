import { describe, expect, it, vi } from 'vitest';
import { chooseRow, stepHighlight, type ChooseRowActions } from './chooseRow';
import type { PaletteRow } from './rows';

const avatar = { name: 'x', color: '#000' };

function actions(jump: 'ok' | 'fail' = 'ok') {
  const calls: string[] = [];
  const fake: ChooseRowActions = {
    navigate: vi.fn((module) => void calls.push(`navigate ${module}`)),
    selectConversation: vi.fn((id) => void calls.push(`select ${id}`)),
    jumpToMessage: vi.fn(async (conversationId, seq, messageId) => {
      calls.push(`jump ${conversationId} ${seq} ${messageId}`);
      if (jump === 'fail') throw new Error('gone');
    }),
    openConversationWith: vi.fn(async (userId) => {
      calls.push(`open ${userId}`);
      throw new Error('refused');
    }),
    close: vi.fn(() => void calls.push('close')),
  };
  return { fake, calls };
}

describe('choosing a palette row', () => {
  it.each<[string, PaletteRow, 'ok' | 'fail', string[]]>([
    ['a conversation', { kind: 'conv', id: 'c1', title: '', sub: '', avatar }, 'ok', ['navigate messenger', 'select c1', 'close']],
    ['a contact, its failure ignored', { kind: 'friend', id: 'u1', title: '', sub: '', avatar }, 'ok', ['navigate messenger', 'open u1', 'close']],
    ['a message', { kind: 'msg', id: 'm1', conversationId: 'c1', seq: 4, title: '', sub: '', avatar }, 'ok', ['navigate messenger', 'jump c1 4 m1', 'close']],
    ['a message whose jump fails', { kind: 'msg', id: 'm1', conversationId: 'c1', seq: 4, title: '', sub: '', avatar }, 'fail', ['navigate messenger', 'jump c1 4 m1', 'close', 'select c1']],
    ['a message without seq', { kind: 'msg', id: 'm1', conversationId: 'c1', title: '', sub: '', avatar }, 'ok', ['navigate messenger', 'select c1', 'close']],
    ['a message without conversation', { kind: 'msg', id: 'm1', title: '', sub: '', avatar }, 'ok', ['navigate messenger', 'close']],
  ])('%s', async (_name, row, jump, expected) => {
    const { fake, calls } = actions(jump);
    chooseRow(row, fake);
    await Promise.resolve();
    await Promise.resolve();
    expect(calls).toEqual(expected);
  });
});

it.each([
  [0, 1, 3, 1],
  [2, 1, 3, 2],
  [0, -1, 3, 0],
  [2, -1, 3, 1],
  [0, 1, 0, 0],
] as const)('highlight %i moved by %i among %i rows is %i', (index, delta, count, expected) => {
  expect(stepHighlight(index, delta, count)).toBe(expected);
});
