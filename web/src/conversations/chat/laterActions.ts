// Stand-ins for the forward actions whose dialog is not part of this build yet: their menu
// items and buttons stay visible and a press changes nothing.

export const forwardPlaceholder = (_messageId: string): void => undefined;

export const forwardSelectionPlaceholder = (_messageIds: readonly string[]): void => undefined;
