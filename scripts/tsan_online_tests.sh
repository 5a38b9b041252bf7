#!/usr/bin/env bash
# Runs the HTTP helper tests once under ThreadSanitizer, in a build directory of its own.
# Usage: scripts/tsan_online_tests.sh [build-dir]   (default: build-tsan next to the sources)
# The message-state thread writes its answer while the window reads it: this must give no report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-tsan}
thread_sanitizer_build "$build" tst_online_http
thread_sanitizer_options "$here/tsan.supp"
"$build/tests/online/tst_online_http"
echo "ThreadSanitizer: online tests clean"
