import { describe, expect, it } from 'vitest';
import { userViewOf } from '../messaging/store';
import {
  actionMenuPosition,
  authorViewOf,
  canDeleteComment,
  commentPlaceholder,
  gridColumnsOf,
  personName,
  repliedToName,
} from './cardRules';
import { entryPlan } from './entryAnimation';
import { CHEN, comment, ME, ME_REF, post, ZHOU } from './fixtures.test-support';

describe('names on a card', () => {
  const remarks = { [CHEN.id]: '浩然（前端）' };

  it('takes the author from the store when it holds them, else from the post', () => {
    const users = { [CHEN.id]: { ...CHEN, avatarColor: '#123456', online: true } };
    const getUser = (id: string) => userViewOf(users, remarks, id);
    expect(authorViewOf(CHEN, getUser)).toEqual({ name: '浩然（前端）', ownName: '陈浩然', color: '#123456' });
    expect(authorViewOf(ZHOU, getUser)).toEqual({ name: '周梦琪', color: ZHOU.avatarColor });
  });

  it('uses the remark for likers, commenters and the person replied to', () => {
    const reply = comment('c', ZHOU, '对', CHEN);
    expect([personName(reply.author, remarks), repliedToName(reply.replyTo!, remarks)]).toEqual(['周梦琪', '浩然（前端）']);
    expect(personName(CHEN, {})).toBe('陈浩然');
  });

  it.each([
    ['commenting', null, '评论…'],
    ['replying', '周梦琪', '回复 周梦琪：'],
  ])('reads the input placeholder when %s', (_name, replyName, placeholder) => {
    expect(commentPlaceholder(replyName)).toBe(placeholder);
  });
});

describe('who may delete a comment', () => {
  const onMine = post('p1', 1, { author: ME_REF });
  const onChens = post('p2', 2, { author: CHEN });
  it.each([
    ['my comment on a friend’s post', ME.id, onChens, comment('c', ME_REF, 'x'), true],
    ['a friend’s comment on my post', ME.id, onMine, comment('c', ZHOU, 'x'), true],
    ['a friend’s comment on a friend’s post', ME.id, onChens, comment('c', ZHOU, 'x'), false],
    ['anyone while signed out', null, onChens, comment('c', CHEN, 'x'), false],
  ])('%s', (_name, meId, onPost, target, allowed) => {
    expect(canDeleteComment(meId, onPost, target)).toBe(allowed);
  });
});

describe('layout rules', () => {
  it.each([
    [1, 'cols-1'],
    [2, 'cols-2'],
    [3, 'cols-3'],
    [4, 'cols-2'],
    [5, 'cols-3'],
    [9, 'cols-3'],
  ])('lays out %i pictures as %s', (count, columns) => {
    expect(gridColumnsOf(count)).toBe(columns);
  });

  it.each([
    ['a button far from the left edge', { right: 500, bottom: 80 }, { x: 352, y: 84 }],
    ['a button near the left edge', { right: 100, bottom: 30 }, { x: 4, y: 34 }],
  ])('opens the action menu under %s', (_name, button, at) => {
    expect(actionMenuPosition(button)).toEqual(at);
  });
});

describe('entry animation', () => {
  const many = Array.from({ length: 12 }, (_, index) => `p${index}`);
  it.each([
    ['the opening pass: the first eight, staggered', many, null, { count: 8, stagger: 0.04 }],
    ['one new post on top', ['n', 'a', 'b'], new Set(['a', 'b']), { count: 1, stagger: 0 }],
    ['new posts on top, stopping at the first seen', ['n1', 'n2', 'a', 'n3'], new Set(['a']), { count: 2, stagger: 0.04 }],
    ['at most eight new ones', many, new Set<string>(), { count: 8, stagger: 0.04 }],
    ['an older page appended', ['a', 'b', 'old'], new Set(['a', 'b']), { count: 0, stagger: 0 }],
  ])('%s', (_name, ids, seen, plan) => {
    expect(entryPlan(ids, seen)).toEqual(plan);
  });
});
