#!/usr/bin/env bash
# Runs the thumbnail loader tests once under ThreadSanitizer, in a build directory of its own: the view asking for
# rows, writing their "index_row" and withdrawing and deleting nodes on the GUI thread while the loaders' workers
# load the same nodes must give no report; a project's media cache read on a worker thread while the bin's views
# read the media category, then filed on the GUI thread, must give none either. Needs Xvfb, as the normal suite does.
# Usage: scripts/tsan_library_views_tests.sh [build-dir]   (default: build-tsan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_thumbnail_loader tst_media_page
# Qt, GLib and the X libraries are not instrumented: only reports in our code count.
thread_sanitizer_options "$here/tsan.supp" "$here/tsan_session.supp"
"$build/tests/library/views/tst_thumbnail_loader"
"$build/tests/library/views/tst_media_page" projectRoundTrip
echo "ThreadSanitizer: library view loader tests clean"
