import { hostBridge } from './bridge';
import { invoke } from './core';

// The operating system's credential store as the "main" window's page sees it: the host
// hands a snapshot over before the page's scripts run, so reads are synchronous; writes
// update the snapshot at once and reach the store asynchronously.

export interface CredentialSnapshot {
  token: string | null;
  passwords: Record<string, string>;
  trustCookie: string | null;
}

function snapshotRecord(): Record<string, unknown> | undefined {
  const raw = hostBridge()?.credentials;
  return typeof raw === 'object' && raw !== null ? (raw as Record<string, unknown>) : undefined;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** The current snapshot; empty outside the host or in a window without one. */
export function readCredentials(): CredentialSnapshot {
  const record = snapshotRecord();
  const passwords: Record<string, string> = {};
  const stored = record?.passwords;
  if (typeof stored === 'object' && stored !== null) {
    for (const [identifier, password] of Object.entries(stored as Record<string, unknown>)) {
      const value = text(password);
      if (value !== null) passwords[identifier] = value;
    }
  }
  return { token: text(record?.token), passwords, trustCookie: text(record?.trustCookie) };
}

function update(edit: (record: Record<string, unknown>) => void): void {
  const record = snapshotRecord();
  if (record) edit(record);
}

export function writeToken(value: string | null): Promise<void> {
  update((record) => {
    record.token = value;
  });
  return invoke<void>('plugin:credentials|set_token', { value });
}

export function writePassword(identifier: string, password: string | null): Promise<void> {
  update((record) => {
    const passwords = (typeof record.passwords === 'object' && record.passwords !== null ? record.passwords : {}) as Record<
      string,
      unknown
    >;
    if (password) passwords[identifier] = password;
    else delete passwords[identifier];
    record.passwords = passwords;
  });
  return invoke<void>('plugin:credentials|set_password', { identifier, password });
}

export function writeTrustCookie(value: string | null): Promise<void> {
  update((record) => {
    record.trustCookie = value;
  });
  return invoke<void>('plugin:credentials|set_trust_cookie', { value });
}
