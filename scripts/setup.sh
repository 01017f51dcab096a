#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Deverir Dravent need.
# Skips apt when every package is already there, so the README's commands stay quick.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
  papirus-icon-theme
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc
  libqscintilla2-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev nettle-dev qtkeychain-qt6-dev
  qt6-httpserver-dev qt6-websockets-dev openssl
  libssh-dev
  libbson-dev
  libhiredis-dev
  libquazip1-qt6-dev libfreexl-dev libshp-dev pxlib-dev mdbtools-dev python3-xlwt
  libcurl4 libsqlite3-0 sqlite3 libmongoc-1.0-0 libduktape207 libodbc2 unixodbc
  libsqlcipher0
  fonts-dejavu-core fontconfig
  xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
