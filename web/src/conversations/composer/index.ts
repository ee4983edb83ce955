export { MessageComposer, type MessageComposerProps } from './MessageComposer';
export { EmojiStickerPanel, type EmojiStickerPanelProps } from './EmojiStickerPanel';
export { probeVideo, type VideoProbe } from './probeVideo';
export { findMentionTrigger, type MentionTrigger } from './mentionTrigger';
export { EMOJI_GROUPS, type EmojiGroup } from './emoji';
export * from './limits';
export type { MentionChoice, MentionMember, ReplyTarget } from './types';
