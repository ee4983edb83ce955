// The composer's limits: which picked files become pictures, when a post can go out, what is sent.

import type { CreateMomentBody, UploadSize } from '../messaging/api';

export const MOMENT_MAX_IMAGES = 9;
export const MOMENT_TEXT_MAX_LENGTH = 2000;

export interface ComposerPicture {
  /** Unique within the box; also the thumbnail's key. */
  key: string;
  file: File;
  /** Object URL of the file for the preview, revoked by whoever removes the entry. */
  url: string;
  width: number | null;
  height: number | null;
}

/** Images only, in the picked order, as many as there are free places. */
export function picturesToAdd<T extends { type: string }>(picked: readonly T[], alreadyChosen: number): T[] {
  const free = Math.max(0, MOMENT_MAX_IMAGES - alreadyChosen);
  return picked.filter((file) => file.type.startsWith('image/')).slice(0, free);
}

export function canPublish(text: string, pictureCount: number): boolean {
  return text.trim() !== '' || pictureCount > 0;
}

export function addPictureTitle(pictureCount: number): string {
  return pictureCount >= MOMENT_MAX_IMAGES ? `最多 ${MOMENT_MAX_IMAGES} 张图片` : '添加图片';
}

export function uploadSizeOf(picture: Pick<ComposerPicture, 'width' | 'height'>): UploadSize | null {
  return picture.width !== null && picture.height !== null ? { width: picture.width, height: picture.height } : null;
}

/** The trimmed text when there is one, the upload ids when there are pictures. */
export function momentBody(text: string, uploadIds: readonly string[]): CreateMomentBody {
  const trimmed = text.trim();
  return {
    ...(trimmed === '' ? {} : { text: trimmed }),
    ...(uploadIds.length === 0 ? {} : { uploadIds: [...uploadIds] }),
  };
}

/** Fills in the measured size of one entry; an entry removed meanwhile stays removed. */
export function withMeasuredSize(
  pictures: readonly ComposerPicture[],
  key: string,
  size: UploadSize,
): readonly ComposerPicture[] {
  if (!pictures.some((picture) => picture.key === key)) return pictures;
  return pictures.map((picture) =>
    picture.key === key ? { ...picture, width: size.width, height: size.height } : picture,
  );
}
