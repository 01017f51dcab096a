#!/usr/bin/env bash
# Sets up, builds and runs every test, headless, then prints how long the build and the tests took
# (also kept in <build folder>/durations.txt).
#   bash scripts/test.sh              the build in build/
#   bash scripts/test.sh --sanitize   a build with AddressSanitizer and UndefinedBehaviorSanitizer in
#                                     build-sanitize/; any report of theirs fails the test
#   bash scripts/test.sh --sanitize-engine
#                                     the same for the libraries alone and the tests that need
#                                     nothing of the program (the engine's and the import readers',
#                                     the fuzz test among them) in build-sanitize-engine/: the
#                                     sanitizers' run that fits CI's time
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=()
case "${1:-}" in
--sanitize)
  dir=build-sanitize
  options=(-DDEVERIR_ASAN=ON)
  ;;
--sanitize-engine)
  dir=build-sanitize-engine
  options=(-DDEVERIR_ASAN=ON -DDEVERIR_ENGINE_TESTS_ONLY=ON)
  ;;
esac
if [ ${#options[@]} -gt 0 ]; then
  # Leaks inside system libraries that the program cannot free, and faults of system libraries
  # that the program cannot mend, are named in the suppression files.
  export ASAN_OPTIONS="detect_leaks=1:suppressions=$PWD/scripts/sanitizers/asan.supp"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

started=$SECONDS
bash scripts/build.sh --dir "$dir" "${options[@]}"
built=$SECONDS
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" || status=$?
tested=$SECONDS

summary="$dir: build $(minutes $((built - started))), tests $(minutes $((tested - built))) on $(nproc) cores"
echo "$summary" | tee "$dir/durations.txt"
exit "$status"
