// Stand-ins for the message actions whose dialogs and composer are not part of this build yet:
// their menu items and buttons stay visible and a press changes nothing.

export const replyPlaceholder = (_messageId: string): void => undefined;

export const forwardPlaceholder = (_messageId: string): void => undefined;

export const forwardSelectionPlaceholder = (_messageIds: readonly string[]): void => undefined;
