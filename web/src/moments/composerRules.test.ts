import { describe, expect, it } from 'vitest';
import {
  addPictureTitle,
  canPublish,
  momentBody,
  picturesToAdd,
  uploadSizeOf,
  withMeasuredSize,
  type ComposerPicture,
} from './composerRules';

const file = (name: string, type: string) => ({ name, type });
const images = (count: number) => Array.from({ length: count }, (_, index) => file(`p${index}.png`, 'image/png'));

describe('picking pictures', () => {
  it.each([
    ['twelve into an empty box keeps the first nine', images(12), 0, images(9).map((entry) => entry.name)],
    ['a text file among two pictures is dropped', [file('a.png', 'image/png'), file('n.txt', 'text/plain'), file('b.jpg', 'image/jpeg')], 0, ['a.png', 'b.jpg']],
    ['only the free places are filled', images(5), 7, ['p0.png', 'p1.png']],
    ['a full box takes none', images(2), 9, []],
    ['a file without a type is not an image', [file('x', '')], 0, []],
  ])('%s', (_name, picked, chosen, kept) => {
    expect(picturesToAdd(picked, chosen).map((entry) => entry.name)).toEqual(kept);
  });

  it.each([
    [0, '添加图片'],
    [8, '添加图片'],
    [9, '最多 9 张图片'],
  ])('titles the add button with %i chosen', (count, title) => {
    expect(addPictureTitle(count)).toBe(title);
  });
});

describe('publishing', () => {
  it.each([
    ['', 0, false],
    ['   \n ', 0, false],
    ['   ', 1, true],
    ['你好', 0, true],
  ])('text %j with %i pictures can be published: %s', (text, count, allowed) => {
    expect(canPublish(text, count)).toBe(allowed);
  });

  it.each([
    ['trimmed text, line breaks inside kept', '  第一行\n第二行 \n', [], { text: '第一行\n第二行' }],
    ['pictures only, no text field', '   ', ['up1', 'up2'], { uploadIds: ['up1', 'up2'] }],
    ['both', '好', ['up1'], { text: '好', uploadIds: ['up1'] }],
  ])('sends %s', (_name, text, uploadIds, body) => {
    expect(momentBody(text, uploadIds)).toEqual(body);
  });

  it.each([
    [{ width: 20, height: 10 }, { width: 20, height: 10 }],
    [{ width: 20, height: null }, null],
    [{ width: null, height: null }, null],
  ])('uploads %j with size %j', (picture, size) => {
    expect(uploadSizeOf(picture)).toEqual(size);
  });
});

describe('measured sizes', () => {
  const entry = (key: string): ComposerPicture => ({ key, file: new File([], `${key}.png`), url: `blob:${key}`, width: null, height: null });

  it('fills in the entry it belongs to and leaves a removed one removed', () => {
    const pictures = [entry('a'), entry('b')];
    const measured = withMeasuredSize(pictures, 'b', { width: 4, height: 3 });
    expect(measured.map((picture) => [picture.key, picture.width, picture.height])).toEqual([
      ['a', null, null],
      ['b', 4, 3],
    ]);
    expect(withMeasuredSize(pictures, 'gone', { width: 4, height: 3 })).toBe(pictures);
  });
});
