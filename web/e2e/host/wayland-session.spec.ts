import { existsSync, readFileSync } from 'node:fs';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect, test } from '@playwright/test';
import { BusConnection } from './atspiBus';
import { processesOf, startWaylandSession } from './waylandSession';

// scripts/wayland-session.sh, the Wayland desktop a check starts for itself: nothing of a session
// outlives its command, not the services its bus started nor the document portal's mount, and
// the script ends with the command's exit code.

const run = promisify(execFile);
const mounted = (folder: string) => readFileSync('/proc/mounts', 'utf8').includes(` ${folder} `);

test('a Wayland session ends everything it started, the document portal mount and its runtime folder with its command, keeping its exit code', async () => {
  const session = await startWaylandSession();
  const { runtimeDir } = session;
  // What a session's clients start on demand: XWayland at the first X client, the document
  // portal (with its mount) at the first call on its bus name.
  await run('xdpyinfo', ['-display', session.env.DISPLAY]);
  const bus = await BusConnection.open(session.env.DBUS_SESSION_BUS_ADDRESS);
  await bus.call('org.freedesktop.portal.Documents', '/org/freedesktop/portal/documents', 'org.freedesktop.portal.Documents', 'GetMountPoint');
  bus.close();
  expect(mounted(`${runtimeDir}/doc`)).toBe(true);
  expect(processesOf(runtimeDir)).toEqual(
    expect.arrayContaining(['Xwayland', 'dbus-daemon', 'gnome-keyring-d', 'pipewire', 'sway', 'swaybar', 'wireplumber', 'wl_vpointer', 'xdg-desktop-por', 'xdg-document-po']),
  );

  expect(await session.end(3)).toBe(3);
  expect(processesOf(runtimeDir)).toEqual([]);
  expect(mounted(`${runtimeDir}/doc`)).toBe(false);
  expect(existsSync(runtimeDir)).toBe(false);
});
