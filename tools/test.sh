#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a private Firebird server on
# 127.0.0.1, runs every test (then again in a build with the address and undefined-behaviour
# sanitizers), stops the server and exits non-zero on any failure or when no test ran.
# The thread sanitizer runs the unit tests that use threads without Qt (Debian's Qt is not built
# for it, so every hand-over through Qt's event queue would look like a race).
# FISKALNA_SKIP_SANITIZERS=1 leaves the sanitizer runs out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FISKALNA_BUILD_DIR:-$root/build}
sanitize_build=${build}-sanitize
tsan_build=${build}-tsan
tsan_tests=(tests/server/server_tests tests/printer/printer_tests tests/printer/printer_simulator_tests
  tests/intake/intake_tests tests/platform/platform_stop_tests)

bash "$root/tools/packages.sh"

# Builds into a folder with the given CMake options.
build_in() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Runs every test of a build; fails when a test fails or none ran.
run_tests_in() {
  local dir=$1 status
  set +e
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)") 2>&1 | tee "$dir/ctest.log"
  status=${PIPESTATUS[0]}
  set -e
  if ! grep -qE "[0-9]+% tests passed, [0-9]+ tests failed out of [1-9]" "$dir/ctest.log"; then
    echo "no test ran in $dir" >&2
    return 1
  fi
  return "$status"
}

build_in "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
sanitizers=${FISKALNA_SKIP_SANITIZERS:-0}
if [ "$sanitizers" != 1 ]; then
  build_in "$sanitize_build" -DCMAKE_BUILD_TYPE=Debug -DFISKALNA_SANITIZE=ON
  cmake -S "$root" -B "$tsan_build" -DCMAKE_BUILD_TYPE=Debug -DFISKALNA_TSAN=ON >/dev/null
  cmake --build "$tsan_build" -j"$(nproc)" --target "${tsan_tests[@]##*/}"
fi

# shellcheck source=db/test-server.sh
source "$root/tools/db/test-server.sh"
trap fiskalna_test_server_stop EXIT
trap 'exit 130' INT TERM
fiskalna_test_server_start

status=0
run_tests_in "$build" || status=1
if [ "$sanitizers" != 1 ]; then
  echo "=== again with the address and undefined-behaviour sanitizers"
  # Libraries that keep allocations for the life of the process are not ours to free.
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 run_tests_in "$sanitize_build" || status=1
  echo "=== the threaded unit tests with the thread sanitizer"
  for test in "${tsan_tests[@]}"; do
    out="$tsan_build/$(basename "$test").log"
    TSAN_OPTIONS=halt_on_error=1 "$tsan_build/$test" --gtest_brief=1 2>&1 | tee "$out" ||
      status=1
    grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$out" || { echo "no test ran: $test" >&2; status=1; }
  done
fi
# One closing line for the main run: "tests: N passed, M failed".
sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\2 \1/p' "$build/ctest.log" |
  awk '{ printf "tests: %d passed, %d failed\n", $1 - $2, $2 }'
exit "$status"
