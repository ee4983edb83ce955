// Browser storage is read defensively: a missing value, text that is not JSON, or JSON that
// is not a list all read as the empty list, and the caller filters the entries it accepts.
export function parseStoredList(raw: string | null): unknown[] {
  if (raw === null) return [];
  try {
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}
