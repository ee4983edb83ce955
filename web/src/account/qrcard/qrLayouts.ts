// The three arrangements of the business card; sizes and placement live in qrcard.css under
// the layout's key.

export type QrLayoutKey = 'centered' | 'horizontal' | 'band';

export interface QrLayout {
  key: QrLayoutKey;
  label: string;
}

export const QR_LAYOUTS: readonly QrLayout[] = [
  { key: 'centered', label: '居中' },
  { key: 'horizontal', label: '横向' },
  { key: 'band', label: '色带' },
];

export const DEFAULT_QR_LAYOUT: QrLayoutKey = 'centered';
