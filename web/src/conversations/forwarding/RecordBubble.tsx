import { useState, type SyntheticEvent } from 'react';
import type { MessageRecord } from '../../messaging/api';
import { recordPreviewOf } from './recordRules';
import { RecordViewerDialog } from './RecordViewerDialog';

export interface RecordBubbleProps {
  record: MessageRecord;
  /** Handed to contact cards inside the viewer. */
  onOpenedChat?: () => void;
}

const stopHere = (event: SyntheticEvent) => event.stopPropagation();

/** A merged chat record: its title and first lines; a click opens every item. */
export function RecordBubble({ record, onOpenedChat }: RecordBubbleProps) {
  const [viewing, setViewing] = useState(false);
  return (
    <>
      <div className="im-record" role="button" title="查看聊天记录" onClick={() => setViewing(true)}>
        <div className="im-record-title">{record.title}</div>
        {recordPreviewOf(record).map((line, index) => (
          <div key={index} className="im-record-line">
            {line}
          </div>
        ))}
        <div className="im-record-foot">聊天记录</div>
      </div>
      {/* The viewer is a portal: its clicks and context menus must not reach the bubble or its message row. */}
      <span className="im-record-layer" onClick={stopHere} onContextMenu={stopHere}>
        <RecordViewerDialog record={viewing ? record : null} onClose={() => setViewing(false)} onOpenedChat={onOpenedChat} />
      </span>
    </>
  );
}
