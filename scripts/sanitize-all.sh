#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UBSan and runs every test in it, with leak checking (the suppressions in
# cmake/lsan.supp name the libraries we do not build); then the tests that start threads under ThreadSanitizer (the
# tsan_*_tests.sh scripts). Run it before a stop. Stops at the first failing step; prints the time and the size.
# Usage: scripts/sanitize-all.sh [ctest args...]   CB_ASAN_BUILD_DIR (default build-asan), CB_SKIP_TSAN=1,
#        CB_SANITIZER_JOBS (builds and tests at once; default: the cores this process may use)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${CB_ASAN_BUILD_DIR:-$root/build-asan}
start=$(date +%s)
export CB_SANITIZER_JOBS=${CB_SANITIZER_JOBS:-$(nproc)}

# The generators the build runs are instrumented too, and leak-checked with the tests' suppressions.
CB_JOBS=$CB_SANITIZER_JOBS "$here/setup.sh" "$build" -DCB_SANITIZE=ON
export QT_QPA_PLATFORM=offscreen
# Every test: the tests' own environment carries the leak suppressions, stops UBSan at its first report and
# preloads the library that keeps every library loaded to the end (tests/support/keeploaded).
(cd "$build" && ctest --output-on-failure --no-label-summary -j "$CB_SANITIZER_JOBS" "$@")

if [[ "${CB_SKIP_TSAN:-0}" != 1 ]]; then
  for script in "$here"/tsan_*_tests.sh; do
    echo "== $(basename "$script")"
    "$script"
  done
fi
echo "Sanitizers: every test passed in $(( ($(date +%s) - start) / 60 )) min; build folder $(du -sh "$build" | cut -f1)"
