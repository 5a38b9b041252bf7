#!/usr/bin/env bash
# Runs the transform-handle tests of the editor's preview once under AddressSanitizer and UBSan, in a build
# directory of its own: keys of deleted clips, clips re-made by undo and redo, and undo steps deleted by the
# stack while they are the pending parent must touch no freed clip or command.
# Usage: scripts/asan_gesture_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-asan}
address_sanitizer_build "$build" tst_gesture_subject tst_gesture_preview tst_gesture_edit_window tst_gesture_widget
"$build/tests/player/gesture/tst_gesture_subject"
"$build/tests/player/gesture/tst_gesture_preview"
"$build/tests/player/tst_gesture_edit_window"
"$build/tests/player/tst_gesture_widget"
echo "AddressSanitizer: gesture subject, preview, edit window and overlay tests clean"
