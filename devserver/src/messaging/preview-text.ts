// The text a message of a non-text kind carries, which lists and notifications show for it.
export function previewText(type: string, name = ''): string {
  switch (type) {
    case 'image':
      return '[图片]';
    case 'file':
      return `[文件] ${name}`;
    case 'voice':
      return '[语音]';
    case 'video':
      return '[视频]';
    case 'card':
      return `[名片] ${name}`;
    case 'record':
      return '[聊天记录]';
    default:
      return '';
  }
}
