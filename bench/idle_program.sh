#!/usr/bin/env bash
# CPU time and resident memory of the idle program: fiskalna runs headless for 60 s (by default)
# against an empty queue on a private Firebird server; prints the CPU share of one core and the
# resident set size at the end.
#   bash bench/idle_program.sh [SECONDS]     (after a build in build/, or FISKALNA_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FISKALNA_BUILD_DIR:-$root/build}
seconds=${1:-60}
work=$(mktemp -d)
# shellcheck source=../tools/db/test-server.sh
source "$root/tools/db/test-server.sh"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  fiskalna_test_server_stop
  rm -rf "$work"
}
trap cleanup EXIT
fiskalna_test_server_start

server="127.0.0.1/$FISKALNA_TEST_DB_PORT"
bash "$root/tools/db/create-sample-db.sh" "$server:$FISKALNA_TEST_DB_DIR/idle.fdb" \
  "$FISKALNA_TEST_DB_PASSWORD" --schema-only
printf '[terminal]\ntrm_id=1\n[general]\nserwerSQL=firebird\nserwerPos=%s\ndatabasePos=%s\n' \
  "$server" "$FISKALNA_TEST_DB_DIR/idle.fdb" >"$work/fiskalna.ini"
(umask 077 && printf 'start_code=abcd123456\ndb_password=%s\n' "$FISKALNA_TEST_DB_PASSWORD" \
  >"$work/secrets")

cd "$work"
QT_QPA_PLATFORM=offscreen FISKALNA_SECRETS="$work/secrets" FISKALNA_DRIVE_C="$work" \
  "$build/program/fiskalna" abcd123456 fiskalna.ini 2>"$work/stderr.txt" &
pid=$!
sleep 3  # start-up and the first tick
ticks=$(getconf CLK_TCK)
cpu_start=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep "$seconds"
cpu_end=$(awk '{print $14 + $15}' "/proc/$pid/stat")
rss=$(awk '/VmRSS/ {print $2 " " $3}' "/proc/$pid/status")
awk -v c=$((cpu_end - cpu_start)) -v t="$ticks" -v s="$seconds" -v rss="$rss" 'BEGIN {
  printf "idle fiskalna over %d s: CPU %.2f s = %.3f %% of one core; resident memory %s\n",
    s, c / t, 100 * c / t / s, rss }'
