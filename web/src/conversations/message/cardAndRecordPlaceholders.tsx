// Stand-ins for the contact card and the chat-record bubble until their own components are part
// of this build: each shows its record's own texts, as text, and does nothing on a click.

import type { MessageCard, MessageRecord } from '../../messaging';
import { Avatar } from '../../account/avatar/Avatar';

export function ContactCardBubblePlaceholder({ card }: { card: MessageCard }) {
  return (
    <div className="msg-card-placeholder">
      <Avatar name={card.name} color={card.avatarColor} size={36} userId={card.userId} />
      <span className="msg-card-placeholder-text">
        <span className="msg-card-placeholder-name">{card.name}</span>
        <span className="msg-card-placeholder-sub">{card.username}</span>
      </span>
    </div>
  );
}

export function RecordBubblePlaceholder({ record }: { record: MessageRecord }) {
  return (
    <div className="msg-record-placeholder">
      <div className="msg-record-placeholder-title">{record.title}</div>
      {record.preview.map((line, index) => (
        <div key={index} className="msg-record-placeholder-line">
          {line}
        </div>
      ))}
    </div>
  );
}
