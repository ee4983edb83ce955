import QRCodeStyling from 'qr-code-styling';
import { useEffect, useRef } from 'react';
import { qrCodeOptions, type QrStyle } from './qrStyles';

export interface QrCodeProps {
  value: string;
  style: QrStyle;
}

/** The payload drawn as a styled QR code; each change replaces the drawing. */
export function QrCode({ value, style }: QrCodeProps) {
  const container = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const node = container.current;
    if (!node) return;
    node.replaceChildren();
    new QRCodeStyling(qrCodeOptions(style, value)).append(node);
    return () => node.replaceChildren();
  }, [value, style]);

  return <div ref={container} className="qrc-code" role="img" aria-label="二维码" />;
}
