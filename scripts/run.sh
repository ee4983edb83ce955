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

node devserver/dist/main.js --seed demo &
pids+=($!)
sleep 0.5

if [[ -n ${DISPLAY:-} && -x build/host/nuvik ]]; then
  # Chromium's sandbox cannot start as root; an ordinary user keeps it.
  if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  build/host/nuvik
else
  port=${NUVIK_PAGE_PORT:-4173}
  echo "Nuvik page: http://127.0.0.1:$port/  (demo users are listed in README.md)"
  (cd web && npx vite preview --host 127.0.0.1 --port "$port" --strictPort)
fi
