// multipart/form-data bodies, read whole: each part's name, optional file name, media type
// and bytes.
import type { IncomingHttpHeaders } from 'node:http';
import { badRequest } from './input.js';

export interface FormPart {
  name: string;
  filename?: string;
  contentType?: string;
  data: Buffer;
}

function boundaryOf(headers: IncomingHttpHeaders): string {
  const type = headers['content-type'] ?? '';
  if (!/^multipart\/form-data\s*;/i.test(type)) throw badRequest('INVALID_UPLOAD', '上传需要 multipart/form-data 请求体');
  const match = /;\s*boundary=(?:"([^"]{1,70})"|([^\s;]{1,70}))/i.exec(type);
  const boundary = match?.[1] ?? match?.[2];
  if (boundary === undefined) throw badRequest('INVALID_UPLOAD', '请求体缺少 multipart 边界');
  return boundary;
}

/** A header parameter such as name="file"; quoted values may hold escaped quotes. */
function headerParam(header: string, key: string): string | undefined {
  const match = new RegExp(`;\\s*${key}="((?:[^"\\\\]|\\\\.)*)"`, 'i').exec(header) ?? new RegExp(`;\\s*${key}=([^;\\s]+)`, 'i').exec(header);
  return match?.[1]?.replace(/\\(.)/g, '$1');
}

function readPart(raw: Buffer): FormPart {
  const split = raw.indexOf('\r\n\r\n');
  if (split < 0) throw badRequest('INVALID_UPLOAD', 'multipart 分段缺少头部');
  const headers = new Map<string, string>();
  for (const line of raw.subarray(0, split).toString('utf8').split('\r\n')) {
    const colon = line.indexOf(':');
    if (colon > 0) headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
  }
  const disposition = headers.get('content-disposition') ?? '';
  const name = headerParam(disposition, 'name');
  if (!/^form-data\b/i.test(disposition) || name === undefined) throw badRequest('INVALID_UPLOAD', 'multipart 分段缺少名称');
  const part: FormPart = { name, data: raw.subarray(split + 4) };
  const filename = headerParam(disposition, 'filename');
  if (filename !== undefined) part.filename = filename;
  const contentType = headers.get('content-type');
  if (contentType !== undefined) part.contentType = contentType;
  return part;
}

export function parseMultipart(headers: IncomingHttpHeaders, body: Buffer): FormPart[] {
  const delimiter = Buffer.from(`--${boundaryOf(headers)}`);
  const parts: FormPart[] = [];
  let start = body.indexOf(delimiter);
  if (start < 0) throw badRequest('INVALID_UPLOAD', 'multipart 请求体不完整');
  for (;;) {
    const afterDelimiter = start + delimiter.length;
    if (body.subarray(afterDelimiter, afterDelimiter + 2).toString() === '--') return parts;
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), afterDelimiter);
    if (next < 0) throw badRequest('INVALID_UPLOAD', 'multipart 请求体不完整');
    // Each part starts after the line break that ends its delimiter line.
    const lineEnd = body.indexOf('\r\n', afterDelimiter);
    parts.push(readPart(body.subarray(lineEnd + 2, next)));
    start = next + 2;
  }
}
