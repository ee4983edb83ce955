import { MessageCircle, MessageSquare, UserPlus } from 'lucide-react';

// What the right-hand side shows while there is no chat window.

export function MessengerLoading() {
  return (
    <div className="kit-empty msgr-state">
      <MessageCircle size={40} className="msgr-state-icon" />
      <span>正在加载会话…</span>
    </div>
  );
}

export function MessengerNoConversations({ onAddFriend }: { onAddFriend: () => void }) {
  return (
    <div className="kit-empty msgr-state">
      <MessageSquare size={40} className="msgr-state-icon" />
      <span>还没有会话，添加好友后即可开始聊天</span>
      <button type="button" className="btn-primary msgr-state-action" onClick={onAddFriend}>
        <UserPlus size={16} />
        <span>去添加好友</span>
      </button>
    </div>
  );
}

export function MessengerNothingOpen() {
  return (
    <div className="kit-empty msgr-state">
      <MessageSquare size={40} className="msgr-state-icon" />
      <span>选择一个会话开始聊天</span>
    </div>
  );
}
