// The account server's user as the page keeps it.

import { z } from 'zod';
import { id } from '../messaging/api/read/members';

/** A member of another type reads as the empty text. */
const textOrEmpty = z.string().catch('');

const accountUserSchema = z.object({
  // The server may give the id as a number; an id it cannot be reads as none.
  id: z.union([id, z.number().transform(String)]).catch(''),
  name: textOrEmpty,
  username: textOrEmpty,
  displayUsername: textOrEmpty,
  email: textOrEmpty,
  /** Address of the uploaded profile image; empty or null when there is none. */
  image: z.string().nullable().catch(null),
});

export type AccountUser = z.output<typeof accountUserSchema>;

const replySchema = z.object({ user: accountUserSchema });

/** The `user` of a reply body, when it is an object. */
export function readAccountUser(body: unknown): AccountUser | undefined {
  const result = replySchema.safeParse(body);
  return result.success ? result.data.user : undefined;
}
