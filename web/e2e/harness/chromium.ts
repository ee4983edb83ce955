// Debian's Chromium, started the way this machine allows: no sandbox as root, no GPU, and
// no background connections (the network here is closed, and nothing should call out).
export const CHROMIUM_PATH = process.env.NUVIK_CHROMIUM ?? '/usr/bin/chromium';

export function chromiumArgs(extra: string[] = []): string[] {
  return [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-dev-shm-usage',
    ...extra,
  ];
}
