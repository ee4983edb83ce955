#!/usr/bin/env bash
# Builds everything: the page (development profile, pointing at devserver/), the devserver,
# and the host, which embeds the built page. A step whose inputs are those of its last
# successful run is skipped, so a second run with nothing changed starts at once.
set -euo pipefail
cd "$(dirname "$0")/.."

PROFILE=${NUVIK_PAGE_PROFILE:-devserver}
JOBS=${NUVIK_JOBS:-$(nproc)}
STAMPS=build/stamps

# The inputs of a step: the given text, and every file below the given paths by name, size and
# modification time.
inputs_of() {
  local extra=$1
  shift
  {
    echo "$extra"
    find "$@" -type f -printf '%p %s %T@\n' 2>/dev/null | LC_ALL=C sort || true
  } | sha256sum | cut -d' ' -f1
}
up_to_date() { [[ -f $STAMPS/$1 && -e $2 && $(cat "$STAMPS/$1") == "$3" ]]; }
mark_built() { mkdir -p "$STAMPS" && echo "$2" >"$STAMPS/$1"; }

page_inputs=$(inputs_of "$PROFILE $(env | grep '^VITE_' | LC_ALL=C sort | tr '\n' ' ')" \
  web/src web/styles web/tooling web/index.html web/vite.config.ts web/tsconfig.json web/package.json web/.env.* package-lock.json)
if up_to_date page web/dist/index.html "$page_inputs"; then
  echo "build: page ($PROFILE profile) is up to date"
else
  echo "build: page ($PROFILE profile)"
  (cd web && npx tsc -p tsconfig.json --noEmit && npx vite build --mode "$PROFILE" --logLevel warn)
  mark_built page "$page_inputs"
fi

devserver_inputs=$(inputs_of "" devserver/src devserver/tsconfig.json devserver/package.json package-lock.json)
if up_to_date devserver devserver/dist/main.js "$devserver_inputs"; then
  echo "build: devserver is up to date"
else
  echo "build: devserver"
  (cd devserver && npx tsc -p tsconfig.json)
  mark_built devserver "$devserver_inputs"
fi

# The development profile's host also reaches the development servers over plain http.
LOCAL_HTTP=OFF
if [[ $PROFILE == devserver ]]; then LOCAL_HTTP=ON; fi

# A build folder configured from another checkout (a copied or moved tree) is configured
# afresh: CMake refuses a cache made for another source directory.
cache=build/host/CMakeCache.txt
if [[ -f $cache ]] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$(pwd -P)/host" "$cache"; then
  echo "build: host build folder belongs to another checkout; configuring afresh"
  rm -rf build/host
  rm -f "$STAMPS/host-configure"
fi

echo "build: host"
# Ninja reruns CMake itself when a CMakeLists.txt changes; configure only for new settings.
host_settings="RelWithDebInfo WERROR=ON LOCAL_HTTP=$LOCAL_HTTP"
if ! up_to_date host-configure build/host/build.ninja "$host_settings"; then
  cmake -S host -B build/host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVIK_WERROR=ON \
    -DNUVIK_LOCAL_HTTP=$LOCAL_HTTP >/dev/null
  mark_built host-configure "$host_settings"
fi
ninja -C build/host -j "$JOBS" --quiet
