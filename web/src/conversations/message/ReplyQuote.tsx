import clsx from 'clsx';
import type { MessageView } from './messageView';

export interface ReplyQuoteProps {
  replyTo: NonNullable<MessageView['replyTo']>;
  standalone?: boolean;
  onQuoteClick?: (id: string) => void;
}

export function ReplyQuote({ replyTo, standalone, onQuoteClick }: ReplyQuoteProps) {
  return (
    <div
      className={clsx('msg-reply', standalone && 'standalone', replyTo.recalled && 'recalled')}
      title={replyTo.recalled ? undefined : '定位到原消息'}
      onClick={() => onQuoteClick?.(replyTo.id)}
    >
      {replyTo.recalled ? (
        '已撤回的消息'
      ) : (
        <>
          <bdi>{replyTo.senderName}</bdi>: <bdi>{replyTo.text}</bdi>
        </>
      )}
    </div>
  );
}
