#!/usr/bin/env bash
# Installs, builds and runs every suite: the scripts' own checks, ctest (host), Vitest (page, devserver) and
# Playwright (page in headless Chromium, and the real host under Xvfb). Runs all suites even
# when one fails, prints each runner's summary, and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/deps.sh || exit 1
scripts/build.sh || { echo "test: build failed"; exit 1; }

declare -a names results
run_suite() {
  local name=$1
  shift
  echo
  echo "=== $name ==="
  "$@"
  local rc=$?
  names+=("$name")
  results+=("$rc")
}

run_suite "scripts" scripts/tests/build.test.sh
run_suite "host (ctest)" scripts/desktop-session.sh ctest --test-dir build/host --output-on-failure -j "$(nproc)"
run_suite "page (vitest)" bash -c "cd '$root/web' && npx vitest run"
run_suite "devserver (vitest)" bash -c "cd '$root/devserver' && npx vitest run"
run_suite "browser (playwright)" scripts/desktop-session.sh bash -c "cd '$root/web' && npx playwright test -c e2e/playwright.config.ts"

echo
echo "=== summary ==="
failed=0
for i in "${!names[@]}"; do
  if [[ ${results[$i]} -eq 0 ]]; then
    echo "passed: ${names[$i]}"
  else
    echo "FAILED: ${names[$i]} (exit ${results[$i]})"
    failed=1
  fi
done
exit $failed
