import { invoke } from '../../host/core';
import { save } from '../../host/dialog';
import { isDesktopHost } from '../../theme/platform';

// Saving the business card as a PNG: drawn from the card element, then written where the
// user picks in the host's save dialog, or downloaded in a plain browser.

const FORBIDDEN_FILE_NAME_CHARS = /[\\/:*?"<>|]/g;
const FALLBACK_NAME = '名片';
export const DOWNLOAD_RELEASE_MS = 1500;

export function cardFileName(nickname: string): string {
  const cleaned = (nickname || FALLBACK_NAME).replace(FORBIDDEN_FILE_NAME_CHARS, '');
  return `纽维名片-${cleaned || FALLBACK_NAME}.png`;
}

export interface CardSaveDeps {
  inHost: boolean;
  render: (node: HTMLElement) => Promise<Blob | null>;
  /** The host's save dialog; the chosen path, or null when cancelled. */
  pickPath: (fileName: string) => Promise<string | null>;
  writeFile: (path: string, bytes: number[]) => Promise<void>;
  download: (blob: Blob, fileName: string) => void;
}

function downloadThroughLink(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_RELEASE_MS);
}

export const pageCardSaveDeps: CardSaveDeps = {
  inHost: isDesktopHost,
  // The renderer is fetched on the first save only.
  render: async (node) => (await import('html-to-image')).toBlob(node, { pixelRatio: 2 }),
  pickPath: (fileName) => save({ defaultPath: fileName, filters: [{ name: 'PNG 图片', extensions: ['png'] }] }),
  writeFile: (path, bytes) => invoke<void>('save_file', { path, bytes }),
  download: downloadThroughLink,
};

/**
 * Saves the card; resolves in every case, since a failed or cancelled save shows nothing.
 * The path written comes only from the save dialog.
 */
export async function saveCardImage(node: HTMLElement, nickname: string, deps: CardSaveDeps): Promise<void> {
  try {
    const blob = await deps.render(node);
    if (blob === null) return;
    const fileName = cardFileName(nickname);
    if (!deps.inHost) {
      deps.download(blob, fileName);
      return;
    }
    const path = await deps.pickPath(fileName);
    if (typeof path !== 'string' || path === '') return;
    await deps.writeFile(path, Array.from(new Uint8Array(await blob.arrayBuffer())));
  } catch {
    // Nothing to report: the button simply returns to its label.
  }
}
