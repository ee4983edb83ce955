// A failure as one line a person can read: "NotAllowedError: Invalid state" for a DOMException
// or an Error (whose own text form is "[object DOMException]" in some engines' consoles), the
// text itself for a host's refusal.

export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null) {
    const { name, message } = reason as { name?: unknown; message?: unknown };
    if (typeof message === 'string' && message !== '') {
      return typeof name === 'string' && name !== '' && name !== 'Error' ? `${name}: ${message}` : message;
    }
    if (typeof name === 'string' && name !== '') return name;
  }
  return String(reason);
}
