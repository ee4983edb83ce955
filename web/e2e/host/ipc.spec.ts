import { expect, test } from '@playwright/test';
import { createServer, type Server, type ServerResponse } from 'node:http';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// What the page sends the real binary: every call is answered, also one it cannot read;
// window sizes no screen can show are refused; answers of asynchronous commands come
// when they finish; framed pages of another origin have no way to the host.

let host: HostProcess;
test.afterEach(() => host?.kill());

interface Settled {
  ok?: boolean;
  value?: unknown;
  error?: unknown;
  unanswered?: true;
}

/** Invokes `cmd` with the arguments that `argsExpression` builds in the page; an unanswered call shows as such. */
function invokeBuilt(page: CdpPage, cmd: string, argsExpression: string): Promise<Settled> {
  return page.evaluate<Settled>(`Promise.race([
    window.__NUVIK_HOST__.invoke(${JSON.stringify(cmd)}, ${argsExpression})
      .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error })),
    new Promise((done) => setTimeout(() => done({ unanswered: true }), 5000)),
  ])`);
}

/**
 * Posts `texts` to the host as they are, past the bridge (as any script of the page can,
 * through the web channel's transport), and returns the host's answers in order. The
 * messages carry a document token of their own, so the bridge's document is retired, and
 * call ids from 1,000,000 up, apart from the page's own calls.
 */
function postRaw(page: CdpPage, texts: string[]): Promise<unknown[]> {
  return page.evaluate<unknown[]>(`(async () => {
    const transport = window.qt.webChannelTransport;
    const bridgeHandler = transport.onmessage;
    const replies = [];
    let wake = () => {};
    transport.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.type === 10 && data.id === 'raw-init') replies.push(data.data);
      if (data.type === 1 && data.object === 'nuvik') {
        const pushed = JSON.parse(data.args[0]);
        if (typeof pushed.id === 'number' && pushed.id >= 1e6) replies.push(pushed);
      }
      wake();
      bridgeHandler(message);
    };
    const next = async () => {
      while (replies.length === 0) await new Promise((done) => { wake = done; });
      return replies.shift();
    };
    transport.send(JSON.stringify({ type: 3, id: 'raw-init' }));
    const post = (await next()).nuvik.methods.find(([name]) => name === 'post')[1];
    const answers = [];
    for (const text of ${JSON.stringify(texts)}) {
      transport.send(JSON.stringify({ type: 6, object: 'nuvik', method: post, args: [text], id: 'raw' }));
      answers.push(await next());
    }
    transport.onmessage = bridgeHandler;
    return answers;
  })()`);
}

test('answers every call it cannot read with the reason and stays up', async () => {
  host = await launchHost();
  const page = await host.page();
  // The page's own document must be the one the raw messages retire: were its first call to
  // come after them (a slow start), the host would retire theirs and never answer the rest.
  await page.invoke('greet', { name: 'first' });
  // About 200 KB of text: deeper than the page's own JSON.stringify goes, so posted as text.
  const deep = `{"doc":"raw","id":1000001,"cmd":"greet","args":{"name":${'['.repeat(100000)}${']'.repeat(100000)}}}`;
  const broken = '{"doc":"raw","id":1000002,"cmd":"greet","args":{"name":';
  const greet = '{"doc":"raw","id":1000003,"cmd":"greet","args":{"name":"after"}}';
  expect(await postRaw(page, [deep, broken, greet])).toEqual([
    { id: 1000001, ok: false, error: 'the call could not be read: it nests deeper than 128 levels' },
    {
      id: 1000002,
      ok: false,
      error: "the call could not be read: parse error at line 1, column 56: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal",
    },
    { id: 1000003, ok: true, value: "Hello, after! You've been greeted from the Nuvik host." },
  ]);
  page.close();
});

test('answers a lone surrogate and a long wrong value with short errors', async () => {
  host = await launchHost();
  const page = await host.page();

  const surrogate = /^the call could not be read: parse error at line 1, column \d+: syntax error while parsing value - invalid string: surrogate U\+D800\.\.U\+DBFF must be followed by U\+DC00\.\.U\+DFFF$/;
  const lone: Array<[string, string]> = [
    ['greet', `{ name: 'a\\ud800' }`],
    ['sso_http', `{ request: { method: 'POST', url: 'http://127.0.0.1:1/', headers: {}, body: '\\ud83d' } }`],
    ['plugin:credentials|set_password', `{ identifier: 'ann', password: 'x\\ud83d' }`],
    ['plugin:notification|notify', `{ options: { title: '新消息', body: '你好 \\ud83d' } }`],
  ];
  for (const [cmd, args] of lone) {
    const answer = await invokeBuilt(page, cmd, args);
    expect(answer.ok, cmd).toBe(false);
    expect(String(answer.error), cmd).toMatch(surrogate);
  }

  // A thousand times what an error quotes of a value: one quoting it whole could not pass for
  // short. Megabytes would prove no more, and cost the host seconds on a busy two-core machine.
  const wrong = await invokeBuilt(page, 'set_unread_badge', `{ count: 'a'.repeat(64 * 1000) }`);
  expect(wrong).toEqual({
    ok: false,
    error: `invalid args \`count\` for command \`set_unread_badge\`: invalid type: string "${'a'.repeat(64)}…", expected u32`,
  });
  expect(await page.invoke('greet', { name: 'still here' })).toMatchObject({ ok: true });
  page.close();
});

test('refuses window sizes and positions no screen can show and keeps the window as it was', async () => {
  host = await launchHost();
  const page = await host.page();
  const refusals: Array<[string, unknown, string]> = [
    ['plugin:window|set_size', { width: 20000, height: 20000 }, 'window width 20000 is outside 1 to 8192 logical pixels'],
    ['plugin:window|set_size', { width: 1e5, height: 500 }, 'window width 100000 is outside 1 to 8192 logical pixels'],
    ['plugin:window|set_size', { width: 340, height: 1e9 }, 'window height 1e+09 is outside 1 to 8192 logical pixels'],
    ['plugin:window|set_size', { width: 1e308, height: 1e308 }, 'window width 1e+308 is outside 1 to 8192 logical pixels'],
    ['plugin:window|set_min_size', { width: 1e9, height: 1e9 }, 'window minimum width 1e+09 is outside 0 to 8192 logical pixels'],
    ['plugin:window|set_min_size', { width: -1, height: 0 }, 'window minimum width -1 is outside 0 to 8192 logical pixels'],
    ['plugin:webview|create_webview_window', { options: { label: 'huge', url: 'index.html', width: 1e9, height: 1e9 } },
      'window width 1e+09 is outside 1 to 8192 logical pixels'],
    ['plugin:webview|create_webview_window', { options: { label: 'far', url: 'index.html', x: 1e308, y: 0 } },
      'window x 1e+308 is outside -8192 to 8192 logical pixels'],
  ];
  for (const [cmd, args, error] of refusals) {
    expect(await page.invoke(cmd, args), `${cmd} ${JSON.stringify(args)}`).toEqual({ ok: false, error });
  }
  expect((await page.invoke('plugin:window|inner_size')).value).toEqual({ width: 340, height: 500 });
  expect((await page.invoke('plugin:window|get_all_windows')).value).toEqual(['main']);
  expect(await page.invoke('plugin:window|set_size', { width: 1000, height: 700 })).toEqual({ ok: true, value: null });
  await expect.poll(async () => (await page.invoke('plugin:window|inner_size')).value).toEqual({ width: 1000, height: 700 });
  page.close();
});

// Each avatar request waits until the test answers it, so the order of the answers is the
// order in which the test lets the requests finish.
class HeldServer {
  readonly held = new Map<string, ServerResponse>();
  private readonly arrived: Array<() => void> = [];
  private readonly server: Server = createServer((request, response) => {
    this.held.set(request.url ?? '', response);
    this.arrived.splice(0).forEach((wake) => wake());
  });

  async start(): Promise<string> {
    await new Promise<void>((done) => this.server.listen(0, '127.0.0.1', done));
    return `http://127.0.0.1:${(this.server.address() as { port: number }).port}`;
  }

  async waitFor(path: string): Promise<void> {
    while (!this.held.has(path)) await new Promise<void>((wake) => this.arrived.push(wake));
  }

  release(path: string): void {
    this.held.get(path)?.writeHead(200, { 'content-type': 'image/png' }).end(Buffer.from(path));
  }

  stop(): void {
    this.server.closeAllConnections();
    this.server.close();
  }
}

test('answers asynchronous commands when they finish, after the dispatcher returned and out of order', async () => {
  const server = new HeldServer();
  const base = await server.start();
  try {
    host = await launchHost();
    const page = await host.page();
    await page.evaluate(`(() => {
      window.answers = [];
      for (const name of ['first', 'second']) {
        window.__NUVIK_HOST__.invoke('fetch_avatar', { url: ${JSON.stringify(base)} + '/' + name })
          .then((reply) => window.answers.push(name + ':' + String.fromCharCode(...reply.bytes)));
      }
      return true;
    })()`);
    await server.waitFor('/first');
    await server.waitFor('/second');
    // Both calls are in flight and the host goes on answering others.
    expect(await page.invoke('greet', { name: 'meanwhile' })).toMatchObject({ ok: true });
    expect(await page.evaluate('window.answers')).toEqual([]);
    server.release('/second');
    await expect.poll(() => page.evaluate('window.answers')).toEqual(['second:/second']);
    server.release('/first');
    await expect.poll(() => page.evaluate('window.answers')).toEqual(['second:/second', 'first:/first']);
    page.close();
  } finally {
    server.stop();
  }
});

test('a framed page of another origin has no way to the host, and the application page keeps it', async () => {
  const framed = createServer((_, response) => {
    response.setHeader('content-type', 'text/html');
    response.end(`<!doctype html><script>${FRAME_PROBE}</script>`);
  });
  await new Promise<void>((done) => framed.listen(0, '127.0.0.1', done));
  const frameUrl = `http://127.0.0.1:${(framed.address() as { port: number }).port}/framed.html`;
  try {
    host = await launchHost();
    const page = await host.page();
    const reports = await page.evaluate<Array<{ origin: string; data: unknown }>>(`(async () => {
      const reports = [];
      window.addEventListener('message', (event) => reports.push({ origin: event.origin, data: event.data }));
      const probe = '<script>' + ${JSON.stringify(FRAME_PROBE)} + '<' + '/script>';
      const frames = [
        (frame) => { frame.src = ${JSON.stringify(frameUrl)}; },
        (frame) => { frame.src = 'data:text/html,' + encodeURIComponent(probe); },
        (frame) => { frame.sandbox = 'allow-scripts'; frame.srcdoc = probe; },
      ];
      for (const place of frames) {
        const frame = document.createElement('iframe');
        place(frame);
        document.body.appendChild(frame);
      }
      while (reports.length < frames.length) await new Promise((done) => setTimeout(done, 20));
      return reports;
    })()`);
    const refused = { bridge: 'undefined', transport: 'undefined', parentBridge: 'SecurityError' };
    expect(reports.map((report) => report.origin).sort()).toEqual([new URL(frameUrl).origin, 'null', 'null'].sort());
    for (const report of reports) expect(report.data, report.origin).toEqual(refused);
    expect(await page.invoke('greet', { name: 'still answered' })).toMatchObject({ ok: true });
    page.close();
  } finally {
    framed.close();
  }
});

// Reports to its parent every way a framed page could reach the host's IPC.
const FRAME_PROBE = `
  let parentBridge;
  try { parentBridge = typeof parent.__NUVIK_HOST__; } catch (error) { parentBridge = error.name; }
  parent.postMessage({
    bridge: typeof window.__NUVIK_HOST__,
    transport: typeof (window.qt && window.qt.webChannelTransport),
    parentBridge,
  }, '*');
`;
