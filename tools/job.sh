#!/usr/bin/env bash
# Adds a job row for terminal 1 to the database of a running tools/run.sh:
#   bash tools/job.sh Z                        a daily closing
#   bash tools/job.sh O FROM TO                a periodic report, dates as YYYY-MM-DD
#   bash tools/job.sh T ORDER_ID               a fiscal receipt of an order (1001 or 1002)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
settings=$root/run/database
[ -f "$settings" ] || { echo "start tools/run.sh first" >&2; exit 1; }
database=$(sed -n 's/^database=//p' "$settings")
password=$(sed -n 's/^password=//p' "$settings")
# The run's server ("HOST/PORT:FILE") ends with the run; without it the client only says that it
# cannot connect.
server=${database%%:*}
(exec 3<>"/dev/tcp/${server%/*}/${server##*/}") 2>/dev/null ||
  { echo "start tools/run.sh first" >&2; exit 1; }
date='^[0-9]{4}-[0-9]{2}-[0-9]{2}$'
number='^[0-9]+$'
kind=${1:-}
case "$kind" in
  Z) values="-100, 1, 'Z', 'POSNET', 1, null, null" ;;
  O) [[ ${2:-} =~ $date && ${3:-} =~ $date ]] || { echo "dates as YYYY-MM-DD" >&2; exit 2; }
     values="-100, 1, 'O', 'POSNET', 1, '$2', '$3'" ;;
  T) [[ ${2:-} =~ $number ]] || { echo "an order id" >&2; exit 2; }
     values="$2, 1, 'T', 'POSNET', 1, null, null" ;;
  *) sed -n '2,5s/^# //p' "$0" >&2; exit 2 ;;
esac
ISC_USER=SYSDBA ISC_PASSWORD=$password isql-fb -q "$database" <<SQL
insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, data_od, data_do)
  values ($values);
commit;
SQL
echo "queued: $kind"
