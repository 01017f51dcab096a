#!/usr/bin/env bash
# Runs a command where the SQLCipher library cannot be loaded: every copy the loader knows is
# covered by an empty file inside a private mount namespace, which nothing outside the command
# sees. A namespace needs root; without one the run ends as skipped (77, as CTest is told).
#   bash tests/support/without-cipher-library.sh <command...>
set -euo pipefail

if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
  echo "without-cipher-library: a private mount namespace needs root; skipped" >&2
  exit 77
fi
empty=$(mktemp)
trap 'rm -f "$empty"' EXIT
status=0
unshare -m --propagation private bash -c '
  empty=$1
  shift
  for library in $(ldconfig -p | awk "/libsqlcipher\\.so/ { print \$NF }"); do
    mount --bind "$empty" "$(readlink -f "$library")"
  done
  "$@"' hide "$empty" "$@" || status=$?
exit "$status"
