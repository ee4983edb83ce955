import { readFileSync } from 'node:fs';
import { processTree } from './processTree';

// A laptop's sleep as the processes of a browser or host live it: every process of the tree
// is stopped (SIGSTOP) and continued (SIGCONT) together, so no timer, socket or renderer of it
// runs meanwhile, while the servers and the network go on.

export interface Sleep {
  wake(): void;
}

export function sleepProcesses(pids: readonly number[]): Sleep {
  for (const pid of pids) signal(pid, 'SIGSTOP');
  let awake = false;
  return {
    wake() {
      if (awake) return;
      awake = true;
      for (const pid of pids) signal(pid, 'SIGCONT');
    },
  };
}

function signal(pid: number, name: NodeJS.Signals): void {
  try {
    process.kill(pid, name);
  } catch {
    // gone meanwhile
  }
}

/** The Chromium processes this test process started (Playwright's browser), each with its tree. */
export function browserProcesses(): number[] {
  const mine = processTree(process.pid).slice(1);
  return mine.filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'chromium';
    } catch {
      return false;
    }
  });
}
