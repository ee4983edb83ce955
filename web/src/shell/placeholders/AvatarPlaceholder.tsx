import clsx from 'clsx';

// Stands in for the avatar component (photo, cache and presence dot) until it lands, with the
// same properties: a letter, or a group's glyph, on the avatar colour.

export interface AvatarPlaceholderProps {
  name: string;
  color: string;
  size?: number;
  online?: boolean;
  emoji?: string;
  imageUrl?: string;
  userId?: string;
}

export function AvatarPlaceholder({ name, color, size = 40, online, emoji }: AvatarPlaceholderProps) {
  const letter = emoji || Array.from(name.trim())[0]?.toUpperCase() || '?';
  return (
    <span
      className={clsx('shell-avatar', online && 'online')}
      style={{ width: size, height: size, background: color, fontSize: Math.round(size * 0.42) }}
      title={name}
    >
      {letter}
    </span>
  );
}
