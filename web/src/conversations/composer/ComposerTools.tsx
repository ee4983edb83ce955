import clsx from 'clsx';
import { AtSign, Contact, Ellipsis, Image, Mic, Paperclip, Smile, Video } from 'lucide-react';
import { useRef, type ComponentType, type ReactNode, type RefObject } from 'react';

export interface ComposerToolsProps {
  emojiOpen: boolean;
  emojiButtonRef: RefObject<HTMLButtonElement | null>;
  onToggleEmoji: () => void;
  /** The emoji panel, drawn next to its button. */
  emojiPanel: ReactNode;
  onMention?: () => void;
  onPickImage: (file: File) => void;
  onPickFile: (file: File) => void;
  onRecord?: () => void;
  onPickVideo?: (file: File) => void;
  onPickCard?: () => void;
}

interface ToolProps {
  label: string;
  icon: ComponentType<{ size?: number | string }>;
  active?: boolean;
  buttonRef?: RefObject<HTMLButtonElement | null>;
  onClick?: () => void;
}

function Tool({ label, icon: Icon, active, buttonRef, onClick }: ToolProps) {
  return (
    <button
      ref={buttonRef}
      type="button"
      className={clsx('icon-btn', active && 'primary')}
      title={label}
      aria-label={label}
      aria-pressed={active}
      onClick={onClick}
    >
      <Icon size={18} />
    </button>
  );
}

interface FilePicker {
  open: () => void;
  input: ReactNode;
}

/** A hidden file input, cleared after each use so the same file can be picked again. */
function useFilePicker(accept: string | undefined, onPick: ((file: File) => void) | undefined): FilePicker {
  const inputRef = useRef<HTMLInputElement>(null);
  return {
    open: () => inputRef.current?.click(),
    input: onPick && (
      <input
        ref={inputRef}
        type="file"
        accept={accept}
        hidden
        data-testid={`composer-picker-${accept ?? 'any'}`}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) onPick(file);
        }}
      />
    ),
  };
}

export function ComposerTools(props: ComposerToolsProps) {
  const images = useFilePicker('image/*', props.onPickImage);
  const files = useFilePicker(undefined, props.onPickFile);
  const videos = useFilePicker('video/*', props.onPickVideo);
  return (
    <div className="msg-input-tools">
      <div className="msg-emoji-wrap">
        <Tool
          label="表情"
          icon={Smile}
          active={props.emojiOpen}
          buttonRef={props.emojiButtonRef}
          onClick={props.onToggleEmoji}
        />
        {props.emojiPanel}
      </div>
      {props.onMention && <Tool label="提及" icon={AtSign} onClick={props.onMention} />}
      <Tool label="图片" icon={Image} onClick={images.open} />
      <Tool label="文件" icon={Paperclip} onClick={files.open} />
      {props.onRecord && <Tool label="语音消息" icon={Mic} onClick={props.onRecord} />}
      {props.onPickVideo && <Tool label="视频" icon={Video} onClick={videos.open} />}
      {props.onPickCard && <Tool label="名片" icon={Contact} onClick={props.onPickCard} />}
      <Tool label="更多" icon={Ellipsis} />
      {images.input}
      {files.input}
      {videos.input}
    </div>
  );
}
