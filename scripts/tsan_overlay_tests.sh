#!/usr/bin/env bash
# Runs the overlay tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_overlay_tests.sh [build-dir]   (default: build-tsan next to the sources)
# The engine's render thread draws a clip's overlay through the render hook while the test thread
# edits the clip's keyframes, motions and records: this must give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_overlays
thread_sanitizer_options "$here/tsan.supp" "$here/tsan_export.supp"
"$build/tests/engine/tst_overlays"
echo "ThreadSanitizer: overlay tests clean"
