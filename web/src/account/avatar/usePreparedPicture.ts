import { useCallback, useEffect, useRef, useState } from 'react';
import { actionErrorText } from './avatarActions';
import { CROP_FAILED_TEXT, cropAvatar, type CroppedAvatar } from './cropAvatar';

// The picture picked in the avatar dialog, cropped and ready to upload, with its preview.

export interface PreparedPicture {
  picture: CroppedAvatar;
  previewUrl: string;
}

export interface PictureSlot {
  prepared: PreparedPicture | null;
  preparing: boolean;
  /** Crops the file; only the latest choice is kept, its failure goes to onError. */
  choose(file: Blob, onError: (text: string) => void): void;
  /** Drops the prepared picture and any crop still running. */
  discard(): void;
}

export function usePreparedPicture(): PictureSlot {
  const [prepared, setPrepared] = useState<PreparedPicture | null>(null);
  const [preparing, setPreparing] = useState(false);
  const operation = useRef(0);
  const previewUrl = useRef<string | null>(null);

  const releasePreview = () => {
    if (previewUrl.current !== null) URL.revokeObjectURL(previewUrl.current);
    previewUrl.current = null;
  };

  const choose = useCallback((file: Blob, onError: (text: string) => void) => {
    operation.current += 1;
    const mine = operation.current;
    setPreparing(true);
    cropAvatar(file).then(
      (picture) => {
        if (mine !== operation.current) return;
        releasePreview();
        previewUrl.current = URL.createObjectURL(picture.file);
        setPrepared({ picture, previewUrl: previewUrl.current });
        setPreparing(false);
      },
      (error: unknown) => {
        if (mine !== operation.current) return;
        onError(actionErrorText(error, CROP_FAILED_TEXT));
        setPreparing(false);
      },
    );
  }, []);

  const discard = useCallback(() => {
    operation.current += 1;
    releasePreview();
    setPrepared(null);
    setPreparing(false);
  }, []);

  useEffect(() => () => {
    operation.current += 1;
    releasePreview();
  }, []);

  return { prepared, preparing, choose, discard };
}
