#!/usr/bin/env bash
# Creates the sample point-of-sale database: SQL dialect 1, default character set WIN1250, the
# tables the print server reads and writes and, unless --schema-only, a little sample data.
#   create-sample-db.sh DATABASE_NAME PASSWORD [--schema-only]
# DATABASE_NAME is a Firebird database name: "host/port:/path/pos.fdb", "host:/path/pos.fdb", or a
# plain path for the embedded engine. The user is SYSDBA; the password goes to isql through its
# environment, never on a command line.
set -euo pipefail
if [ $# -lt 2 ] || { [ $# -eq 3 ] && [ "$3" != --schema-only ]; } || [ $# -gt 3 ]; then
  echo "usage: $0 DATABASE_NAME PASSWORD [--schema-only]" >&2
  exit 2
fi
name=$1
here=$(cd "$(dirname "$0")" && pwd)
export ISC_USER=SYSDBA ISC_PASSWORD=$2

# isql drops bytes above 127 from a script read on standard input, so it reads a file.
script=$(mktemp /tmp/fiskalna-sample.XXXXXX.sql)
trap 'rm -f "$script"' EXIT
{
  echo "set sql dialect 1;"
  echo "create database '$name' page_size 8192 default character set WIN1250;"
  cat "$here/sample-schema.sql"
  if [ "${3:-}" != --schema-only ]; then
    cat "$here/sample-data.sql"
  fi
  echo "commit;"
} | iconv -f UTF-8 -t WINDOWS-1250 >"$script"
isql-fb -q -b -ch WIN1250 -sql_dialect 1 -i "$script"
