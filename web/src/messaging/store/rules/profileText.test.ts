import { describe, expect, it } from 'vitest';
import { cleanProfileText } from './profileText';

describe('cleanProfileText', () => {
  it.each([
    ['早起\n\n跑步', '早起 跑步'],
    ['早起\r\n跑步\r读书', '早起 跑步 读书'],
    ['  两端空白  ', '两端空白'],
    ['\n\n开头和结尾\n', '开头和结尾'],
    ['   ', ''],
    ['\u3000全角空格\u3000', '全角空格'],
    ['中间  两个空格', '中间  两个空格'],
    ['tab\there', 'tab\there'],
  ])('%j -> %j', (text, cleaned) => {
    expect(cleanProfileText(text)).toBe(cleaned);
  });
});
