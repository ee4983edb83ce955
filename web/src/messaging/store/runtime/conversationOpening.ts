// Opening a one-to-one conversation, creating a group and joining one by its code: each ends
// with the conversation in the list and opened.

import { apiCreateGroupConversation, apiJoinGroupByCode, apiOpenConversationWith, type Conversation } from '../../api';
import type { ContactActions } from '../actionTypes';
import type { ReadingActions } from './reading';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

type OpeningActions = Pick<ContactActions, 'openConversationWith' | 'createGroupConversation' | 'joinGroupByCode'>;

export function createOpeningActions(
  runtime: StoreRuntime,
  settle: Settle,
  selectConversation: ReadingActions['selectConversation'],
): OpeningActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  function putAndOpen(conversation: Conversation): void {
    store.dispatch({ type: 'CONV_UPSERT', conversation });
    selectConversation(conversation.id);
  }

  return {
    async openConversationWith(userId) {
      const { conversation } = await settle(() => apiOpenConversationWith(userId, options), {
        apply: (reply) => putAndOpen(reply.conversation),
      });
      return conversation.id;
    },

    async createGroupConversation(name, memberIds) {
      const { conversation } = await settle(() => apiCreateGroupConversation([...memberIds], name.trim(), options), {
        apply: (reply) => putAndOpen(reply.conversation),
      });
      return conversation.id;
    },

    joinGroupByCode: (code, message) =>
      settle(() => apiJoinGroupByCode(code, message, options), {
        // Not joined: a request was filed and waits for the group's owner or an admin.
        apply: (reply) => {
          if (reply.joined) putAndOpen(reply.conversation);
        },
      }),
  };
}
