#!/usr/bin/env bash
# Runs the export thread and waveform worker tests once under ThreadSanitizer, in a build directory
# of its own. Usage: scripts/tsan_export_tests.sh [build-dir]   (default: build-tsan next to the sources)
# Starting, polling, pausing, continuing and stopping an export from the test thread while the
# converter thread and the engine's job threads run must give no report; nor must measuring, stopping
# and deleting waveform workers while they read sound, and requests held by a paint and handed on after it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_export_thread tst_waveform_refresh tst_waveform_threads
thread_sanitizer_options "$here/tsan.supp" "$here/tsan_export.supp"
"$build/tests/engine/tst_export_thread"
"$build/tests/engine/tst_waveform_refresh"
"$build/tests/timeline/model/tst_waveform_threads"
echo "ThreadSanitizer: export and waveform tests clean"
