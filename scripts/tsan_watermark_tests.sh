#!/usr/bin/env bash
# Runs the watermark blend tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_watermark_tests.sh [build-dir]   (default: build-tsan next to the sources)
# The blend pool's workers started, rebound, refused and joined, and the painter blending single and tiled
# images on them, must give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j3 --target tst_parallelblend tst_watermarkpainter
export QT_QPA_PLATFORM=offscreen
# Qt is not built with the sanitizer: only reports in our code count (see tsan.supp).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$here/tsan.supp"
"$build/tests/recorder/watermark/tst_parallelblend"
"$build/tests/recorder/watermark/tst_watermarkpainter"
echo "ThreadSanitizer: watermark blend tests clean"
