// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QR_LAYOUT_KEY, QR_STYLE_KEY, readQrLayout, readQrStyle, storeQrLayout, storeQrStyle } from './qrChoice';
import { QR_LAYOUTS } from './qrLayouts';
import { QR_STYLES, cardPalette, qrCodeOptions, qrStyleOf, swatchBackground } from './qrStyles';
import { cardFileName } from './saveCardImage';
import { cardAvatarUrl } from './useHostAvatar';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('the tables', () => {
  it('offer three layouts and six styles under their labels', () => {
    expect(QR_LAYOUTS.map((layout) => `${layout.key}:${layout.label}`)).toEqual(['centered:居中', 'horizontal:横向', 'band:色带']);
    expect(QR_STYLES.map((style) => `${style.key}:${style.label}`)).toEqual([
      'classic:经典',
      'blue:纽维蓝',
      'dots:圆点',
      'classy:描角',
      'gradient:渐变',
      'night:暗夜',
    ]);
  });
});

describe('qrCodeOptions', () => {
  it('draws a solid style in its shapes and foreground on its background', () => {
    expect(qrCodeOptions(qrStyleOf('dots'), 'tarvonex:add-friend:lin')).toEqual({
      type: 'canvas',
      width: 176,
      height: 176,
      margin: 6,
      data: 'tarvonex:add-friend:lin',
      qrOptions: { errorCorrectionLevel: 'M' },
      dotsOptions: { type: 'dots', color: '#0b7d6c' },
      cornersSquareOptions: { type: 'dot', color: '#0b7d6c' },
      cornersDotOptions: { type: 'dot', color: '#0b7d6c' },
      backgroundOptions: { color: '#ffffff' },
    });
  });

  it('draws the gradient style’s dots as a 45° gradient and its corners in the last colour', () => {
    const options = qrCodeOptions(qrStyleOf('gradient'), 'x');
    expect(options.dotsOptions).toEqual({
      type: 'rounded',
      gradient: {
        type: 'linear',
        rotation: Math.PI / 4,
        colorStops: [
          { offset: 0, color: '#3370ff' },
          { offset: 1, color: '#a838f5' },
        ],
      },
    });
    expect(options.cornersSquareOptions).toEqual({ type: 'extra-rounded', color: '#a838f5' });
    expect(options.cornersDotOptions).toEqual({ type: 'dot', color: '#a838f5' });
  });

  it('draws the night style light on dark', () => {
    const options = qrCodeOptions(qrStyleOf('night'), 'x');
    expect(options.dotsOptions?.color).toBe('#ffffff');
    expect(options.backgroundOptions?.color).toBe('#1b1d21');
  });
});

describe('colours', () => {
  it.each([
    ['classic', 'centered', { card: '#ffffff', band: 'transparent', name: '#1f2329', sub: '#646a73', tip: '#8f959e' }],
    ['night', 'horizontal', { card: '#1b1d21', band: 'transparent', name: '#e8eaed', sub: '#a6adb5', tip: '#7a828b' }],
    ['night', 'band', { card: '#ffffff', band: '#26282d', name: '#ffffff', sub: 'rgba(255,255,255,0.82)', tip: '#8f959e' }],
    ['blue', 'band', { card: '#ffffff', band: '#3370ff', name: '#ffffff', sub: 'rgba(255,255,255,0.82)', tip: '#8f959e' }],
  ] as const)('%s in %s', (style, layout, expected) => {
    expect(cardPalette(layout, qrStyleOf(style))).toEqual(expected);
  });

  it('fills a swatch with the accent, a gradient style’s at 135°', () => {
    expect(swatchBackground(qrStyleOf('classy'))).toBe('#7f3bf5');
    expect(swatchBackground(qrStyleOf('gradient'))).toBe('linear-gradient(135deg, #3370ff, #a838f5)');
  });
});

describe('the stored choice', () => {
  it.each([
    ['nothing stored', null, null, 'centered', 'classic'],
    ['known keys', 'band', 'night', 'band', 'night'],
    ['unknown keys', 'diagonal', 'neon', 'centered', 'classic'],
    ['JSON instead of a key', '"band"', '{"style":"night"}', 'centered', 'classic'],
  ])('%s', (_case, layout, style, expectedLayout, expectedStyle) => {
    if (layout !== null) localStorage.setItem(QR_LAYOUT_KEY, layout);
    if (style !== null) localStorage.setItem(QR_STYLE_KEY, style);
    expect(readQrLayout()).toBe(expectedLayout);
    expect(readQrStyle()).toBe(expectedStyle);
  });

  it('stores a choice; unreadable or full storage gives the defaults and loses nothing else', () => {
    storeQrLayout('horizontal');
    storeQrStyle('dots');
    expect([localStorage.getItem(QR_LAYOUT_KEY), localStorage.getItem(QR_STYLE_KEY)]).toEqual(['horizontal', 'dots']);
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    expect(readQrLayout()).toBe('centered');
    expect(readQrStyle()).toBe('classic');
    expect(() => storeQrStyle('night')).not.toThrow();
  });
});

describe('cardFileName', () => {
  it.each([
    ['林晓雨', '纽维名片-林晓雨.png'],
    ['a\\b/c:d*e?f"g<h>i|j', '纽维名片-abcdefghij.png'],
    ['\\/:*?"<>|', '纽维名片-名片.png'],
    ['', '纽维名片-名片.png'],
    ['../../etc/passwd', '纽维名片-....etcpasswd.png'],
  ])('%s', (nickname, expected) => {
    expect(cardFileName(nickname)).toBe(expected);
  });
});

describe('cardAvatarUrl', () => {
  it('asks for 256 px whatever the screen, with the id encoded and no version', () => {
    expect(cardAvatarUrl('u/lin?x', 'https://account.example')).toBe('https://account.example/api/avatar/u%2Flin%3Fx?size=256');
  });
});
