// The account server's user as the page keeps it.

export interface AccountUser {
  id: string;
  name: string;
  username: string;
  displayUsername: string;
  email: string;
  /** Address of the uploaded profile image; empty or null when there is none. */
  image: string | null;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The `user` of a reply body, when it is an object. */
export function readAccountUser(body: unknown): AccountUser | undefined {
  if (typeof body !== 'object' || body === null) return undefined;
  const user = (body as { user?: unknown }).user;
  if (typeof user !== 'object' || user === null || Array.isArray(user)) return undefined;
  const record = user as Record<string, unknown>;
  return {
    id: typeof record.id === 'number' ? String(record.id) : text(record.id),
    name: text(record.name),
    username: text(record.username),
    displayUsername: text(record.displayUsername),
    email: text(record.email),
    image: typeof record.image === 'string' ? record.image : null,
  };
}
