import type { CornerDotType, CornerSquareType, DotType, Gradient, Options } from 'qr-code-styling';
import type { QrLayoutKey } from './qrLayouts';

// The six looks of the business card: the QR code's shapes and colours and the card's own.

export interface ColorStop {
  offset: number;
  color: string;
}

export type QrForeground = { kind: 'solid'; color: string } | { kind: 'gradient'; stops: readonly ColorStop[] };

export type QrStyleKey = 'classic' | 'blue' | 'dots' | 'classy' | 'gradient' | 'night';

export interface QrStyle {
  key: QrStyleKey;
  label: string;
  dots: DotType;
  cornerSquares: CornerSquareType;
  cornerDots: CornerDotType;
  foreground: QrForeground;
  qrBackground: string;
  cardBackground: string;
  accent: string;
  text: string;
  sub: string;
  tip: string;
}

const solid = (color: string): QrForeground => ({ kind: 'solid', color });
const LIGHT_CARD = { qrBackground: '#ffffff', cardBackground: '#ffffff', text: '#1f2329', sub: '#646a73', tip: '#8f959e' };

export const QR_STYLES: readonly QrStyle[] = [
  { key: 'classic', label: '经典', dots: 'square', cornerSquares: 'square', cornerDots: 'square', foreground: solid('#1f2329'), ...LIGHT_CARD, accent: '#1f2329' },
  { key: 'blue', label: '纽维蓝', dots: 'rounded', cornerSquares: 'extra-rounded', cornerDots: 'dot', foreground: solid('#3370ff'), ...LIGHT_CARD, accent: '#3370ff' },
  { key: 'dots', label: '圆点', dots: 'dots', cornerSquares: 'dot', cornerDots: 'dot', foreground: solid('#0b7d6c'), ...LIGHT_CARD, accent: '#0b7d6c' },
  { key: 'classy', label: '描角', dots: 'classy-rounded', cornerSquares: 'extra-rounded', cornerDots: 'dot', foreground: solid('#7f3bf5'), ...LIGHT_CARD, accent: '#7f3bf5' },
  {
    key: 'gradient',
    label: '渐变',
    dots: 'rounded',
    cornerSquares: 'extra-rounded',
    cornerDots: 'dot',
    foreground: { kind: 'gradient', stops: [{ offset: 0, color: '#3370ff' }, { offset: 1, color: '#a838f5' }] },
    ...LIGHT_CARD,
    accent: '#7a3bf5',
  },
  {
    key: 'night',
    label: '暗夜',
    dots: 'rounded',
    cornerSquares: 'extra-rounded',
    cornerDots: 'dot',
    foreground: solid('#ffffff'),
    qrBackground: '#1b1d21',
    cardBackground: '#1b1d21',
    accent: '#26282d',
    text: '#e8eaed',
    sub: '#a6adb5',
    tip: '#7a828b',
  },
];

export const DEFAULT_QR_STYLE: QrStyleKey = 'classic';

export const QR_SIZE = 176;
const QR_MARGIN = 6;

/** The colour of the corner marks: the foreground, or a gradient's last colour. */
function cornerColor(foreground: QrForeground): string {
  return foreground.kind === 'solid' ? foreground.color : (foreground.stops.at(-1)?.color ?? '#000000');
}

/** What the QR renderer draws for the payload in this style. */
export function qrCodeOptions(style: QrStyle, data: string): Options {
  const { foreground } = style;
  const gradient: Gradient | undefined =
    foreground.kind === 'gradient'
      ? { type: 'linear', rotation: Math.PI / 4, colorStops: foreground.stops.map((stop) => ({ ...stop })) }
      : undefined;
  return {
    type: 'canvas',
    width: QR_SIZE,
    height: QR_SIZE,
    margin: QR_MARGIN,
    data,
    qrOptions: { errorCorrectionLevel: 'M' },
    dotsOptions: gradient ? { type: style.dots, gradient } : { type: style.dots, color: cornerColor(foreground) },
    cornersSquareOptions: { type: style.cornerSquares, color: cornerColor(foreground) },
    cornersDotOptions: { type: style.cornerDots, color: cornerColor(foreground) },
    backgroundOptions: { color: style.qrBackground },
  };
}

/** The fill of a style's swatch: its accent, or for a gradient one its colours at 135°. */
export function swatchBackground(style: QrStyle): string {
  const { foreground } = style;
  if (foreground.kind !== 'gradient') return style.accent;
  const first = foreground.stops[0]?.color ?? style.accent;
  const last = foreground.stops.at(-1)?.color ?? style.accent;
  return `linear-gradient(135deg, ${first}, ${last})`;
}

export interface CardPalette {
  card: string;
  band: string;
  name: string;
  sub: string;
  tip: string;
}

/** The card's colours: the band layout is a white card under an accent band, the others the style's own. */
export function cardPalette(layout: QrLayoutKey, style: QrStyle): CardPalette {
  if (layout === 'band') {
    return { card: '#ffffff', band: style.accent, name: '#ffffff', sub: 'rgba(255,255,255,0.82)', tip: '#8f959e' };
  }
  return { card: style.cardBackground, band: 'transparent', name: style.text, sub: style.sub, tip: style.tip };
}

export function qrStyleOf(key: QrStyleKey): QrStyle {
  return QR_STYLES.find((style) => style.key === key) ?? (QR_STYLES[0] as QrStyle);
}
