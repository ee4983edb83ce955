#!/usr/bin/env bash
# Builds everything and starts the client against devserver/ with demo data. With a display
# it launches the desktop host; without one it serves the built page on 127.0.0.1 and prints
# the address to open in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

# A second run while the first is open finds the ports taken: when what answers there is a
# devserver (the account server's session check answers null, the messaging server asks for
# sign-in), this run uses it; anything else listening there is reported, not fought over.
devserver_answers() {
  node -e '
    const answer = (url) => fetch(url, { signal: AbortSignal.timeout(2000) }).then(async (r) => [r.status, await r.text()]);
    Promise.all([answer("http://127.0.0.1:3010/api/auth/get-session"), answer("http://127.0.0.1:3020/api/conversations")])
      .then(([[accountStatus, account], [messagingStatus, messaging]]) =>
        process.exit(accountStatus === 200 && account === "null" && messagingStatus === 401 && messaging.includes("UNAUTHORIZED") ? 0 : 1))
      .catch(() => process.exit(1));'
}
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if port_taken 3010 || port_taken 3020; then
  if devserver_answers; then
    echo "devserver: another run's devserver is already on 127.0.0.1:3010 and 3020; using it and its data (it stops when that run ends)"
  else
    echo "devserver: 127.0.0.1:3010 or 3020 is taken by another program; stop it and run again" >&2
    exit 1
  fi
else
  node devserver/dist/main.js --seed demo &
  pids+=($!)
  sleep 0.5
fi

if [[ -n ${DISPLAY:-} && -x build/host/nuvik ]]; then
  # Chromium's sandbox cannot start as root; an ordinary user keeps it.
  if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  build/host/nuvik
else
  port=${NUVIK_PAGE_PORT:-4173}
  echo "Nuvik page: http://127.0.0.1:$port/  (demo users are listed in README.md)"
  (cd web && npx vite preview --host 127.0.0.1 --port "$port" --strictPort)
fi
