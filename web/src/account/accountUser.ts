// The account server's user as the page keeps it.

// Read by hand rather than by the schema library: the sign-in path runs before any signed-in
// module loads, and the first script is compiled on the page's thread before the page starts.
import { isPlainId, isRecordValue } from '../messaging/api/read/reader';

export type AccountUser = {
  id: string;
  name: string;
  username: string;
  displayUsername: string;
  email: string;
  /** Address of the uploaded profile image; empty or null when there is none. */
  image: string | null;
};

/** A member of another type reads as the empty text. */
const textOrEmpty = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The server may give the id as a number; an id it cannot be reads as none. */
function readId(value: unknown): string {
  if (typeof value === 'string') return isPlainId(value) ? value : '';
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

/** The `user` of a reply body, when it is an object. */
export function readAccountUser(body: unknown): AccountUser | undefined {
  if (!isRecordValue(body) || !isRecordValue(body.user)) return undefined;
  const user = body.user;
  return {
    id: readId(user.id),
    name: textOrEmpty(user.name),
    username: textOrEmpty(user.username),
    displayUsername: textOrEmpty(user.displayUsername),
    email: textOrEmpty(user.email),
    image: typeof user.image === 'string' ? user.image : null,
  };
}
