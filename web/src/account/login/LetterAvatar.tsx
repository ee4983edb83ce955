// The letter tile of a saved account. The photo-loading avatar of the account server takes
// its place once it exists; until then the login page shows the tile alone.

export function LetterAvatar({ name, color, size }: { name: string; color: string; size: number }) {
  const letter = Array.from(name.trim())[0]?.toUpperCase() ?? '?';
  return (
    <span
      className="fs-avatar"
      title={name}
      style={{ width: size, height: size, background: color, borderRadius: 0.22 * size, fontSize: 0.28 * size }}
    >
      {letter}
    </span>
  );
}
