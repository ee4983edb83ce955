import { describe, expect, it, vi } from 'vitest';
import {
  CROP_FAILED_TEXT,
  CROP_UNREADABLE_TEXT,
  centredSquare,
  cropAvatar,
  type CropEnvironment,
} from './cropAvatar';

describe('centredSquare', () => {
  it.each<[number, number, ReturnType<typeof centredSquare>]>([
    [1200, 800, { sx: 200, sy: 0, side: 800, out: 512 }],
    [300, 500, { sx: 0, sy: 100, side: 300, out: 300 }],
    [512, 512, { sx: 0, sy: 0, side: 512, out: 512 }],
    [513, 2000, { sx: 0, sy: 743.5, side: 513, out: 512 }],
    [101, 100, { sx: 0.5, sy: 0, side: 100, out: 100 }],
    [1, 1, { sx: 0, sy: 0, side: 1, out: 1 }],
    [0, 300, undefined],
    [300, 0, undefined],
    [Number.NaN, 300, undefined],
  ])('%d × %d', (width, height, crop) => {
    expect(centredSquare(width, height)).toEqual(crop);
  });
});

interface FakeCanvasOptions {
  context?: boolean;
  /** The type each successive toBlob call answers with; null answers no blob. */
  encodes?: Array<string | null>;
}

function environment({ context = true, encodes = ['image/webp'] }: FakeCanvasOptions = {}, picture = { width: 1200, height: 800 }) {
  const drawn: unknown[][] = [];
  const fills: string[] = [];
  const asked: string[] = [];
  const ctx = {
    imageSmoothingEnabled: false,
    imageSmoothingQuality: 'low',
    globalCompositeOperation: 'source-over',
    fillStyle: '',
    drawImage: (...args: unknown[]) => drawn.push(args),
    fillRect() {
      fills.push(`${this.globalCompositeOperation} ${this.fillStyle}`);
    },
  };
  const answers = [...encodes];
  const canvas = {
    getContext: () => (context ? ctx : null),
    toBlob(done: (blob: Blob | null) => void, type: string, quality: number) {
      asked.push(`${type} ${quality}`);
      const answer = answers.shift();
      done(answer === null || answer === undefined ? null : new Blob(['x'], { type: answer }));
    },
  };
  const env: CropEnvironment = {
    createObjectURL: vi.fn(() => 'blob:picked'),
    revokeObjectURL: vi.fn(),
    loadImage: vi.fn(async () => ({ image: {} as CanvasImageSource, ...picture })),
    createCanvas: vi.fn(() => canvas as unknown as HTMLCanvasElement),
  };
  return { env, ctx, drawn, fills, asked };
}

const picked = new Blob(['picture'], { type: 'image/png' });

describe('cropAvatar', () => {
  it('draws the middle square smoothly into a 512 canvas and keeps WebP', async () => {
    const { env, ctx, drawn, asked } = environment();
    const result = await cropAvatar(picked, env);
    expect(result.fileName).toBe('avatar.webp');
    expect(result.file.type).toBe('image/webp');
    expect(env.createCanvas).toHaveBeenCalledWith(512);
    expect(drawn).toEqual([[{}, 200, 0, 800, 800, 0, 0, 512, 512]]);
    expect(ctx.imageSmoothingEnabled).toBe(true);
    expect(ctx.imageSmoothingQuality).toBe('high');
    expect(asked).toEqual(['image/webp 0.85']);
    expect(env.revokeObjectURL).toHaveBeenCalledWith('blob:picked');
  });

  it('an engine that answers WebP with PNG gets JPEG on white', async () => {
    const { env, fills, asked } = environment({ encodes: ['image/png', 'image/jpeg'] });
    const result = await cropAvatar(picked, env);
    expect(result.fileName).toBe('avatar.jpg');
    expect(asked).toEqual(['image/webp 0.85', 'image/jpeg 0.85']);
    expect(fills).toEqual(['destination-over #fff']);
  });

  it.each<[string, FakeCanvasOptions, { width: number; height: number } | 'undecodable', string]>([
    ['an undecodable file', {}, 'undecodable', CROP_UNREADABLE_TEXT],
    ['a picture with a zero side', {}, { width: 0, height: 40 }, CROP_UNREADABLE_TEXT],
    ['no 2D context', { context: false }, { width: 40, height: 40 }, CROP_FAILED_TEXT],
    ['no encoder at all', { encodes: [null, null] }, { width: 40, height: 40 }, CROP_FAILED_TEXT],
  ])('%s fails with its text and still releases the address', async (_name, canvas, picture, text) => {
    const { env } = environment(canvas, picture === 'undecodable' ? undefined : picture);
    if (picture === 'undecodable') vi.mocked(env.loadImage).mockRejectedValue(new Error('bad'));
    await expect(cropAvatar(picked, env)).rejects.toThrow(text);
    expect(env.revokeObjectURL).toHaveBeenCalledWith('blob:picked');
  });
});
