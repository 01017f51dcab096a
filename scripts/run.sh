#!/usr/bin/env bash
# Sets up, builds and starts Deverir Dravent on the bundled sample workspace; arguments, when
# given, replace the sample (another workspace file, for example).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "$#" -eq 0 ]; then
  set -- "$PWD/build/samples/Sales.qbi"
fi
exec build/bin/deverir-dravent "$@"
