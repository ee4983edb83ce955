import type { Navigate } from '../../navigation';
import type { PaletteRow } from './rows';

export interface ChooseRowActions {
  navigate: Navigate;
  selectConversation(id: string): void;
  jumpToMessage(conversationId: string, seq: number, messageId: string): Promise<void>;
  openConversationWith(userId: string): Promise<unknown>;
  close(): void;
}

/** Opens what the row stands for in the messenger, then closes the palette. */
export function chooseRow(row: PaletteRow, actions: ChooseRowActions): void {
  actions.navigate('messenger');
  if (row.kind === 'conv') {
    actions.selectConversation(row.id);
  } else if (row.kind === 'friend') {
    actions.openConversationWith(row.id).catch(() => undefined);
  } else if (row.conversationId !== undefined) {
    const conversationId = row.conversationId;
    if (row.seq !== undefined) {
      // A message that cannot be reached still opens its conversation.
      actions.jumpToMessage(conversationId, row.seq, row.id).catch(() => actions.selectConversation(conversationId));
    } else {
      actions.selectConversation(conversationId);
    }
  }
  actions.close();
}

/** The highlight after an arrow key: one step, held at both ends. */
export function stepHighlight(index: number, delta: -1 | 1, rowCount: number): number {
  if (rowCount === 0) return 0;
  return Math.min(rowCount - 1, Math.max(0, index + delta));
}
