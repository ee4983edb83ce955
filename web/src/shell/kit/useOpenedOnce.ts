import { useState } from 'react';

/** True from the first render with `open` on: a dialog whose script is fetched on first use
 * stays mounted afterwards, so it can animate its close and reopen at once. */
export function useOpenedOnce(open: boolean): boolean {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened || open;
}
