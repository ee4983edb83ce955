#!/usr/bin/env bash
# Checks which steps scripts/build.sh runs, in a scratch tree with logging stand-ins for
# npx, cmake and ninja: a second run with nothing changed builds nothing, a changed input
# rebuilds only its step, and a build folder made for another checkout is configured afresh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/scripts" "$tree/bin" "$tree/web/src" "$tree/web/styles" "$tree/devserver/src" "$tree/host"
cp "$here/../build.sh" "$tree/scripts/build.sh"
cd "$tree"
touch package-lock.json web/index.html web/vite.config.ts web/tsconfig.json web/package.json web/.env.devserver \
  web/src/main.tsx web/styles/base.css devserver/src/main.ts devserver/tsconfig.json devserver/package.json

# Each stand-in logs its call and makes the output the real tool would.
cat >bin/npx <<'TOOL'
#!/usr/bin/env bash
echo "npx $* ($(basename "$PWD"))" >>"$CALLS"
case "$(basename "$PWD") $1" in
  "web vite") mkdir -p dist && touch dist/index.html ;;
  "devserver tsc") mkdir -p dist && touch dist/main.js ;;
esac
TOOL
cat >bin/cmake <<'TOOL'
#!/usr/bin/env bash
echo "cmake" >>"$CALLS"
mkdir -p build/host && touch build/host/build.ninja
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$(pwd -P)/host" >build/host/CMakeCache.txt
TOOL
cat >bin/ninja <<'TOOL'
#!/usr/bin/env bash
echo "ninja" >>"$CALLS"
TOOL
chmod +x bin/*
export PATH="$tree/bin:$PATH" CALLS="$tree/calls"

failures=0
expect_steps() {
  local name=$1 expected=$2
  : >"$CALLS"
  scripts/build.sh >/dev/null
  local got
  got=$(awk '{print $1}' "$CALLS" | sort | uniq -c | awk '{print $2 "×" $1}' | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL $name: ran [$got], expected [$expected]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect_steps "first run builds everything" "cmake×1 ninja×1 npx×3"
expect_steps "second run only asks ninja" "ninja×1"
touch -d '+1 second' web/src/main.tsx
expect_steps "a changed page file rebuilds the page" "ninja×1 npx×2"
mkdir -p web/tooling && echo "export {}" >web/tooling/check.ts
expect_steps "a changed build check rebuilds the page" "ninja×1 npx×2"
echo "export {}" >devserver/src/added.ts
expect_steps "a new devserver file rebuilds the devserver" "ninja×1 npx×1"
VITE_STUN_HOST=stun.example expect_steps "a changed page setting rebuilds the page" "ninja×1 npx×2"
rm web/dist/index.html
expect_steps "a missing page output rebuilds the page" "ninja×1 npx×2"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere/host" >build/host/CMakeCache.txt
expect_steps "a build folder of another checkout is configured afresh" "cmake×1 ninja×1"
NUVIK_PAGE_PROFILE=production expect_steps "another profile rebuilds the page and configures the host" "cmake×1 ninja×1 npx×2"

exit $((failures > 0))
