#!/usr/bin/env bash
# Runs the work area's start-up and closing tests once under AddressSanitizer and UBSan, in a build directory of
# its own: closing while the load thread reads or while an export runs, and building with children missing, must
# touch no freed timeline, play manager, delegate or catalogue service.
# Usage: scripts/asan_workarea_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-asan}
address_sanitizer_build "$build" tst_workarea_closing tst_workarea_startup cb_install_folder
"$build/tests/workarea/tst_workarea_closing"
"$build/tests/workarea/tst_workarea_startup"
echo "AddressSanitizer: work-area start-up and closing tests clean"
