// Which side panel the chat window shows: chosen by the open tool and the conversation's type.

import type { ConversationType } from '../../messaging';
import { ChatSearchPanel } from '../chatPanels/ChatSearchPanel';
import { P2PChatSettingsPanel } from '../chatPanels/P2PChatSettingsPanel';
import { PinnedMessagesPanel } from '../chatPanels/PinnedMessagesPanel';
import { GroupSettingsPanel } from '../groupSettings/GroupSettingsPanel';

export type ChatPanel = 'search' | 'pinned' | 'settings';

export interface ChatSidePanelProps {
  panel: ChatPanel;
  conversationId: string;
  conversationType: ConversationType;
  onClose: () => void;
  onJumpToMessage: (messageId: string, seq: number) => void;
}

export function ChatSidePanel({ panel, conversationId, conversationType, onClose, onJumpToMessage }: ChatSidePanelProps) {
  switch (panel) {
    case 'settings':
      return conversationType === 'group' ? (
        <GroupSettingsPanel convId={conversationId} onClose={onClose} />
      ) : (
        <P2PChatSettingsPanel convId={conversationId} onClose={onClose} />
      );
    case 'pinned':
      return <PinnedMessagesPanel convId={conversationId} onJump={onJumpToMessage} onClose={onClose} />;
    case 'search':
      return <ChatSearchPanel convId={conversationId} onJump={onJumpToMessage} onClose={onClose} />;
  }
}
