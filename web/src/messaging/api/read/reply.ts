// How a successful reply is read: one schema per reply shape. A reply whose shape fails is no
// success; it fails like any reply the client cannot use.

import { z } from 'zod';
import { unknownError } from '../error';
import { describeFault } from './reader';

export interface ReplyReader<T> {
  /** Named in the console line of a reply that cannot be read. */
  readonly kind: string;
  readonly schema: z.ZodType<T>;
}

export function reply<T>(kind: string, schema: z.ZodType<T>): ReplyReader<T> {
  return { kind, schema };
}

/** For replies the caller does not read: whatever the server answers reads as nothing. */
export const ignoredReply: ReplyReader<void> = reply('ignored reply', z.unknown().transform(() => undefined));

/** The value read from a reply of the given status, or the ApiError of an unreadable one. */
export function readReplyValue<T>(reader: ReplyReader<T>, value: unknown, status: number): T {
  const result = reader.schema.safeParse(value);
  if (result.success) return result.data;
  console.warn(`${reader.kind}: dropped, ${describeFault(result.error)}`);
  throw unknownError(status);
}
