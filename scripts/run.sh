#!/usr/bin/env bash
# Sets up, builds and starts Deverir Dravent on the bundled sample workspace.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/deverir-dravent "$@"
