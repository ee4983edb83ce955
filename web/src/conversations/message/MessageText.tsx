import { useMemo, type CSSProperties, type ReactNode } from 'react';
import { markedEmojiPieces } from './markedEmoji';
import { drawnMentionSpans, type TextSegment } from './mentions';
import { textParts } from './textParts';

// Before a part was first in view the engine gives it a guessed box: its characters in lines of
// about this many, each this high, in the widest bubble. Once drawn, it keeps its real box.
const GUESSED_LINE_CHARS = 40;
const GUESSED_LINE_PX = 20;
const GUESSED_WIDTH_PX = 480;

function partStyle(height: number): CSSProperties {
  return { containIntrinsicSize: `auto ${GUESSED_WIDTH_PX}px auto ${height}px` };
}

function plain(text: string, key: number): ReactNode {
  const found = markedEmojiPieces(text);
  if (found.length === 1 && found[0]!.kind === 'text') return text;
  return found.map((piece, index) =>
    piece.kind === 'emoji' ? (
      <span key={`${key}.${index}`} className="emoji">
        {piece.text}
      </span>
    ) : (
      piece.text
    ),
  );
}

function pieces(segments: readonly TextSegment[]): ReactNode {
  const [only] = segments;
  if (segments.length === 1 && only!.kind === 'text') return plain(only!.text, 0);
  return segments.map((segment, index) =>
    segment.kind === 'mention' ? (
      <span key={index} className="msg-mention">
        {segment.text}
      </span>
    ) : (
      plain(segment.text, index)
    ),
  );
}

/** The text as plain pieces and highlighted mentions, never markup; a long text in parts. */
export function renderMentions(text: string, names: readonly string[]): ReactNode {
  const parts = textParts(text, drawnMentionSpans(text, names));
  if (parts.length === 1) return pieces(parts[0]!.segments);
  // Parts of one text mostly have one guessed height, and so share one style object.
  const styles = new Map<number, CSSProperties>();
  const styleOf = (length: number) => {
    const height = Math.ceil(length / GUESSED_LINE_CHARS) * GUESSED_LINE_PX;
    let style = styles.get(height);
    if (!style) styles.set(height, (style = partStyle(height)));
    return style;
  };
  // The last part is always drawn: the timeline settles at the bottom of a new message, which a
  // guessed box would put elsewhere.
  const last = parts.length - 1;
  return parts.map((part, index) => (
    <div
      key={index}
      className={index === last ? 'msg-text-part' : 'msg-text-part msg-text-part-deferred'}
      style={index === last ? undefined : styleOf(part.length)}
    >
      {pieces(part.segments)}
    </div>
  ));
}

export interface MessageTextProps {
  text: string;
  mentionNames: readonly string[];
}

/** Worked out again only for another text or other names, not on every redraw of its row. */
export function MessageText({ text, mentionNames }: MessageTextProps) {
  return useMemo(() => renderMentions(text, mentionNames), [text, mentionNames]);
}
