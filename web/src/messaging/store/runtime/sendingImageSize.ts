// The natural size of a picked image, read from its local preview.

import type { UploadSize } from '../../api';

/** Null when the image cannot be decoded or a side is 0; the image is then sent without a size. */
export function probeImageSize(url: string): Promise<UploadSize | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => {
      const { naturalWidth: width, naturalHeight: height } = image;
      resolve(width > 0 && height > 0 ? { width, height } : null);
    };
    image.onerror = () => resolve(null);
    image.src = url;
  });
}
