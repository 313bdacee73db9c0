#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when one is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev fonts-liberation2 fonts-liberation
  firebird3.0-server firebird3.0-utils firebird-dev locales
  xvfb icewm openbox fluxbox xfwm4 dbus-daemon xdotool wmctrl libxcb1-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
