#!/usr/bin/env bash
# Runs the thumbnail loader and the preview tests once under AddressSanitizer and UBSan, in a build directory of its
# own: nodes withdrawn and deleted while the loaders' workers load them, and items deleted while their animation or
# sound plays, must give no report. Needs Xvfb and pulseaudio, as the normal suite does.
# Usage: scripts/asan_library_views_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-asan}
address_sanitizer_build "$build" tst_thumbnail_loader tst_animated_preview tst_audio_preview
"$build/tests/library/views/tst_thumbnail_loader"
"$build/tests/library/views/tst_animated_preview"
"$build/tests/library/views/tst_audio_preview"
echo "AddressSanitizer: library view loader and preview tests clean"
