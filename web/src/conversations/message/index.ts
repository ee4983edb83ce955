export { MessageRow, type MessageRowProps, type MessageRowActions } from './MessageRow';
export { MessageBody, type MessageBodyProps } from './MessageBody';
export { renderMentions } from './MessageText';
export { ReplyQuote, type ReplyQuoteProps } from './ReplyQuote';
export { ImageBubble, fitImageBox } from './ImageBubble';
export { formatFileSize, fileExtension, fileTypeIcon, FILE_TYPE_ICONS } from './fileKinds';
export { findMentionSpans, mentionedMemberIds, type MentionSpan, type MentionPick } from './mentions';
export { CALL_STATUS_TEXT, callRecordText } from './callText';
export { QUICK_REACTIONS, RECALL_WINDOW_MS, messageMenu, canRecall } from './messageMenu';
export {
  buildMessageView,
  type MessageView,
  type SenderView,
  type ChatEntity,
  type ViewInputs,
} from './messageView';
export { createMessageViewBuilder } from './viewBuilder';
