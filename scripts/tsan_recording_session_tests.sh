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
root=$(dirname "$here")
build=${1:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# Generators that run during the build (the installation folder's data) are not what is checked here.
TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j3 --target tst_recordsound tst_recordsession
export QT_QPA_PLATFORM=offscreen
# The FFmpeg, PulseAudio, GLib and Qt libraries are not instrumented: only reports in our code count.
supp=$(mktemp)
trap 'rm -f "$supp"' EXIT
cat "$here/tsan.supp" "$here/tsan_session.supp" >"$supp"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$supp"
"$build/tests/recorder/capture/session/tst_recordsound"
"$build/tests/recorder/capture/session/tst_recordsession" recordConfig pauseLeavesNothingOut historyOncePerRecording \
  failedStartWritesNothing overlay
echo "ThreadSanitizer: recording session tests clean"
