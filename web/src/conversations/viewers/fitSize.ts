// Fits a picture into a box without ever enlarging it.

export interface BoxSize {
  width: number;
  height: number;
}

/** None when a side is missing or zero: the caller then shows the picture at its natural size. */
export function fitSize(
  width: number | null | undefined,
  height: number | null | undefined,
  boxWidth: number,
  boxHeight: number,
): BoxSize | null {
  if (!width || !height) return null;
  const scale = Math.min(boxWidth / width, boxHeight / height, 1);
  return { width: Math.round(width * scale), height: Math.round(height * scale) };
}
