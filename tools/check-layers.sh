#!/usr/bin/env bash
# Fails when an include runs against the layers: platform <- printer <- server <- intake <- program,
# with server/ui above server, and Qt only in platform/desktop, server/ui and program.
# Usage: bash tools/check-layers.sh [ROOT]   (run by the test command through CTest)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The project folders each layer may include from.
allowed_for() {
  case $1 in
    platform/desktop/*) echo "platform/" ;;
    platform/*) echo "platform/" ;;
    printer/*) echo "platform/ printer/" ;;
    server/ui/*) echo "platform/ printer/ server/" ;;
    server/*) echo "platform/ printer/ server/" ;;
    intake/*) echo "platform/ printer/ server/ intake/" ;;
    tools/*) echo "platform/ printer/ tools/" ;;
    *) echo "" ;;
  esac
}
qt_allowed() {
  case $1 in
    platform/desktop/* | server/ui/* | program/*) return 0 ;;
    *) return 1 ;;
  esac
}

status=0
while IFS= read -r file; do
  allowed=$(allowed_for "$file")
  while IFS= read -r line; do
    [[ $line =~ ^#include\ \"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    ok=0
    for prefix in $allowed; do [[ $target == "$prefix"* ]] && ok=1; done
    # server/ (without ui) must not reach up into its own windows.
    if [[ $file == server/* && $file != server/ui/* && $target == server/ui/* ]]; then ok=0; fi
    if ((!ok)); then
      echo "$file: includes $target against the layers" >&2
      status=1
    fi
  done < <(grep -E '^#include "' "$file" || true)
  if ! qt_allowed "$file" && grep -qE '^#include <Q' "$file"; then
    echo "$file: includes Qt outside platform/desktop, server/ui and program" >&2
    status=1
  fi
done < <(find platform printer server intake tools -name '*.h' -o -name '*.cpp' -o -name '*.in' | sort)
if ((status == 0)); then echo "layers: every include runs with them"; fi
exit "$status"
