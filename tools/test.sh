#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a private Firebird server on
# 127.0.0.1, runs every test, stops the server and exits non-zero on any failure or when no test
# ran.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FISKALNA_BUILD_DIR:-$root/build}

bash "$root/tools/packages.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ -f "$root/tools/db/test-server.sh" ]; then
  # shellcheck source=/dev/null
  source "$root/tools/db/test-server.sh"
  fiskalna_test_server_start
  trap fiskalna_test_server_stop EXIT
fi

cd "$build"
set +e
ctest --output-on-failure -j"$(nproc)" 2>&1 | tee "$build/ctest.log"
status=${PIPESTATUS[0]}
set -e
if grep -q "No tests were found" "$build/ctest.log" || ! grep -qE "tests passed|tests failed" "$build/ctest.log"; then
  echo "no test ran" >&2
  exit 1
fi
exit "$status"
