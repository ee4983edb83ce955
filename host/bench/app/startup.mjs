// Start-up benchmark of the real binary (not a test): time from process start to the
// page's DOMContentLoaded, and resident memory of the process tree after load; median
// of 5 runs. Run under a display and a session bus:
//   xvfb-run -a dbus-run-session -- node host/bench/app/startup.mjs [path/to/nuvik]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(new URL('../../../web/package.json', import.meta.url));
const WebSocket = require('ws');
const binary = process.argv[2] ?? new URL('../../../build/host/nuvik', import.meta.url).pathname;
const RUNS = 5;

const freePort = () =>
  new Promise((done) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });

// Resident kilobytes of `pid` and all its descendants.
function treeRssKb(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  let total = 0;
  for (const member of tree) {
    try {
      const match = readFileSync(`/proc/${member}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
      if (match) total += Number(match[1]);
    } catch {}
  }
  return total;
}

async function evaluateWhenReady(port, expression) {
  for (;;) {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = targets.find((t) => t.type === 'page' && t.url.startsWith('nuvik://localhost/'));
      if (page) {
        const socket = new WebSocket(page.webSocketDebuggerUrl);
        await new Promise((done) => socket.once('open', done));
        const value = await new Promise((done) => {
          socket.on('message', (data) => {
            const message = JSON.parse(data.toString());
            if (message.id === 1) done(message.result?.result?.value);
          });
          socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, awaitPromise: true, returnByValue: true } }));
        });
        socket.close();
        if (value) return value;
      }
    } catch {}
    await new Promise((r) => setTimeout(r, 20));
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const startMs = [];
const rssMb = [];
for (let run = 0; run < RUNS; run++) {
  const port = await freePort();
  const started = performance.timeOrigin + performance.now();
  const child = spawn(binary, [], {
    stdio: 'ignore',
    env: {
      ...process.env,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QT_QPA_PLATFORM: 'xcb',
      XDG_DATA_HOME: mkdtempSync(join(tmpdir(), 'nuvik-bench-')),
    },
  });
  const loaded = await evaluateWhenReady(
    port,
    `new Promise((done) => {
       const report = () => done({ dcl: performance.timing.domContentLoadedEventStart });
       if (document.readyState === 'complete') report(); else addEventListener('load', report);
     })`,
  );
  startMs.push(loaded.dcl - started);
  await new Promise((r) => setTimeout(r, 1000));
  rssMb.push(treeRssKb(child.pid) / 1024);
  child.kill('SIGKILL');
  await new Promise((r) => child.once('exit', r));
}
console.log(`process start -> DOMContentLoaded: median ${median(startMs).toFixed(0)} ms (runs: ${startMs.map((v) => v.toFixed(0)).join(', ')})`);
console.log(`resident memory after load (process tree): median ${median(rssMb).toFixed(0)} MiB (runs: ${rssMb.map((v) => v.toFixed(0)).join(', ')})`);
