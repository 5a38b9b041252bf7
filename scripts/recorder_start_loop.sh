#!/usr/bin/env bash
# Starts the recorder of the installation folder again and again on a desktop of its own (Xvfb, openbox, a tray
# host) with a private sound server that has one null sink, each time with a fresh home folder. A start counts as
# clean when the window comes up, the program is still alive a few seconds later, and it quits with 0 once its
# window is closed. A start that dies leaves its core in the work folder, and the stack of every thread is printed
# from it (gdb).
# Usage: scripts/recorder_start_loop.sh [starts]    (default 50; CB_BUILD_DIR picks the build, default build/)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${CB_BUILD_DIR:-$root/build}
program=$build/bin/Recorder
starts=${1:-50}
settle=${CB_START_SETTLE:-3}
for tool in Xvfb openbox pulseaudio xdotool gdb; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[[ -x $program ]] || { echo "no program at $program (build the Recorder target)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [[ ${CB_KEEP_WORK:-0} == 1 ]] || rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(cat "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)
# CB_START_TRAY=0 leaves the desktop without a tray host.
if [[ ${CB_START_TRAY:-1} == 1 ]] && command -v trayer >/dev/null; then
  trayer --edge bottom >/dev/null 2>&1 &
  pids+=($!)
fi
mkdir -p "$work/pulse"
PULSE_RUNTIME_PATH=$work/pulse HOME=$work/pulse pulseaudio --daemonize=no --exit-idle-time=-1 -n \
  --use-pid-file=no --disable-shm=yes --log-level=error -L module-native-protocol-unix \
  -L "module-null-sink sink_name=loop_sink" &
pids+=($!)
for _ in $(seq 100); do [[ -S $work/pulse/native ]] && break; sleep 0.1; done
[[ -S $work/pulse/native ]] || { echo "pulseaudio did not start" >&2; exit 2; }
export PULSE_SERVER=unix:$work/pulse/native
export QT_QPA_PLATFORM=xcb
sleep 1

# The window of a process, once it is visible; empty after the time.
window_of() {
  local pid=$1 id
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Quorvel Recorder$' 2>/dev/null | head -n1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

clean=0
failed=0
for i in $(seq "$starts"); do
  # A new user: an empty home, the XDG folders at their defaults under it.
  home=$work/home$i
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  (
    cd "$home" || exit 1
    ulimit -c unlimited
    unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
    HOME=$home XDG_RUNTIME_DIR=$home/runtime exec "$program"
  ) >"$home/output.txt" 2>&1 &
  pid=$!
  verdict=""
  if id=$(window_of "$pid"); then
    sleep "$settle"
    if kill -0 "$pid" 2>/dev/null; then
      xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 >/dev/null 2>&1
      for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      if kill -0 "$pid" 2>/dev/null; then
        verdict="did not quit when its window was closed"
        kill -9 "$pid" 2>/dev/null
      fi
    fi
  fi
  wait "$pid"
  status=$?
  if [[ -z $verdict && $status -ne 0 ]]; then
    if ((status > 128)); then verdict="ended by signal $((status - 128))"; else verdict="exit status $status"; fi
  fi
  if [[ -z $verdict && -z ${id:-} ]]; then verdict="no window came up"; fi
  if [[ -z $verdict ]]; then
    clean=$((clean + 1))
    echo "start $i: clean"
  else
    failed=$((failed + 1))
    echo "start $i: $verdict"
    sed 's/^/    /' "$home/output.txt" | tail -n 20
    core=$(ls "$home"/core* 2>/dev/null | head -n1)
    if [[ -n $core ]]; then
      gdb -q -batch -ex "thread apply all bt" "$program" "$core" 2>/dev/null | sed 's/^/    /'
    fi
  fi
done
echo "$clean clean, $failed failed of $starts starts"
[[ $failed -eq 0 ]]
