#!/usr/bin/env bash
# Runs the thumbnail loader and the preview tests once under AddressSanitizer and UBSan, in a build directory of its
# own: nodes withdrawn and deleted while the loader's worker loads them, and items deleted while their animation or
# sound plays, must give no report.
# Usage: scripts/asan_library_views_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-asan}
# Leaks of the uninstrumented system libraries are not what is checked here.
export ASAN_OPTIONS="detect_leaks=0 halt_on_error=1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_SANITIZE=ON >/dev/null
cmake --build "$build" -j3 --target tst_thumbnail_loader tst_animated_preview tst_audio_preview
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
"$build/tests/library/views/tst_thumbnail_loader"
"$build/tests/library/views/tst_animated_preview"
"$build/tests/library/views/tst_audio_preview"
echo "AddressSanitizer: library view loader and preview tests clean"
