// Small media files for the demo messages, made when the server starts: a PNG of any size
// and colour, a one-second tone as WAV, and a one-second VP8 clip.
import { crc32, deflateSync } from 'node:zlib';

export type Rgb = [number, number, number];

function pngChunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const checksum = Buffer.alloc(4);
  checksum.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, checksum]);
}

/** An RGB picture fading from `from` at the top to `to` at the bottom. */
export function gradientPng(width: number, height: number, from: Rgb, to: Rgb): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const mix = height === 1 ? 0 : y / (height - 1);
    const pixel = from.map((channel, index) => Math.round(channel + ((to[index] ?? 0) - channel) * mix));
    const rowStart = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) rows.set(pixel, rowStart + 1 + x * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(rows)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

/** A soft 440 Hz tone: 16-bit mono PCM at 8 kHz. */
export function toneWav(seconds: number): Buffer {
  const rate = 8000;
  const samples = Math.round(rate * seconds);
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write('RIFF', 0, 'latin1');
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write('WAVEfmt ', 8, 'latin1');
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36, 'latin1');
  wav.writeUInt32LE(samples * 2, 40);
  for (let index = 0; index < samples; index++) wav.writeInt16LE(Math.round(3000 * Math.sin((2 * Math.PI * 440 * index) / rate)), 44 + index * 2);
  return wav;
}

/**
 * One second of a 640 by 360 clip, a white square sliding across blue, VP8 in WebM: the size
 * of a real screen recording, yet a few kilobytes, as the picture barely changes.
 */
export const CLIP_WIDTH = 640;
export const CLIP_HEIGHT = 360;
export function blueClipWebm(): Buffer {
  return Buffer.from(
    [
      'GkXfo59ChoEBQveBAULygQRC84EIQoKEd2VibUKHgQRChYECGFOAZwEAAAAAAAloEU2bdLpNu4tTq4QVSalmU6yBoU27i1OrhBZUrmtTrIHGTb',
      'uMU6uEElTDZ1OsggEOTbuMU6uEHFO7a1OsgglS7AEAAAAAAABZAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA',
      'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAVSalmoCrXsYMPQkBNgIRMYXZmV0GETGF2ZkSJiECPQAAAAAAAFl',
      'Sua8OuAQAAAAAAADrXgQFzxYgAAAAAAAAAAZyBACK1nIN1bmSIgQCGhVZfVlA4g4EBI+ODhAT3kNXgi7CCAoC6ggFomoECElTDZ+Vzc+JjwItj',
      'xYgAAAAAAAAAAWfIkUWjikFMUEhBX01PREVEh4EwZ8iYRaOHRU5DT0RFUkSHi0xhdmMgbGlidnB4Z8iiRaOIRFVSQVRJT05Eh5QwMDowMDowMS',
      '4wMDAwMDAwMDAAAB9DtnVH1OeBAKNCcYEAAIAQPACdASqAAmgBAEcIhYWIhYSIAgIDCQUL+A/jN0j90+AfgP4A/irTgf4D+Kv8B3QH8gNT/6P/',
      '0QP4DvEv9V/oHWAhx4MO+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99s',
      'nIe+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99smIKhDkpyU6B2WLRDR',
      'VhkILtKgWS7Xi5OQ99snCmX88qLYE5D32ych77ZOQ99snKHebbCF9PbJyHvtk5D32ych79UCLpCy3NrxcnIe+2TkPfbJyKJFpZF8vFych77ZOQ',
      '99snIe+5H55UWwJyHvtk5D32ych77ZOFAL4w+gdyHYwDPJXi3Ie+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99s',
      'nIe+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5D32ych77ZOQ99snIe+2TkPfbJyHvtk5',
      'D32ych77ZOQ99snIe+2TkPfbJyHvSA/teQ5J73T73T/97mBqZ4T/Yvf//iNGXJCbNZ9ZdwlMmfzdcagxrfv4bNAp9kTWqdMALKFYWOA5gqbweV',
      '8GtxsOZLYi1OQjfN2e++KqwSMTyn+3TFXcGxoU6UGDASipiS5NHlgg5ouaPErsIQKgsADqnTOuwZmszT2uA70RL9QRe5jgCj7YEAUwBRCgAHEO',
      'wAGAmPwKSkh6+gD8Ulb9jzV+WAIAEAQjcevxbCpK4bTAP8SBxSUd/8icjvuyCH6vnrLQWJ1SoAwJ/1EYJ/1EYJ/1EYJ/1FBvazFO4rZNqQL7XE',
      'ZtgH0kelHQhS0eX/5UKIyACjQIaBAKcAMQsABxDsABgAV4CkJR/b3CpgAAAABrwdrq8/lEN/QBCDrXhBHKOgyvH87WAhL3R0xj4CEvdNH8IgQl',
      '7po/hECEvdNH8IgQl7po/hECEG9sTfftoHK4O11uhyqoBhbpjL7AmdGMUVPsWV7hZe4hGSLR5f3sdZx+R++Yy+JJVX9hRAAKPMgQD6AJEIAAsQ',
      '7AAYABhYX/QAEMQAQAQIXOjhXtJKkw8cHlDB7W+/wB0W6AJ/1AwJ/1AwJ/1AwJ/1AwJ/1AwJ/1BZvLn62Taz704AAKPdgQFNALEKAAsQ7AAYAB',
      'hYL4foCIAAAAECEIUMGUXQVrArpaz0yJpJ6YfD0ZtJVXNB/HnUIeiD+PeQo6IP495Cjog/j3kKOiD+PeQo6dEdfXCYPmM2y5kzjFmmEAAAo+yB',
      'AaEAMQkACxDsABgAGFgvh+gIgAAAAQIQhQwZRcybXpB89bOKh0gzJrEoX+aD+POoQpHShGoQpG1oYK30A1uo0aoSEbWhJ5zrIHEIUMGUSDx1K4',
      'V4a64YJxJPN9Ukx0oG0qi0eX97YqIy+ACj6IEB9ACxCQALEOwAGAAYWC+H6AiAAAABAhCFDBlFzhTWuIAD/EgcUTIDz4yayX0pD+PeQnCIP495',
      'CcI6UYEPv1voBp9Ro1MMbWhI5ziEKGDKLmTIAC+1xGXx8GNbrMzqWjy//KhRGQAAo0C+gQJHABEUAAsQEBRgJz/X/Z/gfFHgF5E06V5lOXggpy',
      '68ynLwQU45gAAAAAAAAAAAAAAAAAAAAAIMVE3wQU5i4WzgNum4JuCbgm4JuHDTl15lMs/mNH0VL9VX+ZNsxuX5b/uTbMbl+W/7k2zG5flv+5Ns',
      'xuX5b/uIYgxDDNwTcE3gAsbl14ABy3wQU5deZTl4IKcuvMpy6j///////////////////8CUiu7Jfab9n9ni7VcxXsIiguAKhCcgAKNAp4ECmw',
      'DRDQALEOwAGAma887+Bogs44//Z/67/3v8MrNJA7KhgQAAAAd73V5/QJDiiIIHNe/UB15AP8YzO4wPfMT49Gd8erArF9XvT9XdvSj+PiO+PVgV',
      'i+r3p+ru3pR/HxHfHqwKwuHoa8e4wCgAQuzy97q1gGF7fQuRBvFdeAVJ+HcsGzhyysgkYagFWhMqNTurx8Ec32u/nvrMITAKfxdsYXFgOuAAo0',
      'CNgQLuAJEMAAsQ7AAYABhYd0IoEQAAAAACfQdpoO00HgsvxG4Il79fBVP5oD933yMc1mlLj1cuBRqNrJeroQUajayXq6EFGo2sl6uhBRqNrJer',
      'oQUajax/usX1wnhmNCU43FvjufY+esfPTwBM7xG+qtjhTnStEvBSRt+pTfRf/kYZAiK4ERjBLF6qoAAAo/WBA0EAUQ0ACxDsABgAGFindGgZQA',
      'AAAANPgDx9NT0AP2Y+y1yLGbVeD6pN8z98IY8nXcZnjykEvdJXGNHjzgJe6SuMaPHnAS90lcY0ePOAl7pK4xo8ecBL3SWLjbCzX1woZVyPikrA',
      'BEhYDx9NTz/3+gA1oACj7IEDlQBxCgALEOwAGAAYWF+H6BDAgAAAAn5/H4e31+qSb6oAD/EgcUaDKARpxJG4/EP1cyoJZWPP5SCZEjecBMiRvO',
      'AmRI3nATIkb9eSvYs9WXnr9Pl8fd6+IC+9nEjgLsBB5bDlDtz2GeRoABxTu2uRu4+zgQC3iveBAfGCAXjwgQM=',
    ].join(''),
    'base64',
  );
}
