// Salted scrypt hashes, so the state never holds a password in clear text.
import { randomBytes, scrypt, scryptSync, timingSafeEqual } from 'node:crypto';

const KEY_LENGTH = 32;
const SALT_BYTES = 16;
const PREFIX = 'scrypt';

function format(salt: Buffer, key: Buffer): string {
  return `${PREFIX}$${salt.toString('base64url')}$${key.toString('base64url')}`;
}

export function hashPassword(password: string): string {
  const salt = randomBytes(SALT_BYTES);
  return format(salt, scryptSync(password.normalize('NFC'), salt, KEY_LENGTH));
}

function derive(password: string, salt: Buffer): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    scrypt(password.normalize('NFC'), salt, KEY_LENGTH, (error, key) => (error ? reject(error) : resolve(key)));
  });
}

// Checked against when there is no user, so an unknown account costs as long as a wrong password.
let noUserHash: string | undefined;

/** Whether the password fits the stored hash; undefined hash compares against a dummy. */
export async function verifyPassword(password: string, stored: string | undefined): Promise<boolean> {
  noUserHash ??= hashPassword(randomBytes(16).toString('hex'));
  const [prefix, saltText, keyText] = (stored ?? noUserHash).split('$');
  if (prefix !== PREFIX || saltText === undefined || keyText === undefined) return false;
  const expected = Buffer.from(keyText, 'base64url');
  const actual = await derive(password, Buffer.from(saltText, 'base64url'));
  return stored !== undefined && expected.length === actual.length && timingSafeEqual(expected, actual);
}
