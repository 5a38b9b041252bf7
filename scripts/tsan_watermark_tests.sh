#!/usr/bin/env bash
# Runs the watermark blend tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_watermark_tests.sh [build-dir]   (default: build-tsan next to the sources)
# The blend pool's workers started, rebound, refused and joined, and the painter blending single and tiled
# images on them, must give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_parallelblend tst_watermarkpainter
thread_sanitizer_options "$here/tsan.supp"
# Qt is not built with the sanitizer: only reports in our code count (see tsan.supp).
"$build/tests/recorder/watermark/tst_parallelblend"
"$build/tests/recorder/watermark/tst_watermarkpainter"
echo "ThreadSanitizer: watermark blend tests clean"
