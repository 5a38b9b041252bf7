#!/usr/bin/env bash
# Runs the split-screen tests once under AddressSanitizer and UBSan, in a build directory of its own.
# Usage: scripts/asan_splitscreen_tests.sh [build-dir]   (default: build-asan next to the sources)
# Building, updating, reverting, loading and deleting compositions, their records and the preview player must
# give no report, and every engine handle must be given back (the tests check the engine's live handles).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-asan}
address_sanitizer_build "$build" tst_splitscreen_cells tst_splitscreen_composition tst_splitscreen_preview tst_split_screen
"$build/tests/splitscreen/tst_splitscreen_cells"
"$build/tests/splitscreen/tst_splitscreen_composition"
"$build/tests/splitscreen/tst_splitscreen_preview"
"$build/tests/library/kinds/tst_split_screen"
echo "AddressSanitizer: split-screen tests clean"
