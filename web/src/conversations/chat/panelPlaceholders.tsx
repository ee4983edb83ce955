// Stand-ins for the side panels and the profile dialog the chat window opens, until they are
// part of this build: the tools keep their open and active states, and what opens is empty.

export type ChatPanel = 'search' | 'pinned' | 'settings';

export interface ChatPanelPlaceholderProps {
  panel: ChatPanel;
  conversationId: string;
  onJumpToMessage: (messageId: string, seq: number) => void;
}

export function ChatPanelPlaceholder({ panel }: ChatPanelPlaceholderProps) {
  return <aside className="msg-side-panel-placeholder" data-panel={panel} />;
}

export function UserProfileDialogPlaceholder(_props: { userId: string; onClose: () => void }) {
  return null;
}
