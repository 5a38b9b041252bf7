#!/usr/bin/env bash
# Runs the recorder's sound capture tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_audio_capture_tests.sh [build-dir]   (default: build-tsan next to the sources)
# Two capture threads pushing into one engine recorder, the microphone feeding its mixing source, the
# setters, stops and restarts from the test thread, and a sound server killed while both capture, must
# give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j3 --target tst_recordaudioobject
export QT_QPA_PLATFORM=offscreen
# The FFmpeg, PulseAudio and Qt libraries are not instrumented: only reports in our code count.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$here/tsan.supp"
"$build/tests/recorder/capture/audio/tst_recordaudioobject"
echo "ThreadSanitizer: sound capture tests clean"
