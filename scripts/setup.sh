#!/usr/bin/env bash
# Installs the missing Debian packages (only when something is missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir [cmake options...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
shift || true

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/packages.txt"

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# CB_JOBS sets the build's parallel jobs (a shared machine gives the build fewer than its cores).
jobs=${CB_JOBS:-$(nproc)}
# Configuring again is cheap and picks up folders that joined the tree since the last run.
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "$@" > /dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# Make moc look at every header again when headers joined or left the tree since the last build (a new header is
# otherwise missed); when none did, the moc steps stay as they are.
headers=$(cd "$root" && find . -name '*.h' -not -path './build*' -not -path './.git/*' | LC_ALL=C sort | md5sum)
if [[ "$(cat "$build/.cb_headers" 2>/dev/null)" != "$headers" ]]; then
  find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  echo "$headers" > "$build/.cb_headers"
fi
cmake --build "$build" -j "$jobs"
