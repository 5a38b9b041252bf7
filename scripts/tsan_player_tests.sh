#!/usr/bin/env bash
# Runs the player tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_player_tests.sh [build-dir]   (default: build-tsan next to the sources)
# Pausing, seeking, stepping and closing from the test thread and a second thread while the
# players' demux, decode, sound and render threads run must give no report; nor must starting,
# polling and stopping the silence detection and reverse conversion threads; nor reading many files from several
# threads through the shared file descriptors.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_vidloom_player tst_vidloom_streams tst_video_surface_target tst_silence_detection tst_inverted_converter
thread_sanitizer_options "$here/tsan.supp"
"$build/tests/vidloom/tst_vidloom_player"
"$build/tests/vidloom/tst_vidloom_streams"
"$build/tests/player/tst_video_surface_target"
"$build/tests/player/tst_silence_detection"
"$build/tests/player/tst_inverted_converter"
echo "ThreadSanitizer: player tests clean"
