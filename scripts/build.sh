#!/usr/bin/env bash
# Builds everything: the page (development profile, pointing at devserver/), the devserver,
# and the host, which embeds the built page.
set -euo pipefail
cd "$(dirname "$0")/.."

PROFILE=${NUVIK_PAGE_PROFILE:-devserver}
JOBS=${NUVIK_JOBS:-$(nproc)}

echo "build: page ($PROFILE profile)"
(cd web && npx tsc -p tsconfig.json --noEmit && npx vite build --mode "$PROFILE" --logLevel warn)

echo "build: devserver"
(cd devserver && npx tsc -p tsconfig.json)

# The development profile's host also reaches the development servers over plain http.
LOCAL_HTTP=OFF
if [[ $PROFILE == devserver ]]; then LOCAL_HTTP=ON; fi

echo "build: host"
cmake -S host -B build/host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVIK_WERROR=ON -DNUVIK_LOCAL_HTTP=$LOCAL_HTTP >/dev/null
ninja -C build/host -j "$JOBS" --quiet
