#!/usr/bin/env bash
# Runs the player tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_player_tests.sh [build-dir]   (default: build-tsan next to the sources)
# Pausing, seeking, stepping and closing from the test thread and a second thread while the
# players' demux, decode, sound and render threads run must give no report; nor must starting,
# polling and stopping the silence detection and reverse conversion threads.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# Generators that run during the build (the installation folder's data) are not what is checked here.
TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j3 --target tst_vidloom_player tst_video_surface_target \
  tst_silence_detection tst_inverted_converter
export QT_QPA_PLATFORM=offscreen
# The FFmpeg and PulseAudio libraries are not instrumented: only reports in our code count.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$here/tsan.supp"
"$build/tests/vidloom/tst_vidloom_player"
"$build/tests/player/tst_video_surface_target"
"$build/tests/player/tst_silence_detection"
"$build/tests/player/tst_inverted_converter"
echo "ThreadSanitizer: player tests clean"
