// Command-line entry: starts both servers, prints their addresses as one JSON line on
// stdout (the only thing ever written there, so a parent process can read it), and stops
// on SIGTERM or SIGINT. Diagnostics go to stderr.
import { USAGE, parseCliArgs } from './cli-args.js';
import { startDevServer, type DevServerOptions } from './index.js';

async function main(): Promise<void> {
  let options: DevServerOptions;
  try {
    options = parseCliArgs(process.argv.slice(2));
  } catch (error) {
    console.error(`${(error as Error).message}\n${USAGE}`);
    process.exitCode = 2;
    return;
  }
  const server = await startDevServer(options);
  process.stdout.write(`${JSON.stringify({ accountUrl: server.accountUrl, messagingUrl: server.messagingUrl })}\n`);

  let stopping = false;
  const shutdown = (): void => {
    if (stopping) return;
    stopping = true;
    server.close().then(
      () => process.exit(0),
      (error: unknown) => {
        console.error(`devserver: ${String(error)}`);
        process.exit(1);
      },
    );
  };
  process.on('SIGTERM', shutdown);
  process.on('SIGINT', shutdown);
}

main().catch((error: unknown) => {
  console.error(`devserver: ${(error as Error).message ?? String(error)}`);
  process.exit(1);
});
