import clsx from 'clsx';
import type { MessageCall } from '../../messaging';
import { VideoBubble } from '../viewers/VideoBubble';
import { VoicePlayer } from '../viewers/VoicePlayer';
import { RecordBubble } from '../forwarding/RecordBubble';
import { CallBubble } from './CallBubble';
import { ContactCardBubble } from '../../account/profile/ContactCardBubble';
import { FileCard } from './FileCard';
import { ImageBubble } from './ImageBubble';
import type { MessageView } from './messageView';
import { MessageText } from './MessageText';
import { ReplyQuote } from './ReplyQuote';

export interface MessageBodyProps {
  message: MessageView;
  self: boolean;
  onCallBack?: (kind: MessageCall['kind']) => void;
  onQuoteClick?: (id: string) => void;
}

export function MessageBody({ message, self, onCallBack, onQuoteClick }: MessageBodyProps) {
  const bubbleClass = clsx('msg-bubble', self ? 'self' : 'other');
  switch (message.type) {
    case 'image':
      if (message.image) return <ImageBubble image={message.image} />;
      break;
    case 'file':
      if (message.file) return <FileCard file={message.file} />;
      break;
    case 'voice':
      if (message.voice) {
        return (
          <div className={clsx(bubbleClass, 'msg-voice')}>
            <VoicePlayer
              url={message.voice.url}
              durationSec={message.voice.durationSec}
              className={self ? 'self' : undefined}
            />
          </div>
        );
      }
      break;
    case 'video':
      if (message.video) {
        return (
          <VideoBubble
            url={message.video.url}
            name={message.video.name}
            durationSec={message.video.durationSec}
            thumb={message.video.thumb}
          />
        );
      }
      break;
    case 'card':
      if (message.card) return <ContactCardBubble card={message.card} />;
      break;
    case 'record':
      if (message.record) return <RecordBubble record={message.record} />;
      break;
    case 'call':
      if (message.call) return <CallBubble call={message.call} self={self} onCallBack={onCallBack} />;
      break;
    default:
      break;
  }
  return (
    <div className={clsx(bubbleClass, 'msg-text')}>
      {message.replyTo && <ReplyQuote replyTo={message.replyTo} onQuoteClick={onQuoteClick} />}
      <MessageText text={message.text} mentionNames={message.mentionNames} />
    </div>
  );
}
