import clsx from 'clsx';
import { Download } from 'lucide-react';
import { useRef, useState } from 'react';
import { Modal } from '../../kit';
import { readQrLayout, readQrStyle, storeQrLayout, storeQrStyle } from './qrChoice';
import { QrCard } from './QrCard';
import { QR_LAYOUTS, type QrLayoutKey } from './qrLayouts';
import { QR_STYLES, qrStyleOf, swatchBackground, type QrStyleKey } from './qrStyles';
import { pageCardSaveDeps, saveCardImage } from './saveCardImage';
import { useHostAvatar } from './useHostAvatar';

export interface QrCardDialogProps {
  open: boolean;
  onClose: () => void;
  nickname: string;
  handle: string;
  email: string;
  avatarColor: string;
  userId: string;
  /** The add-friend payload the code carries. */
  qrValue: string;
  /** How others can search for the user. */
  qrHint: string;
}

/** "我的二维码": the own business card in a chosen layout and style, saved as a picture. */
export function QrCardDialog(props: QrCardDialogProps) {
  const { open, onClose } = props;
  const [layout, setLayout] = useState<QrLayoutKey>(readQrLayout);
  const [styleKey, setStyleKey] = useState<QrStyleKey>(readQrStyle);
  const [saving, setSaving] = useState(false);
  const card = useRef<HTMLDivElement>(null);
  const photoUrl = useHostAvatar(open, props.userId);
  const style = qrStyleOf(styleKey);

  const chooseLayout = (key: QrLayoutKey) => {
    setLayout(key);
    storeQrLayout(key);
  };
  const chooseStyle = (key: QrStyleKey) => {
    setStyleKey(key);
    storeQrStyle(key);
  };

  const saveImage = async () => {
    const node = card.current;
    if (saving || node === null) return;
    setSaving(true);
    try {
      await saveCardImage(node, props.nickname, pageCardSaveDeps);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal open={open} title="我的二维码" onClose={onClose} canClose={!saving} cardClassName="qrc-dialog">
      <div className="qrc-body">
        <div className="qrc-side">
          <div className="qrc-group" role="group" aria-label="布局">
            <span className="qrc-group-title">布局</span>
            <div className="qrc-chips">
              {QR_LAYOUTS.map((entry) => (
                <button
                  key={entry.key}
                  type="button"
                  className={clsx('kit-chip qrc-chip', layout === entry.key && 'is-active')}
                  aria-pressed={layout === entry.key}
                  onClick={() => chooseLayout(entry.key)}
                >
                  {entry.label}
                </button>
              ))}
            </div>
          </div>
          <div className="qrc-group" role="group" aria-label="二维码样式">
            <span className="qrc-group-title">样式</span>
            <div className="qrc-swatches">
              {QR_STYLES.map((entry) => (
                <button
                  key={entry.key}
                  type="button"
                  className={clsx('qrc-swatch', styleKey === entry.key && 'is-active')}
                  title={entry.label}
                  aria-label={entry.label}
                  aria-pressed={styleKey === entry.key}
                  style={{ background: swatchBackground(entry) }}
                  onClick={() => chooseStyle(entry.key)}
                />
              ))}
            </div>
          </div>
          <span className="qrc-side-spacer" />
          <button type="button" className="btn-primary qrc-save" disabled={saving} onClick={() => void saveImage()}>
            <Download size={14} aria-hidden />
            {saving ? '保存中…' : '保存图片'}
          </button>
        </div>
        <div className="qrc-stage">
          <QrCard
            cardRef={card}
            layout={layout}
            style={style}
            nickname={props.nickname}
            handle={props.handle}
            email={props.email}
            avatarColor={props.avatarColor}
            photoUrl={photoUrl}
            qrValue={props.qrValue}
            qrHint={props.qrHint}
          />
        </div>
      </div>
    </Modal>
  );
}
