#!/usr/bin/env bash
# Runs the thumbnail loader tests once under ThreadSanitizer, in a build directory of its own: the view asking for
# rows, writing their "index_row" and withdrawing and deleting nodes on the GUI thread while the loaders' workers
# load the same nodes must give no report.
# Usage: scripts/tsan_library_views_tests.sh [build-dir]   (default: build-tsan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# Generators that run during the build (the installation folder's data) are not what is checked here.
TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j3 --target tst_thumbnail_loader
export QT_QPA_PLATFORM=offscreen
# Qt, GLib and the X libraries are not instrumented: only reports in our code count.
supp=$(mktemp)
trap 'rm -f "$supp"' EXIT
cat "$here/tsan.supp" "$here/tsan_session.supp" >"$supp"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$supp"
"$build/tests/library/views/tst_thumbnail_loader"
echo "ThreadSanitizer: library view loader tests clean"
