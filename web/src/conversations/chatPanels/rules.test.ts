import { describe, expect, it } from 'vitest';
import { userViewOf } from '../../messaging/store';
import { msg, user } from '../../messaging/store/fixtures.test-support';
import { highlightSpans } from './highlight';
import { originalNameLine, profileFields, remarkToSave, removeFriendMessage } from './peerSettings';
import { PANEL_TEXT_CHARS, panelText, pinnedThumb, pinnedTitle, senderPhotoId } from './pinnedRules';

const marked = (text: string, query: string) =>
  highlightSpans(text, query)
    .map((span) => (span.hit ? `[${span.text}]` : span.text))
    .join('');

describe('highlightSpans', () => {
  it.each([
    ['an empty query leaves the text alone', 'abc', '', 'abc'],
    ['no hit leaves the text alone', 'hello', 'xyz', 'hello'],
    ['hits of either case keep their own letters', 'ABC and abc', 'abc', '[ABC] and [abc]'],
    ['an upper-case query finds lower-case text', 'abc', 'ABC', '[abc]'],
    ['the search resumes after a hit', 'aaaa', 'aa', '[aa][aa]'],
    ['overlaps are not marked twice', 'aaa', 'aa', '[aa]a'],
    ['hits at both ends', '会议纪要和会议', '会议', '[会议]纪要和[会议]'],
    ['a letter whose lower case is longer does not shift the marks', 'İx abc', 'abc', 'İx [abc]'],
    ['an empty text', '', 'a', ''],
    ['a query longer than the text', 'abc', 'abcd'.repeat(250_000), 'abc'],
  ])('%s', (_case, text, query, expected) => {
    expect(marked(text, query)).toBe(expected);
  });

  it('marks only the hits and nothing between them', () => {
    expect(highlightSpans('xAbyab', 'ab')).toEqual([
      { text: 'x', hit: false },
      { text: 'Ab', hit: true },
      { text: 'y', hit: false },
      { text: 'ab', hit: true },
    ]);
  });
});

describe('peer settings', () => {
  it('shows the filled-in profile fields in their order, skipping empty ones', () => {
    const peer = user('u_chen', { title: '前端工程师', department: '研发部', email: '', mobile: null, city: '杭州' });
    expect(profileFields(peer)).toEqual([
      { label: '部门', value: '研发部' },
      { label: '职位', value: '前端工程师' },
      { label: '城市', value: '杭州' },
    ]);
    expect(profileFields(user('u_x'))).toEqual([]);
  });

  it.each([
    ['an unchanged remark sends nothing', '  浩然 ', '浩然', null],
    ['a new remark is trimmed', ' 阿然 ', '浩然', '阿然'],
    ['an emptied field clears the remark', '   ', '浩然', ''],
    ['an empty field without a remark sends nothing', '', undefined, null],
    ['a first remark', '老陈', undefined, '老陈'],
  ])('%s', (_case, draft, current, expected) => {
    expect(remarkToSave(draft, current)).toBe(expected);
  });

  it('names the original only when a remark hides it', () => {
    const users = { u_chen: user('u_chen', { name: '陈浩然' }) };
    expect(originalNameLine(userViewOf(users, { u_chen: '浩然' }, 'u_chen'))).toBe('原名：陈浩然');
    expect(originalNameLine(userViewOf(users, {}, 'u_chen'))).toBeNull();
    expect(originalNameLine(userViewOf(users, {}, 'u_gone'))).toBeNull();
    expect(removeFriendMessage('浩然')).toBe('确定将「浩然」从好友列表中删除吗？聊天记录会保留，重新加为好友即可恢复。');
  });
});

describe('pinned messages', () => {
  it.each([
    { name: 'a short text', text: '会议纪要', shown: '会议纪要' },
    { name: 'no text', text: null, shown: '' },
    { name: '10 MB of text', text: '长'.repeat(10_000_000), shown: '长'.repeat(PANEL_TEXT_CHARS) },
  ])('a pin or a search hit shows the start of $name', ({ text, shown }) => {
    expect(panelText(text)).toBe(shown);
  });

  it.each([
    [0, '置顶消息'],
    [1, '置顶消息（1）'],
    [12, '置顶消息（12）'],
  ])('title with %i pins', (count, title) => {
    expect(pinnedTitle(count)).toBe(title);
  });

  it('loads photos of users only', () => {
    expect(senderPhotoId('u_chen')).toBe('u_chen');
    expect(senderPhotoId('c_team')).toBeUndefined();
  });

  it('shows an image pin as a thumbnail within 140 by 96, everything else as text', () => {
    const image = (width: number | null, height: number | null) =>
      msg('m1', 1, { type: 'image', text: '[图片]', image: { uploadId: 'up', url: '/uploads/a.png', name: 'a.png', size: 1, width, height } });
    expect(pinnedThumb(image(1400, 480))).toEqual({ url: '/uploads/a.png', size: { width: 140, height: 48 } });
    expect(pinnedThumb(image(100, 960))).toEqual({ url: '/uploads/a.png', size: { width: 10, height: 96 } });
    expect(pinnedThumb(image(null, null))).toEqual({ url: '/uploads/a.png', size: null });
    expect(pinnedThumb(msg('m2', 2))).toBeNull();
  });
});
