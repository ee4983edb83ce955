// File cards: the extension, its tile and the size text.

export type FileGlyph = 'document' | 'spreadsheet' | 'pen' | 'code' | 'plain';

export interface FileTypeIcon {
  color: string;
  glyph: FileGlyph;
}

const DOCUMENT: FileTypeIcon = { color: 'var(--primary)', glyph: 'document' };
const SPREADSHEET: FileTypeIcon = { color: 'var(--avatar-green)', glyph: 'spreadsheet' };
const DESIGN: FileTypeIcon = { color: 'var(--avatar-purple)', glyph: 'pen' };
const CODE: FileTypeIcon = { color: 'var(--primary)', glyph: 'code' };
const PDF: FileTypeIcon = { color: 'var(--danger)', glyph: 'document' };
const PLAIN: FileTypeIcon = { color: 'var(--avatar-neutral)', glyph: 'plain' };

export const FILE_TYPE_ICONS: Readonly<Record<string, FileTypeIcon>> = {
  doc: DOCUMENT,
  docx: DOCUMENT,
  xls: SPREADSHEET,
  xlsx: SPREADSHEET,
  fig: DESIGN,
  ts: CODE,
  tsx: CODE,
  js: CODE,
  py: CODE,
  pdf: PDF,
};

// Marks that reorder the text around them when drawn: in a file name they make "x\u202Efdp.exe" read as "xexe.pdf".
const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

export interface FileNameParts {
  /** The name before its extension. */
  stem: string;
  /** The last full stop and what follows it; empty for "name" and ".hidden". */
  ext: string;
}

/** A file name as it is shown: without direction controls. */
export function shownFileName(name: string): string {
  return name.replace(BIDI_CONTROLS, '');
}

/** The shown name with its extension apart, so that the extension always reads as it is. */
export function fileNameParts(name: string): FileNameParts {
  const shown = shownFileName(name);
  const dot = shown.lastIndexOf('.');
  return dot <= 0 ? { stem: shown, ext: '' } : { stem: shown.slice(0, dot), ext: shown.slice(dot) };
}

/** The lower-case text after the last full stop of the shown name; none for "name" and ".hidden". */
export function fileExtension(name: string): string {
  return fileNameParts(name).ext.slice(1).toLowerCase();
}

export function fileTypeIcon(ext: string): FileTypeIcon {
  return Object.hasOwn(FILE_TYPE_ICONS, ext) ? (FILE_TYPE_ICONS[ext] ?? PLAIN) : PLAIN;
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
