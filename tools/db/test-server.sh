#!/usr/bin/env bash
# A private Firebird server on 127.0.0.1 for tests: its own config folder, lock folder, security
# database, port and SYSDBA password, run as user firebird and stopped by its PID.
#
# Two ways to use it:
#  - sourced (tools/test.sh): fiskalna_test_server_start, later fiskalna_test_server_stop. Start
#    exports FISKALNA_TEST_DB_HOST, _PORT, _PASSWORD, _DIR, _STATE and FISKALNA_TEST_SERVER_SCRIPT.
#  - run: "bash test-server.sh stop" and "bash test-server.sh start" stop and start again the
#    server whose state folder FISKALNA_TEST_DB_STATE names, on the same port and password.
# Everything lives under /tmp, which user firebird can reach. Must run as root (setpriv).

fiskalna_test_server_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
fiskalna_fb_libdir=/usr/lib/x86_64-linux-gnu/firebird/3.0
if [ ! -d "$fiskalna_fb_libdir" ]; then
  fiskalna_fb_libdir=$(dirname "$(dirname "$(find /usr/lib -path '*firebird/3.0/intl/libfbintl.so' -print -quit)")")
fi

# Runs a command as user firebird with the private server's config and lock folders.
fiskalna_as_firebird() {
  local state=$1
  shift
  env FIREBIRD="$state/root" FIREBIRD_LOCK="$state/lock" \
    setpriv --reuid=firebird --regid=firebird --init-groups "$@"
}

# A TCP port that nothing listens on (from /proc/net/tcp and tcp6); never 3050.
fiskalna_free_port() {
  local used=" " local_address state port
  while read -r _ local_address _ state _; do
    [ "$state" = 0A ] && used+="$((16#${local_address##*:})) "
  done < <(cat /proc/net/tcp /proc/net/tcp6 2>/dev/null)
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 30000))
    if [[ $used != *" $port "* ]]; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Builds the server's folders, configuration and security database in a new state folder.
fiskalna_test_server_prepare() {
  local state=$1 port=$2 password=$3
  mkdir -p "$state/root/intl" "$state/lock" "$state/db" "$state/system"
  cat >"$state/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $state/system/security3.fdb
AuthServer = Srp
UserManager = Srp
DatabaseAccess = Full
CONF
  : >"$state/root/databases.conf"
  cp "$fiskalna_fb_libdir/plugins.conf" "$fiskalna_fb_libdir/firebird.msg" "$state/root/"
  # The character sets module must be a real file in $FIREBIRD/intl, or WIN1250 is unknown.
  cp -L "$fiskalna_fb_libdir/intl/libfbintl.so" "$fiskalna_fb_libdir/intl/fbintl.conf" \
    "$state/root/intl/"
  chown -R firebird:firebird "$state"
  chmod 755 "$state" "$state/root" "$state/root/intl"
  chmod 700 "$state/system" "$state/lock"
  chmod 1777 "$state/db"

  local sec=$state/system/security3.fdb
  fiskalna_as_firebird "$state" isql-fb -q -user SYSDBA >/dev/null <<SQL
create database '$sec';
SQL
  fiskalna_as_firebird "$state" isql-fb -q -user SYSDBA -i /usr/share/firebird/3.0/security.sql \
    "$sec" >/dev/null
  fiskalna_as_firebird "$state" isql-fb -q -user SYSDBA "$sec" >/dev/null <<SQL
create or alter user SYSDBA password '$password' using plugin Srp;
commit;
SQL
}

# Starts the server of an existing state folder and waits until it answers.
fiskalna_test_server_launch() {
  local state=$1 port password
  port=$(cat "$state/port")
  password=$(cat "$state/password")
  # Started directly (not through a shell function) so that $! is the server's own PID.
  env FIREBIRD="$state/root" FIREBIRD_LOCK="$state/lock" \
    setpriv --reuid=firebird --regid=firebird --init-groups \
    /usr/sbin/firebird >>"$state/server.log" 2>&1 </dev/null &
  echo $! >"$state/pid"
  for _ in $(seq 1 200); do
    if ISC_USER=SYSDBA ISC_PASSWORD=$password \
      fbsvcmgr "127.0.0.1/$port:service_mgr" info_server_version >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
      echo "test-server: firebird ended at start (see $state/server.log)" >&2
      return 1
    fi
    sleep 0.05
  done
  echo "test-server: firebird does not answer on port $port" >&2
  fiskalna_test_server_halt "$state"
  return 1
}

# Stops the server of a state folder by its PID and waits until it has ended.
fiskalna_test_server_halt() {
  local state=$1 pid
  [ -f "$state/pid" ] || return 0
  pid=$(cat "$state/pid")
  rm -f "$state/pid"
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}

# Creates the template databases that tests copy: with the sample data, and schema only.
fiskalna_test_server_templates() {
  local state=$1 dir
  dir=$(dirname "$fiskalna_test_server_script")
  local server
  server=127.0.0.1/$(cat "$state/port")
  bash "$dir/create-sample-db.sh" "$server:$state/db/template-sample.fdb" "$(cat "$state/password")" &&
    bash "$dir/create-sample-db.sh" "$server:$state/db/template-schema.fdb" \
      "$(cat "$state/password")" --schema-only
}

fiskalna_test_server_start() {
  if [ "$(id -u)" != 0 ]; then
    echo "test-server: must run as root (the server runs as user firebird)" >&2
    return 1
  fi
  local state port password
  state=$(mktemp -d /tmp/fiskalna-fb.XXXXXX)
  # Known at once, so that a stop (a trap, a cancelled run) finds a half-started server too.
  export FISKALNA_TEST_DB_STATE=$state
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  for _ in 1 2 3; do
    port=$(fiskalna_free_port) || break
    echo "$port" >"$state/port"
    (umask 077 && echo "$password" >"$state/password")
    if [ ! -d "$state/root" ]; then
      fiskalna_test_server_prepare "$state" "$port" "$password" || break
    else
      sed -i "s/^RemoteServicePort = .*/RemoteServicePort = $port/" "$state/root/firebird.conf"
    fi
    if fiskalna_test_server_launch "$state"; then
      break
    fi
    port=
  done
  if [ -z "$port" ] || ! fiskalna_test_server_templates "$state"; then
    fiskalna_test_server_stop
    return 1
  fi
  export FISKALNA_TEST_DB_HOST=127.0.0.1
  export FISKALNA_TEST_DB_PORT=$port
  export FISKALNA_TEST_DB_PASSWORD=$password
  export FISKALNA_TEST_DB_DIR=$state/db
  export FISKALNA_TEST_SERVER_SCRIPT=$fiskalna_test_server_script
  echo "test-server: Firebird on 127.0.0.1:$port (state $state)"
}

# Stops the server and removes its state folder.
fiskalna_test_server_stop() {
  local state=${FISKALNA_TEST_DB_STATE:-}
  [ -n "$state" ] && [ -d "$state" ] || return 0
  fiskalna_test_server_halt "$state"
  rm -rf "$state"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  state=${FISKALNA_TEST_DB_STATE:?FISKALNA_TEST_DB_STATE names no test server; run tools/test.sh}
  case "${1:-}" in
    stop) fiskalna_test_server_halt "$state" ;;
    start)
      if [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null; then exit 0; fi
      fiskalna_test_server_launch "$state"
      ;;
    *)
      echo "usage: FISKALNA_TEST_DB_STATE=... $0 stop|start" >&2
      exit 2
      ;;
  esac
fi
