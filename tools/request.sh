#!/usr/bin/env bash
# Sends one request line to the print server's TCP intake, as a point-of-sale terminal does, and
# prints the answer:
#   bash tools/request.sh init
#   bash tools/request.sh POSNET#1002#1        (printer model, order id, COM port)
# HOST and PORT default to 127.0.0.1 and 31411.
set -euo pipefail
line=${1:?"a request line, e.g. init or POSNET#1002#1"}
host=${HOST:-127.0.0.1}
port=${PORT:-31411}
exec 3<>"/dev/tcp/$host/$port"
printf '%s\r\n' "$line" >&3
# The server answers at once and closes the connection when the receipt has ended.
timeout 60 cat <&3 | tr -d '\r'
