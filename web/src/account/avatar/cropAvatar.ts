// Turns a picked picture into the square avatar file that is uploaded: the centred square
// of the picture, at most 512 px, as WebP, else as JPEG on white.

export const MAX_AVATAR_EDGE = 512;
const ENCODE_QUALITY = 0.85;
export const CROP_UNREADABLE_TEXT = '无法读取该图片，请换一张试试';
export const CROP_FAILED_TEXT = '图片处理失败，请稍后重试';

export interface SquareCrop {
  /** Offsets of the square in the picture. */
  sx: number;
  sy: number;
  /** Edge of the square in the picture. */
  side: number;
  /** Edge of the output. */
  out: number;
}

/** The centred square of a picture and the output edge; undefined for an empty picture. */
export function centredSquare(width: number, height: number): SquareCrop | undefined {
  const side = Math.min(width, height);
  if (!(side > 0)) return undefined;
  return { sx: (width - side) / 2, sy: (height - side) / 2, side, out: Math.min(MAX_AVATAR_EDGE, side) };
}

export interface CroppedAvatar {
  file: Blob;
  fileName: 'avatar.webp' | 'avatar.jpg';
}

export interface DecodedPicture {
  image: CanvasImageSource;
  width: number;
  height: number;
}

export interface CropEnvironment {
  createObjectURL(file: Blob): string;
  revokeObjectURL(url: string): void;
  /** Rejects when the address holds nothing the engine can decode. */
  loadImage(url: string): Promise<DecodedPicture>;
  createCanvas(edge: number): HTMLCanvasElement;
}

function loadImageElement(url: string): Promise<DecodedPicture> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ image, width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error('undecodable'));
    image.src = url;
  });
}

export const browserCropEnvironment: CropEnvironment = {
  createObjectURL: (file) => URL.createObjectURL(file),
  revokeObjectURL: (url) => URL.revokeObjectURL(url),
  loadImage: loadImageElement,
  createCanvas(edge) {
    const canvas = document.createElement('canvas');
    canvas.width = edge;
    canvas.height = edge;
    return canvas;
  },
};

function encode(canvas: HTMLCanvasElement, type: string): Promise<Blob | null> {
  return new Promise((resolve) => {
    try {
      canvas.toBlob((blob) => resolve(blob), type, ENCODE_QUALITY);
    } catch {
      resolve(null);
    }
  });
}

export async function cropAvatar(file: Blob, env: CropEnvironment = browserCropEnvironment): Promise<CroppedAvatar> {
  const url = env.createObjectURL(file);
  try {
    let picture: DecodedPicture;
    try {
      picture = await env.loadImage(url);
    } catch {
      throw new Error(CROP_UNREADABLE_TEXT);
    }
    const crop = centredSquare(picture.width, picture.height);
    if (crop === undefined) throw new Error(CROP_UNREADABLE_TEXT);

    const canvas = env.createCanvas(crop.out);
    const context = canvas.getContext('2d');
    if (context === null) throw new Error(CROP_FAILED_TEXT);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(picture.image, crop.sx, crop.sy, crop.side, crop.side, 0, 0, crop.out, crop.out);

    const webp = await encode(canvas, 'image/webp');
    // An engine without a WebP encoder hands back PNG instead.
    if (webp !== null && webp.type === 'image/webp') return { file: webp, fileName: 'avatar.webp' };

    // JPEG has no transparency: what was transparent becomes white, not black.
    context.globalCompositeOperation = 'destination-over';
    context.fillStyle = '#fff';
    context.fillRect(0, 0, crop.out, crop.out);
    const jpeg = await encode(canvas, 'image/jpeg');
    if (jpeg === null) throw new Error(CROP_FAILED_TEXT);
    return { file: jpeg, fileName: 'avatar.jpg' };
  } finally {
    env.revokeObjectURL(url);
  }
}
