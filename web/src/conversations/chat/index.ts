export { ChatWindow, type ChatWindowProps } from './ChatWindow';
export { ChatWindowView, type ChatWindowViewProps, type ChatNotice, type PinBanner } from './ChatWindowView';
