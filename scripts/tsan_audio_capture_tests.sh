#!/usr/bin/env bash
# Runs the recorder's sound capture tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_audio_capture_tests.sh [build-dir]   (default: build-tsan next to the sources)
# Two capture threads pushing into one engine recorder, the microphone feeding its mixing source, the
# setters, stops and restarts from the test thread, and a sound server killed while both capture, must
# give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_recordaudioobject
thread_sanitizer_options "$here/tsan.supp"
"$build/tests/recorder/capture/audio/tst_recordaudioobject"
echo "ThreadSanitizer: sound capture tests clean"
