# Sourced by the sanitizer scripts. Each builds its test programs in a build directory of its own, instrumented
# for one sanitizer, then runs them with the options below. CB_SANITIZER_JOBS sets the build's parallel jobs.
# shellcheck shell=bash
sanitizer_root=$(dirname "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)")
export QT_QPA_PLATFORM=offscreen

# sanitizer_keep_libraries BUILD-DIR: every process the script starts from here on keeps the libraries it loads
# to the end (tests/support/keeploaded): a library unloaded before a report leaves it frames with no name to read
# or suppress, and which libraries are unloaded depends on the machine's packages.
# The path is absolute, as the tests start processes in other folders; ld.so splits LD_PRELOAD at spaces and colons,
# so a build folder holding one is refused; a preload already set stays, after it.
sanitizer_keep_libraries() {
  local library
  library="$(cd "$1" && pwd)/tests/support/libkeeploaded.so"
  if [[ "$library" =~ [[:space:]:] ]]; then
    echo "sanitizer scripts: LD_PRELOAD cannot name a library in a folder whose path holds a space or colon: $library" >&2
    exit 1
  fi
  export LD_PRELOAD="$library${LD_PRELOAD:+ $LD_PRELOAD}"
}

# thread_sanitizer_build BUILD-DIR TARGET...
thread_sanitizer_build() {
  local build=$1
  shift
  cmake -S "$sanitizer_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
  # Generators that run during the build (the installation folder's data) are not what is checked here.
  TSAN_OPTIONS="report_bugs=0" cmake --build "$build" -j"${CB_SANITIZER_JOBS:-$(nproc)}" --target keeploaded "$@"
  sanitizer_keep_libraries "$build"
}

# thread_sanitizer_options SUPPRESSION-FILE...: the libraries we do not build are not instrumented, so their
# reports are suppressed by these files; the first report in our code stops the run.
thread_sanitizer_options() {
  sanitizer_suppressions=$(mktemp)
  trap 'rm -f "$sanitizer_suppressions"' EXIT
  cat "$@" >"$sanitizer_suppressions"
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$sanitizer_suppressions"
}

# address_sanitizer_build BUILD-DIR TARGET...: AddressSanitizer and UBSan. Leaks of the uninstrumented system
# libraries are not what is checked (the generators run instrumented too).
address_sanitizer_build() {
  local build=$1
  shift
  # GCC links the run-time as a library, which then comes after the preload: ASan is not to refuse that.
  export ASAN_OPTIONS="detect_leaks=0 halt_on_error=1 verify_asan_link_order=0"
  cmake -S "$sanitizer_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_SANITIZE=ON >/dev/null
  cmake --build "$build" -j"${CB_SANITIZER_JOBS:-$(nproc)}" --target keeploaded "$@"
  sanitizer_keep_libraries "$build"
  export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
}
