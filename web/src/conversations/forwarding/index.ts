export { ForwardDialog, type ForwardDialogProps } from './ForwardDialog';
export { RecordBubble, type RecordBubbleProps } from './RecordBubble';
export { RecordViewerDialog, type RecordViewerDialogProps } from './RecordViewerDialog';
export { type ForwardSource } from './forwardRules';
export { useForwarding, type ChatForwarding, type ForwardDelivered } from './useForwarding';
