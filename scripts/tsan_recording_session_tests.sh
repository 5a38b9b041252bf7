#!/usr/bin/env bash
# Runs the recording session's tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_recording_session_tests.sh [build-dir]   (default: build-tsan next to the sources)
# The session on the GUI thread, the two sound capture threads pushing into the engine recorder (and the
# microphone into its mixing source), the engine's encoder thread, the webcam worker pushing camera pictures,
# a pause and a sound server killed mid-recording, the webcam worker's commands and its camera replaced and
# deleted must give no report. Needs Xvfb and pulseaudio, as the normal suite does. The session tests whose
# checks count pictures in real time are left out: the sanitizer slows the recorder too much for them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_recordsound tst_recordsession
# The FFmpeg, PulseAudio, GLib and Qt libraries are not instrumented: only reports in our code count.
thread_sanitizer_options "$here/tsan.supp" "$here/tsan_session.supp"
"$build/tests/recorder/capture/session/tst_recordsound"
"$build/tests/recorder/capture/session/tst_recordsession" recordConfig pauseLeavesNothingOut historyOncePerRecording \
  failedStartWritesNothing overlay
echo "ThreadSanitizer: recording session tests clean"
