import { File as FileGlyph } from 'lucide-react';
import { resolveMediaUrl, type MessageAttachments, type MessageType } from '../../messaging/api';
import { formatFileSize, shownFileName } from '../message/fileKinds';
import { FileName } from '../message/FileName';
import { openWebAddress } from '../message/openWebAddress';
import { fitSize, type BoxSize } from '../viewers/fitSize';
import { VideoBubble } from '../viewers/VideoBubble';
import { VoicePlayer } from '../viewers/VoicePlayer';
import { ContactCardBubble } from '../../account/profile/ContactCardBubble';

/** A picture the owner shows in the image viewer. */
export interface ViewedImage {
  url: string;
  name: string;
}

export interface SavedItem extends MessageAttachments {
  type: MessageType;
  text: string;
}

export interface ItemContentProps {
  item: SavedItem;
  /** The box a video's thumbnail is fitted into. */
  videoBox: BoxSize;
  onOpenImage: (image: ViewedImage) => void;
  /** Handed to a contact card. */
  onOpenedChat?: () => void;
}

const THUMB_BOX: BoxSize = { width: 160, height: 120 };

/** What a saved or recorded message holds, drawn by its kind; anything else is its text. */
export function ItemContent({ item, videoBox, onOpenImage, onOpenedChat }: ItemContentProps) {
  const { image, file, voice, video, card } = item;
  if (item.type === 'image' && image) {
    const url = resolveMediaUrl(image.url);
    const size = fitSize(image.width, image.height, THUMB_BOX.width, THUMB_BOX.height);
    return (
      <img
        className="fav-thumb"
        src={url}
        alt={image.name || '图片'}
        title={image.name}
        draggable={false}
        style={size ?? undefined}
        onClick={() => onOpenImage({ url, name: image.name })}
      />
    );
  }
  if (item.type === 'file' && file) {
    return (
      <div className="fav-file" role="button" title={shownFileName(file.name)} onClick={() => openWebAddress(resolveMediaUrl(file.url))}>
        <span className="fav-file-icon">
          <FileGlyph size={18} />
        </span>
        <FileName className="fav-file-name" name={file.name} />
        <span className="fav-file-size">{formatFileSize(file.size)}</span>
      </div>
    );
  }
  if (item.type === 'voice' && voice) {
    return <VoicePlayer url={resolveMediaUrl(voice.url)} durationSec={voice.durationSec} className="fav-voice" />;
  }
  if (item.type === 'video' && video) {
    const thumb = video.thumb ? { ...video.thumb, url: resolveMediaUrl(video.thumb.url) } : null;
    return (
      <VideoBubble
        url={resolveMediaUrl(video.url)}
        name={video.name}
        durationSec={video.durationSec}
        thumb={thumb}
        maxWidth={videoBox.width}
        maxHeight={videoBox.height}
      />
    );
  }
  if (item.type === 'card' && card) return <ContactCardBubble card={card} onOpenedChat={onOpenedChat} />;
  return <div className="fav-text">{item.text}</div>;
}
