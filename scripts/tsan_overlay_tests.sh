#!/usr/bin/env bash
# Runs the overlay tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_overlay_tests.sh [build-dir]   (default: build-tsan next to the sources)
# The engine's render thread draws a clip's overlay through the render hook while the test thread
# edits the clip's keyframes, motions and records: this must give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# Generators that run during the build (the installation folder's data) are not what is checked here.
TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j4 --target tst_overlays
export QT_QPA_PLATFORM=offscreen
# The FFmpeg libraries are not instrumented: only reports in our code count.
supp=$(mktemp)
trap 'rm -f "$supp"' EXIT
cat "$here/tsan.supp" "$here/tsan_export.supp" >"$supp"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$supp"
"$build/tests/engine/tst_overlays"
echo "ThreadSanitizer: overlay tests clean"
