// The file parts of a multipart/form-data body that is already read in full.
import type { IncomingHttpHeaders } from 'node:http';
import busboy from 'busboy';

export interface FilePart {
  field: string;
  bytes: Buffer;
}

/** The file parts in order; rejects when the body is not well-formed multipart. */
export function fileParts(headers: IncomingHttpHeaders, body: Buffer): Promise<FilePart[]> {
  return new Promise((resolve, reject) => {
    let parser: busboy.Busboy;
    try {
      parser = busboy({ headers, limits: { parts: 16, files: 4 } });
    } catch (error) {
      reject(error instanceof Error ? error : new Error(String(error)));
      return;
    }
    const parts: FilePart[] = [];
    parser.on('file', (field, stream) => {
      const chunks: Buffer[] = [];
      stream.on('data', (chunk: Buffer) => chunks.push(chunk));
      stream.on('end', () => parts.push({ field, bytes: Buffer.concat(chunks) }));
    });
    parser.on('error', reject);
    parser.on('close', () => resolve(parts));
    parser.end(body);
  });
}
