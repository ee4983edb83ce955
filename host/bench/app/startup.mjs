// Start-up benchmark of the real binary (not a test): time from process start to the
// page's DOMContentLoaded, and resident memory of the process tree after load, beside the
// same figures of a bare web engine window with an empty page (the anchor, built with the
// benchmarks). The two start in pairs, the first of each pair taking turns, and the ratio is
// the median of the pairs' own ratios, so a machine that slows down or speeds up mid-run
// moves both halves of a pair alike. Each start finds the web data a returning user of that
// program has (one earlier session of it, closed by its window, copied afresh for each
// start), so no start inherits another's and neither starts from an empty profile. Run under
// a display, a session bus and a keyring:
//   scripts/desktop-session.sh node host/bench/app/startup.mjs [path/to/nuvik [path/to/bare_engine_window]]
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

const require = createRequire(new URL('../../../web/package.json', import.meta.url));
const WebSocket = require('ws');
const binary = process.argv[2] ?? new URL('../../../build/host/nuvik', import.meta.url).pathname;
const bare = process.argv[3] ?? join(dirname(binary), 'bench/app/bare_engine_window');
const PAIRS = 9;
// Each subject names the address of the document it loads: the engine's first, empty
// document is listed under that address too before the page commits.
const SUBJECTS = [
  { name: 'bare engine window', binary: bare, page: 'data:' },
  { name: 'nuvik', binary, page: 'nuvik://localhost/', closeCommand: true },
];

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

// The value of `expression` in the subject's own document, once it is truthy there.
async function evaluateWhenReady(port, subject, expression) {
  const inPage = `location.href.startsWith(${JSON.stringify(subject.page)}) && (${expression})`;
  for (;;) {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = targets.find((t) => t.type === 'page' && t.url.startsWith(subject.page));
      if (page) {
        const socket = new WebSocket(page.webSocketDebuggerUrl);
        await new Promise((done) => socket.once('open', done));
        const value = await new Promise((done) => {
          socket.on('message', (data) => {
            const message = JSON.parse(data.toString());
            if (message.id === 1) done(message.result?.result?.value);
          });
          socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression: inPage, awaitPromise: true, returnByValue: true } }));
        });
        socket.close();
        if (value) return value;
      }
    } catch {}
    await new Promise((r) => setTimeout(r, 20));
  }
}

function launch(subject, dataHome, port, args = []) {
  const child = spawn(subject.binary, args, {
    stdio: 'ignore',
    env: {
      ...process.env,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QT_QPA_PLATFORM: 'xcb',
      XDG_DATA_HOME: dataHome,
    },
  });
  return { child, exited: new Promise((done) => child.once('exit', done)) };
}

const whenLoaded = (subject, port, report) =>
  evaluateWhenReady(
    port,
    subject,
    `new Promise((done) => {
       const report = () => done(${report});
       if (document.readyState === 'complete') report(); else addEventListener('load', report);
     })`,
  );

// The web data of one session of `subject` that loaded its page and was closed by its
// window, as a user closes it.
async function returningUserData(subject) {
  const dataHome = mkdtempSync(join(tmpdir(), 'nuvik-bench-user-'));
  const port = await freePort();
  const { exited } = launch(subject, dataHome, port, subject.closeCommand ? [] : ['--close-after-load']);
  if (subject.closeCommand) {
    // Closed once the answer is out: a window that closes at once takes the answer with it.
    const close = `window.__NUVIK_HOST__.invoke('plugin:window|close', {}).catch(() => {})`;
    await whenLoaded(subject, port, `(setTimeout(() => ${close}, 100), true)`);
  }
  const code = await exited;
  if (code !== 0) throw new Error(`the session that makes the returning user's web data of ${subject.name} ended with ${code}`);
  return dataHome;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One start of `subject` from a copy of `template` (none: empty web data): milliseconds to
// DOMContentLoaded and resident MiB a second after load.
async function measure(subject, template) {
  const dataHome = mkdtempSync(join(tmpdir(), 'nuvik-bench-'));
  if (template) cpSync(template, dataHome, { recursive: true });
  const port = await freePort();
  const started = performance.timeOrigin + performance.now();
  const { child, exited } = launch(subject, dataHome, port);
  const loaded = await whenLoaded(subject, port, `{ dcl: performance.timing.domContentLoadedEventStart }`);
  await new Promise((r) => setTimeout(r, 1000));
  const rss = treeRssKb(child.pid) / 1024;
  child.kill('SIGKILL');
  await exited;
  rmSync(dataHome, { recursive: true, force: true });
  return { startMs: loaded.dcl - started, rssMb: rss };
}

const templates = new Map();
for (const subject of SUBJECTS) templates.set(subject.name, await returningUserData(subject));
const figures = new Map(SUBJECTS.map((subject) => [subject.name, { startMs: [], rssMb: [] }]));
for (let pair = 0; pair < PAIRS; pair++) {
  const order = pair % 2 === 0 ? SUBJECTS : [...SUBJECTS].reverse();
  for (const subject of order) {
    const { startMs, rssMb } = await measure(subject, templates.get(subject.name));
    figures.get(subject.name).startMs.push(startMs);
    figures.get(subject.name).rssMb.push(rssMb);
  }
}
for (const template of templates.values()) rmSync(template, { recursive: true, force: true });
const runs = (values) => values.map((v) => v.toFixed(0)).join(', ');
const [anchor, ours] = SUBJECTS.map((subject) => figures.get(subject.name));
for (const [label, key, unit] of [
  ['process start -> DOMContentLoaded', 'startMs', 'ms'],
  ['resident memory after load (process tree)', 'rssMb', 'MiB'],
]) {
  console.log(`${label}:`);
  for (const subject of SUBJECTS) {
    const values = figures.get(subject.name)[key];
    console.log(`  ${subject.name}: median ${median(values).toFixed(0)} ${unit} (runs: ${runs(values)})`);
  }
  const pairRatios = ours[key].map((value, pair) => value / anchor[key][pair]);
  console.log(`  ratio nuvik / bare: median of pairs ${median(pairRatios).toFixed(2)} (pairs: ${pairRatios.map((r) => r.toFixed(2)).join(', ')})`);
}
