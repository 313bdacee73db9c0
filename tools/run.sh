#!/usr/bin/env bash
# The run command: installs what is missing, builds, starts a private Firebird server on
# 127.0.0.1, creates the sample point-of-sale database, starts the printer simulator as COM1,
# writes a sample INI file and secrets file under run/, and starts fiskalna against them.
# Without a display it runs headless and writes its log lines to standard error.
# Ctrl+C (or "Zakoncz" in the tray menu) ends it and stops the server and the simulator: fiskalna
# lets its running job end first; a second Ctrl+C meanwhile ends that job at once (a receipt not
# yet ended is cancelled and its order queued again), and a third ends fiskalna at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FISKALNA_BUILD_DIR:-$root/build}
run=$root/run

bash "$root/tools/packages.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

# shellcheck source=db/test-server.sh
source "$root/tools/db/test-server.sh"
simulator_pid=
fiskalna_pid=
cleanup() {
  # fiskalna ends its running job first (up to 40 s on a silent printer); each further Ctrl+C
  # meanwhile is passed on as one more SIGTERM: the second ends the running job at once, after
  # which fiskalna ends within a few seconds, and the third ends fiskalna at once.
  trap '[ -z "$fiskalna_pid" ] || kill "$fiskalna_pid" 2>/dev/null || true' INT TERM
  for pid in $fiskalna_pid $simulator_pid; do
    kill "$pid" 2>/dev/null || continue
    while kill -0 "$pid" 2>/dev/null; do wait "$pid" 2>/dev/null || true; done
  done
  fiskalna_test_server_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fiskalna_test_server_start

mkdir -p "$run/com"
database="$FISKALNA_TEST_DB_DIR/pos.fdb"
server="127.0.0.1/$FISKALNA_TEST_DB_PORT"
bash "$root/tools/db/create-sample-db.sh" "$server:$database" "$FISKALNA_TEST_DB_PASSWORD"

cat >"$run/fiskalna.ini" <<INI
[terminal]
trm_id=1

[general]
serwerSQL=firebird
serwerPos=$server
databasePos=$database

[fiskalna]
timeout=0
ponowienie=0
logowanie=1
type=POSNET
ip_host=127.0.0.1
INI
(
  umask 077
  printf 'start_code=abcd123456\ndb_password=%s\n' "$FISKALNA_TEST_DB_PASSWORD" >"$run/secrets"
  # What tools/job.sh needs to add job rows to this run's database.
  printf 'database=%s:%s\npassword=%s\n' "$server" "$database" "$FISKALNA_TEST_DB_PASSWORD" \
    >"$run/database"
)

"$build/tools/simulator/printer-simulator" --dir "$run/com" --port 1 --record "$run/frames.txt" &
simulator_pid=$!

cat <<TEXT

fiskalna runs with run/fiskalna.ini; the printer simulator is COM1 and records every frame it
receives in run/frames.txt; the log is saved to run/fisk.log.
In another terminal, queue a daily closing or a periodic report for terminal 1:
    bash tools/job.sh Z
    bash tools/job.sh O 2026-03-01 2026-03-31
and watch run/frames.txt (the daily report is the body 2372, "#r").

TEXT
cd "$run"
FISKALNA_SECRETS="$run/secrets" FISKALNA_COM_DIR="$run/com" FISKALNA_DRIVE_C="$run" \
  "$build/program/fiskalna" abcd123456 fiskalna.ini &
fiskalna_pid=$!
# Waiting in the background lets Ctrl+C and kill reach the traps at once.
wait "$fiskalna_pid"
