// The account server's user as the page keeps it.

// The sign-in path runs before any signed-in module loads: the schema library's light build
// keeps the first script small (its full build comes with the signed-in modules).
import { z } from 'zod/mini';
import { isPlainId } from '../messaging/api/read/reader';

const id = z.string().check(z.refine(isPlainId, 'a plain id'));

/** A member of another type reads as the empty text. */
const textOrEmpty = z.catch(z.string(), '');

const accountUserSchema = z.object({
  // The server may give the id as a number; an id it cannot be reads as none.
  id: z.catch(z.union([id, z.pipe(z.number(), z.transform(String))]), ''),
  name: textOrEmpty,
  username: textOrEmpty,
  displayUsername: textOrEmpty,
  email: textOrEmpty,
  /** Address of the uploaded profile image; empty or null when there is none. */
  image: z.catch(z.nullable(z.string()), null),
});

export type AccountUser = z.output<typeof accountUserSchema>;

const replySchema = z.object({ user: accountUserSchema });

/** The `user` of a reply body, when it is an object. */
export function readAccountUser(body: unknown): AccountUser | undefined {
  const result = replySchema.safeParse(body);
  return result.success ? result.data.user : undefined;
}
