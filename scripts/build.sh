#!/usr/bin/env bash
# Configures and builds the program, its libraries and its tests into build/, or into the folder
# given with --dir, configured with the CMake options that follow it.
#   bash scripts/build.sh
#   bash scripts/build.sh --dir build-sanitize -DDEVERIR_ASAN=ON
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
if [ "${1:-}" = --dir ]; then
  dir=$2
  shift 2
fi
bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" --parallel "$(nproc)"
