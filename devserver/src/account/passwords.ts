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

// Checked against when there is no user, so an unknown account costs as long as a wrong
// password. Its password was random and is known to nobody.
const NO_USER_HASH = 'scrypt$rz3WJI24tkfkoZC5Zx7Vag$qzXw0KXYq67EvwxibBD_sazuncwU9R4QWFFR0qqtnF4';

/** Whether the password fits the stored hash; undefined hash compares against a dummy. */
export async function verifyPassword(password: string, stored: string | undefined): Promise<boolean> {
  const [prefix, saltText, keyText] = (stored ?? NO_USER_HASH).split('$');
  if (prefix !== PREFIX || saltText === undefined || keyText === undefined) return false;
  const expected = Buffer.from(keyText, 'base64url');
  const actual = await derive(password, Buffer.from(saltText, 'base64url'));
  return stored !== undefined && expected.length === actual.length && timingSafeEqual(expected, actual);
}
