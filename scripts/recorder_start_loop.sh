#!/usr/bin/env bash
# Starts the recorder of the installation folder again and again on a desktop of its own (Xvfb, openbox, a tray
# host) with a private sound server that has one null sink, each time with a fresh home folder. A start counts as
# clean when the window comes up, the program is still alive a few seconds later, and it quits with 0 once its
# window is closed. A start that dies leaves its core in the work folder, and the stack of every thread is printed
# from it (gdb).
# Usage: scripts/recorder_start_loop.sh [starts]    (default 50; CB_BUILD_DIR picks the build, default build/)
#
# Set-ups that are harder on the start than one settled desktop for all starts:
#   CB_START_FRESH=1       every start gets a desktop and a sound server of its own, started together with the
#                          program and not waited for (as when a session starts the recorder at log-in)
#   CB_START_WM_LATE=s     with CB_START_FRESH: the window manager comes s seconds after the program
#   CB_START_SINK_LATE=s   with CB_START_FRESH: the sound server starts without a sink; the null sink is loaded
#                          s seconds after the program
#   CB_START_CORE=n        the program and its desktop share core n with CB_START_BUSY (default 2) busy loops
#   CB_START_SETTLE=s      seconds the program is left alone once its window is up (default 3)
#   CB_START_TRAY=0        no tray host
#   CB_KEEP_WORK=1         the work folder (homes, outputs, cores) is kept
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${CB_BUILD_DIR:-$root/build}
program=$build/bin/Recorder
starts=${1:-50}
settle=${CB_START_SETTLE:-3}
fresh=${CB_START_FRESH:-0}
wm_late=${CB_START_WM_LATE:-}
sink_late=${CB_START_SINK_LATE:-}
core=${CB_START_CORE:-}
for tool in Xvfb openbox pulseaudio pactl xdotool gdb; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[[ -x $program ]] || { echo "no program at $program (build the Recorder target)" >&2; exit 2; }
if [[ $fresh != 1 && ( -n $wm_late || -n $sink_late ) ]]; then
  echo "CB_START_WM_LATE and CB_START_SINK_LATE need CB_START_FRESH=1" >&2
  exit 2
fi

work=$(mktemp -d)
pids=()     # what lives as long as the script
desktop=()  # what lives as long as one desktop
on_core=()
if [[ -n $core ]]; then
  on_core=(taskset -c "$core")
  for _ in $(seq "${CB_START_BUSY:-2}"); do
    taskset -c "$core" sh -c 'while :; do :; done' &
    pids+=($!)
  done
fi
stop_desktop() {
  for pid in "${desktop[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${desktop[@]}"; do wait "$pid" 2>/dev/null; done
  desktop=()
}
cleanup() {
  stop_desktop
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [[ ${CB_KEEP_WORK:-0} == 1 ]] || rm -rf "$work"
}
trap cleanup EXIT

# A desktop and a sound server in folder $1. With $2 = wait, the display and the sound server's socket are waited
# for and given a second to settle; otherwise the program comes at once.
start_desktop() {
  local folder=$1 wait=$2
  mkdir -p "$folder/pulse"
  "${on_core[@]}" Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
  desktop+=($!)
  # The display number is needed by everything else, so it is waited for in either case.
  for _ in $(seq 200); do [[ -s $folder/display ]] && break; sleep 0.05; done
  [[ -s $folder/display ]] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(cat "$folder/display")
  if [[ -z $wm_late ]]; then
    "${on_core[@]}" openbox >/dev/null 2>&1 &
    desktop+=($!)
  fi
  if [[ ${CB_START_TRAY:-1} == 1 ]] && command -v trayer >/dev/null; then
    "${on_core[@]}" trayer --edge bottom >/dev/null 2>&1 &
    desktop+=($!)
  fi
  local sink=(-L "module-null-sink sink_name=loop_sink")
  [[ -n $sink_late ]] && sink=()
  PULSE_RUNTIME_PATH=$folder/pulse HOME=$folder/pulse "${on_core[@]}" pulseaudio --daemonize=no --exit-idle-time=-1 \
    -n --use-pid-file=no --disable-shm=yes --log-level=error -L module-native-protocol-unix "${sink[@]}" &
  desktop+=($!)
  export PULSE_SERVER=unix:$folder/pulse/native
  export QT_QPA_PLATFORM=xcb
  if [[ $wait == wait ]]; then
    for _ in $(seq 100); do [[ -S $folder/pulse/native ]] && break; sleep 0.1; done
    [[ -S $folder/pulse/native ]] || { echo "pulseaudio did not start" >&2; return 1; }
    sleep 1
  fi
}

# What a fresh desktop still lacks once the program runs.
complete_desktop() {
  local folder=$1
  if [[ -n $sink_late ]]; then
    (
      sleep "$sink_late"
      for _ in $(seq 100); do [[ -S $folder/pulse/native ]] && break; sleep 0.1; done
      pactl load-module module-null-sink sink_name=loop_sink >/dev/null
    ) &
    desktop+=($!)
  fi
  if [[ -n $wm_late ]]; then
    (
      sleep "$wm_late"
      exec "${on_core[@]}" openbox >/dev/null 2>&1
    ) &
    desktop+=($!)
  fi
}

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

if [[ $fresh != 1 ]]; then
  start_desktop "$work/desktop" wait || exit 2
  pids+=("${desktop[@]}")
  desktop=()
fi

clean=0
failed=0
for i in $(seq "$starts"); do
  # A new user: an empty home, the XDG folders at their defaults under it.
  home=$work/home$i
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  if [[ $fresh == 1 ]]; then
    start_desktop "$work/desktop$i" nowait || exit 2
  fi
  (
    cd "$home" || exit 1
    ulimit -c unlimited
    unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
    HOME=$home XDG_RUNTIME_DIR=$home/runtime exec "${on_core[@]}" "$program"
  ) >"$home/output.txt" 2>&1 &
  pid=$!
  [[ $fresh == 1 ]] && complete_desktop "$work/desktop$i"
  verdict=""
  id=""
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
  elif kill -0 "$pid" 2>/dev/null; then
    # Alive without its window: what it shows and where its threads are, then it is ended.
    verdict="no window came up"
    shown=" $(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | tr '\n' ' ') "
    for w in $(xdotool search --all --pid "$pid" 2>/dev/null); do
      state="not shown"
      [[ $shown == *" $w "* ]] && state="shown"
      echo "    window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\" $state"
    done >"$home/windows.txt"
    gdb -q -batch -p "$pid" -ex "thread apply all bt" >"$home/stacks.txt" 2>/dev/null
    kill -9 "$pid" 2>/dev/null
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
    [[ -f $home/windows.txt ]] && cat "$home/windows.txt"
    [[ -f $home/stacks.txt ]] && grep -E '^(Thread|#)' "$home/stacks.txt" | sed 's/^/    /'
    core_file=$(ls "$home"/core* 2>/dev/null | head -n1)
    if [[ -n $core_file ]]; then
      gdb -q -batch -ex "thread apply all bt" "$program" "$core_file" 2>/dev/null | sed 's/^/    /'
    fi
  fi
  [[ $fresh == 1 ]] && stop_desktop
done
echo "$clean clean, $failed failed of $starts starts"
[[ $failed -eq 0 ]]
