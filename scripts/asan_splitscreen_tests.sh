#!/usr/bin/env bash
# Runs the split-screen tests once under AddressSanitizer and UBSan, in a build directory of its own.
# Usage: scripts/asan_splitscreen_tests.sh [build-dir]   (default: build-asan next to the sources)
# Building, updating, reverting, loading and deleting compositions, their records and the preview player must
# give no report, and every engine handle must be given back (the tests check the engine's live handles).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-asan}
# Leaks of the uninstrumented system libraries (fontconfig, Qt's platform plugin) are not what is checked here;
# the build's own generators run instrumented too, so this holds for them as well.
export ASAN_OPTIONS="detect_leaks=0 halt_on_error=1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tst_splitscreen_cells tst_splitscreen_composition tst_splitscreen_preview \
  tst_split_screen
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
"$build/tests/splitscreen/tst_splitscreen_cells"
"$build/tests/splitscreen/tst_splitscreen_composition"
"$build/tests/splitscreen/tst_splitscreen_preview"
"$build/tests/library/kinds/tst_split_screen"
echo "AddressSanitizer: split-screen tests clean"
