// The join-group QR code with the group's number beneath it.

import { Check, Copy } from 'lucide-react';
import QRCodeStyling from 'qr-code-styling';
import { useEffect, useRef } from 'react';
import { Modal } from '../../kit';
import { GroupAvatar } from './GroupAvatar';
import { joinGroupQrData } from './joinQr';
import { useCopiedFlag } from './useCopiedFlag';

export interface GroupQrDialogProps {
  open: boolean;
  onClose: () => void;
  groupName: string;
  avatarColor?: string | null;
  avatarUrl?: string | null;
  joinCode: string;
}

const QR_EDGE = 168;
const INK = '#1f2329';

export function GroupQrDialog({ open, onClose, groupName, avatarColor, avatarUrl, joinCode }: GroupQrDialogProps) {
  const qrHolder = useRef<HTMLDivElement>(null);
  const { copied, copy, reset } = useCopiedFlag();

  useEffect(() => {
    const holder = qrHolder.current;
    if (!open || !holder) return;
    const qr = new QRCodeStyling({
      type: 'canvas',
      width: QR_EDGE,
      height: QR_EDGE,
      data: joinGroupQrData(joinCode),
      margin: 6,
      qrOptions: { errorCorrectionLevel: 'M' },
      dotsOptions: { type: 'square', color: INK },
      cornersSquareOptions: { type: 'square', color: INK },
      cornersDotOptions: { type: 'square', color: INK },
      backgroundOptions: { color: '#ffffff' },
    });
    holder.replaceChildren();
    qr.append(holder);
  }, [open, joinCode]);

  useEffect(() => {
    if (!open) reset();
  }, [open, reset]);

  return (
    <Modal open={open} title="群二维码" onClose={onClose} cardClassName="gqr-dialog">
      <div className="gqr-body">
        <div className="gqr-head">
          <GroupAvatar group={{ name: groupName, avatarColor, avatarUrl }} size={36} />
          <span className="gqr-name">{groupName}</span>
        </div>
        <div ref={qrHolder} className="gqr-qr" data-qr={joinGroupQrData(joinCode)} />
        <button type="button" className="kit-ghost-btn gqr-code" title="复制群码" onClick={() => copy(joinCode)}>
          <span className="gqr-code-text">{joinCode}</span>
          {copied ? <Check size={16} /> : <Copy size={16} />}
        </button>
        <div className="gqr-tip">{copied ? '已复制' : '扫一扫上面的二维码，或输入群码加入群聊'}</div>
      </div>
    </Modal>
  );
}
