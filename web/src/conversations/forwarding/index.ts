export { ForwardDialog, type ForwardDialogProps } from './ForwardDialog';
export { RecordBubble, type RecordBubbleProps } from './RecordBubble';
export { RecordViewerDialog, type RecordViewerDialogProps } from './RecordViewerDialog';
export { sourceKey, type ForwardSource } from './forwardRules';
