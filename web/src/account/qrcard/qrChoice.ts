import { DEFAULT_QR_LAYOUT, QR_LAYOUTS, type QrLayoutKey } from './qrLayouts';
import { DEFAULT_QR_STYLE, QR_STYLES, type QrStyleKey } from './qrStyles';

// The layout and style last chosen, kept in local storage. An unknown value or storage that
// cannot be read gives the default; a failed write is ignored.

export const QR_LAYOUT_KEY = 'nv-qr-layout';
export const QR_STYLE_KEY = 'nv-qr-style';

function readKey<K extends string>(storageKey: string, known: readonly { key: K }[], fallback: K): K {
  let raw: string | null;
  try {
    raw = localStorage.getItem(storageKey);
  } catch {
    return fallback;
  }
  return known.find((entry) => entry.key === raw)?.key ?? fallback;
}

function write(storageKey: string, value: string): void {
  try {
    localStorage.setItem(storageKey, value);
  } catch {
    // The choice then lasts only as long as this dialog.
  }
}

export const readQrLayout = (): QrLayoutKey => readKey(QR_LAYOUT_KEY, QR_LAYOUTS, DEFAULT_QR_LAYOUT);
export const readQrStyle = (): QrStyleKey => readKey(QR_STYLE_KEY, QR_STYLES, DEFAULT_QR_STYLE);
export const storeQrLayout = (layout: QrLayoutKey): void => write(QR_LAYOUT_KEY, layout);
export const storeQrStyle = (style: QrStyleKey): void => write(QR_STYLE_KEY, style);
