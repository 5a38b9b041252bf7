#!/usr/bin/env bash
# Screenshots of the programs' windows and a contact sheet of the skin, under a virtual display.
# Usage: scripts/screenshots.sh [build-dir] [out-dir]      (default out-dir: /tmp/cutbench-shots)
# To add a window: add a line to SHOTS below: a name and a command that shows the window from the installation
# folder; the script waits for it, grabs the screen and closes it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
out=${2:-/tmp/cutbench-shots}
bin=$build/bin
mkdir -p "$out" "$out/xdg/run"
chmod 700 "$out/xdg/run"

cmake --build "$build" --target skinshots cb_install_folder Recorder > /dev/null

# name | command (run in the installation folder). The programs keep their settings in a folder of the script's.
SHOTS=(
  "cutbench-main|env XDG_CONFIG_HOME=\"$out/xdg/config\" XDG_DATA_HOME=\"$out/xdg/data\" ./Cutbench"
  "recorder-main|env XDG_CONFIG_HOME=\"$out/xdg/config\" XDG_DATA_HOME=\"$out/xdg/data\" XDG_RUNTIME_DIR=\"$out/xdg/run\" ./Recorder"
)

run() {
  # Skin contact sheets and the message box of both programs.
  "$build/tools/skingen/skinshots" "$bin" "$out"
  for entry in "${SHOTS[@]}"; do
    name=${entry%%|*}
    cmd=${entry#*|}
    # exec: the program itself takes the place of the subshell, so the kill below reaches it.
    (cd "$bin" && eval "exec $cmd") &
    pid=$!
    # Long enough for a splash to give way to the window.
    sleep 8
    "$build/tools/skingen/skinshots" --grab "$out/$name.png"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
}

if [[ -z "${DISPLAY:-}" ]]; then
  # Again, under a virtual display of its own.
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build" "$out"
fi
run
echo "Screenshots in $out"
