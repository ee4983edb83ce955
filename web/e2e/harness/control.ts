/** A request to one of the devserver's test controls; answers the parsed reply, null when empty. */
export type Control = (method: string, path: string, body?: unknown) => Promise<unknown>;

export function devserverControl(messagingUrl: string): Control {
  return async (method, path, body) => {
    const response = await fetch(`${messagingUrl}/__test/${path.replace(/^\//, '')}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`control ${method} ${path}: ${response.status}`);
    const text = await response.text();
    return text === '' ? null : (JSON.parse(text) as unknown);
  };
}
