#!/usr/bin/env bash
# Sets up, builds once and runs every test. Usage: scripts/test.sh [ctest args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${CB_BUILD_DIR:-$root/build}
"$here/setup.sh" "$build"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cd "$build"
exec ctest --output-on-failure --no-label-summary -j "$(nproc)" "$@"
