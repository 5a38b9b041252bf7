#!/usr/bin/env bash
# Runs the stock list and stock download tests once under AddressSanitizer and UBSan, in a build directory of its
# own: a node that the stock list merge deletes while its download runs must give no report.
# Usage: scripts/asan_library_stock_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-asan}
address_sanitizer_build "$build" tst_stock_sync tst_media_import tst_library_categories
"$build/tests/library/stocksync/tst_stock_sync"
"$build/tests/library/mediaimport/tst_media_import"
"$build/tests/library/categories/tst_library_categories"
echo "AddressSanitizer: stock, import and category tests clean"
