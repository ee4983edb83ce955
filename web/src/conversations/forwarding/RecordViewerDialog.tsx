import { useState } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { MessageRecord } from '../../messaging/api';
import { Modal } from '../../kit';
import { avatarColorFor, formatListTime } from '../../theme/format';
import { ImageViewer } from '../viewers/ImageViewer';
import { ItemContent, type ViewedImage } from './ItemContent';
import { recordTitleOf } from './recordRules';

export interface RecordViewerDialogProps {
  /** Null: closed. */
  record: MessageRecord | null;
  onClose: () => void;
  onOpenedChat?: () => void;
}

const VIDEO_BOX = { width: 200, height: 150 };

/** Every item of a chat record in order, each with its sender and time. */
export function RecordViewerDialog({ record, onClose, onOpenedChat }: RecordViewerDialogProps) {
  const [shown, setShown] = useState(record);
  // The closing dialog keeps showing the record it had.
  if (record !== null && record !== shown) setShown(record);
  const [viewedImage, setViewedImage] = useState<ViewedImage | null>(null);
  const items = shown?.items ?? [];
  return (
    <>
      <Modal open={record !== null} title={shown ? recordTitleOf(shown) : ''} onClose={onClose} cardClassName="rcv-card">
        <div className="afd-body rcv-body">
          {items.map((item, index) => (
            <div key={index} className="rcv-item">
              <Avatar name={item.senderName} color={avatarColorFor(item.senderName)} size={30} />
              <div className="rcv-main">
                <div className="rcv-meta">
                  <span className="rcv-name">{item.senderName}</span>
                  <span className="rcv-time">{formatListTime(item.createdAt)}</span>
                </div>
                <ItemContent item={item} videoBox={VIDEO_BOX} onOpenImage={setViewedImage} onOpenedChat={onOpenedChat} />
              </div>
            </div>
          ))}
        </div>
      </Modal>
      {viewedImage && <ImageViewer url={viewedImage.url} name={viewedImage.name} onClose={() => setViewedImage(null)} />}
    </>
  );
}
