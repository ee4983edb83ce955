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

/** The lower-case text after the last full stop; none for "name" and ".hidden". */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function fileTypeIcon(ext: string): FileTypeIcon {
  return Object.hasOwn(FILE_TYPE_ICONS, ext) ? (FILE_TYPE_ICONS[ext] ?? PLAIN) : PLAIN;
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
