import { execFileSync } from 'node:child_process';

// A dead path, as a Wi-Fi or VPN change or a NAT that forgot the connection makes it: every
// packet of the chosen TCP connections is dropped both ways, in an nftables table of this
// check's own that names only those connections, so nothing else on the machine's loopback
// notices. Nothing is closed or refused: neither end learns of it before its own timers give
// up, while connections made afterwards go through.

export interface DeadPaths {
  /** Lets the packets through again and removes the table. */
  heal(): void;
}

/**
 * The local ports of the established TCP connections that these processes hold to
 * 127.0.0.1:serverPort, from `ss` (a socket shared by several processes counts once).
 */
export function connectionsTo(serverPort: number, pids: readonly number[]): number[] {
  const owners = new Set(pids);
  const listing = execFileSync('ss', ['-tnpH', 'state', 'established', 'dst', `127.0.0.1:${serverPort}`], { encoding: 'utf8' });
  const ports = new Set<number>();
  for (const line of listing.split('\n')) {
    const local = /127\.0\.0\.1:(\d+)\s+127\.0\.0\.1:\d+/.exec(line);
    if (!local) continue;
    const held = [...line.matchAll(/pid=(\d+)/g)].some((match) => owners.has(Number(match[1])));
    if (held) ports.add(Number(local[1]));
  }
  return [...ports];
}

let tables = 0;

/** Drops every packet between these local ports and 127.0.0.1:serverPort from now on. */
export function killPaths(serverPort: number, clientPorts: readonly number[]): DeadPaths {
  if (clientPorts.length === 0) throw new Error(`no connection to port ${serverPort} to cut`);
  const table = `nuvik_dead_${process.pid}_${++tables}`;
  const ports = clientPorts.join(', ');
  nft(`table ip ${table} {
  chain out {
    type filter hook output priority 0; policy accept;
    ip daddr 127.0.0.1 tcp dport ${serverPort} tcp sport { ${ports} } drop
    ip saddr 127.0.0.1 tcp sport ${serverPort} tcp dport { ${ports} } drop
  }
}`);
  let healed = false;
  return {
    heal() {
      if (healed) return;
      healed = true;
      nft(`delete table ip ${table}`);
    },
  };
}

function nft(script: string): void {
  execFileSync('nft', ['-f', '-'], { input: script, stdio: ['pipe', 'ignore', 'pipe'] });
}
