#!/usr/bin/env bash
# Runs the stock list and stock download tests once under AddressSanitizer and UBSan, in a build directory of its
# own: a node that the stock list merge deletes while its download runs must give no report.
# Usage: scripts/asan_library_stock_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-asan}
# Leaks of the uninstrumented system libraries are not what is checked here.
export ASAN_OPTIONS="detect_leaks=0 halt_on_error=1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_SANITIZE=ON >/dev/null
cmake --build "$build" -j4 --target tst_stock_sync tst_media_import tst_library_categories
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
"$build/tests/library/stocksync/tst_stock_sync"
"$build/tests/library/mediaimport/tst_media_import"
"$build/tests/library/categories/tst_library_categories"
echo "AddressSanitizer: stock, import and category tests clean"
