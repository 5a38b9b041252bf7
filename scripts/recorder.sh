#!/usr/bin/env bash
# Builds the tree (scripts/setup.sh: missing Debian packages, configure, build) and starts the recorder from the
# installation folder, passing the arguments on. CB_SKIP_SETUP=1 starts the program already built.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${CB_BUILD_DIR:-$root/build}
if [[ "${CB_SKIP_SETUP:-0}" != 1 ]]; then
  "$here/setup.sh" "$build"
fi
exec "$build/bin/Recorder" "$@"
