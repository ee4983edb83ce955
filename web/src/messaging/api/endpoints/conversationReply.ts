// The reply of every request that answers with the conversation it changed.

import { z } from 'zod';
import { reply } from '../read/reply';
import { conversationSchema } from '../records/conversations';

const conversationResponseSchema = z.object({ conversation: conversationSchema });

export type ConversationResponse = z.output<typeof conversationResponseSchema>;

export const conversationReply = reply('conversation reply', conversationResponseSchema);
