// The rows of the timeline, apart from the window around them: a keystroke, a pill or news of
// the header redraws the window but walks none of the rows, and a new message only its run.

import clsx from 'clsx';
import { Check } from 'lucide-react';
import { memo, useMemo } from 'react';
import type { StartCall } from '../../calls';
import { MessageRow, type MessageRowActions } from '../message/MessageRow';
import type { ChatEntity, MessageView } from '../message/messageView';
import { createTimelineRuns } from './timelineRuns';
import { isSelectable } from './windowRules';

interface TimelineRowsProps {
  messages: readonly MessageView[];
  chat: ChatEntity;
  meId: string | null;
  startCall?: StartCall;
  /** The chosen messages while choosing, else null. */
  selectedIds: readonly string[] | null;
  onToggleSelect: (id: string) => void;
  actions: MessageRowActions;
}

export const TimelineRows = memo(function TimelineRows({
  messages,
  chat,
  meId,
  startCall,
  selectedIds,
  onToggleSelect,
  actions,
}: TimelineRowsProps) {
  if (selectedIds !== null) {
    const selected = new Set(selectedIds);
    return messages.map((message) => (
      <SelectRow
        key={message.id}
        message={message}
        chat={chat}
        meId={meId}
        selected={selected.has(message.id)}
        onToggle={onToggleSelect}
      />
    ));
  }
  return <RowRuns messages={messages} chat={chat} meId={meId} startCall={startCall} actions={actions} />;
});

type RowsProps = Omit<TimelineRowsProps, 'selectedIds' | 'onToggleSelect'>;

function RowRuns({ messages, ...shared }: RowsProps) {
  const runsOf = useMemo(createTimelineRuns, []);
  return runsOf(messages).map((run) => <RowRun key={run.key} messages={run.rows} {...shared} />);
}

const RowRun = memo(function RowRun({ messages, chat, meId, startCall, actions }: RowsProps) {
  return messages.map((message) => (
    <MessageRow key={message.id} message={message} chat={chat} meId={meId} startCall={startCall} {...actions} />
  ));
});

interface SelectRowProps {
  message: MessageView;
  chat: ChatEntity;
  meId: string | null;
  selected: boolean;
  onToggle: (id: string) => void;
}

const SelectRow = memo(function SelectRow({ message, chat, meId, selected, onToggle }: SelectRowProps) {
  const selectable = isSelectable(message);
  return (
    <div
      className={clsx('msg-select-row', selected && 'selected', !selectable && 'disabled')}
      onClick={selectable ? () => onToggle(message.id) : undefined}
    >
      <span className="msg-select-check" aria-hidden={!selectable}>
        {selectable && selected && <Check size={12} />}
      </span>
      <div className="msg-select-body">
        <MessageRow message={message} chat={chat} meId={meId} />
      </div>
    </div>
  );
});
