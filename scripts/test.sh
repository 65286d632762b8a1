#!/usr/bin/env bash
# test.sh: installs what is missing, builds Quillbrook and passes every test: the two fuzzers for a
# short run, the whole suite under AddressSanitizer + UBSan with warnings as errors, the threaded
# tests under ThreadSanitizer in an optimised build that also compiles the program with warnings as
# errors, the Windows program (with avrdude.exe, its installer and its ZIP) and its tests
# cross-built and run under Wine, its window on Xvfb, and the format check. With
# QUILLBROOK_FORBID_SKIPS=1 (as in CI) a skipped test fails the run.
#
# The tests spend much of their time waiting on real processes, so the next builds run beside them,
# at the lowest priority so that the tests' own processes come first. Such a background step writes
# build/LOG.log, printed whole when the run waits for it, so that each stage still reads as one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

fuzz_seconds=${QUILLBROOK_FUZZ_SECONDS:-30}
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# One compiler cache for every clone: paths inside the checkout count relative to it, and the
# build directory does not enter the hash.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

started=$(date +%s)
stage() { echo "== $* ($(($(date +%s) - started)) s)"; }

# Unity builds: each target's files compiled a batch at a time, which more than halves a cold build
# here, since most of it is parsing the same headers again.
configure() {
  local dir=$1
  shift
  cmake -S . -B "build/$dir" -G Ninja -DQUILLBROOK_WERROR=ON -DCMAKE_UNITY_BUILD=ON "$@" >/dev/null
}

# Runs ctest in build/DIR; a skipped test counts as a failure when skips are forbidden.
run_ctest() {
  local dir=$1
  shift
  local report="$PWD/build/$dir/ctest-report.xml"
  # A failing test's own output goes into the log, which is all that a CI run leaves behind. The
  # failure is stated, not left to set -e: the Windows stage calls this in an || list, where bash
  # ignores set -e inside the function and a failed ctest would go unnoticed.
  ctest --test-dir "build/$dir" -j"$jobs" --output-on-failure --output-junit "$report" "$@" || return
  if [ "${QUILLBROOK_FORBID_SKIPS:-0}" = 1 ]; then
    local skipped
    skipped=$(python3 scripts/skipped_tests.py "$report") || return
    if [ -n "$skipped" ]; then
      echo "FAILED: tests skipped, which CI does not allow:" >&2
      echo "$skipped" >&2
      return 1
    fi
  fi
}

# in_background NAME COMMAND...: runs COMMAND (a function of this script too) at the lowest
# priority, its output in build/NAME.log; finish NAME waits for it, prints that log and ends the
# run, naming the step, when it failed. Each runs in a process group of its own, so that a run that
# ends early ends it with everything it started.
declare -A background=()
mkdir -p build
in_background() {
  local name=$1
  shift
  set -m
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    "$@"
  ) >"build/$name.log" 2>&1 &
  set +m
  background[$name]=$!
}
finish() {
  local name=$1 status=0
  wait "${background[$name]}" || status=$?
  unset "background[$name]"
  cat "build/$name.log"
  if [ "$status" != 0 ]; then
    echo "FAILED: $name (exit status $status; its output above, in build/$name.log)" >&2
    exit 1
  fi
}

trap 'for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done' EXIT

# Not beside the tests: what the fuzzers find depends on the runs they make in their time, and
# beside the tests they made half as many.
fuzz() {
  CC=clang CXX=clang++ configure fuzz -DQUILLBROOK_FUZZ=ON -DQUILLBROOK_APP=OFF -DQUILLBROOK_TESTS=OFF
  cmake --build build/fuzz --target ini_fuzzer command_line_fuzzer
  local fuzzers=() fuzzer name work entry
  for fuzzer in build/fuzz/fuzz/*_fuzzer; do
    name=$(basename "$fuzzer" _fuzzer)
    work="build/fuzz/corpus-$name"
    rm -rf "$work" && mkdir -p "$work"
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" >"build/fuzz/$name.log" 2>&1 &
    fuzzers+=("$!:$name")
  done
  for entry in "${fuzzers[@]}"; do
    if ! wait "${entry%%:*}"; then
      tail -n 40 "build/fuzz/${entry#*:}.log"
      echo "FAILED: fuzzer ${entry#*:}" >&2
      return 1
    fi
    tail -n 1 "build/fuzz/${entry#*:}.log"
  done
}

# The threaded tests under ThreadSanitizer, in the one optimised build of the run: it also compiles
# the Linux program and its Qt front end as shipped (-Os, the HEX check -O3), whose optimiser gives
# warnings of its own, and checks the format. The tests' own files stay unoptimised, as everywhere.
build_tsan_optimised() {
  echo "== ThreadSanitizer build of the threaded tests, and the optimised program; format"
  configure tsan -DQUILLBROOK_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  cmake --build build/tsan --target quillbrook_threaded_tests quillbrook check-format
}

# Nothing reads debug information of the Windows build: the preset makes none.
# avrdude.exe from Debian's source, the program and its tests, the installer and the portable ZIP:
# the Wine tests flash through that avrdude.exe and install those packages.
build_windows() {
  echo "== Windows build: avrdude, the program and its tests cross-built with mingw-w64; packages"
  QUILLBROOK_JOBS="$jobs" scripts/build-windows.sh
}

stage "fuzzing, both fuzzers at once for ${fuzz_seconds} s"
fuzz

stage "AddressSanitizer + UBSan build, warnings as errors"
# The sanitizers' reports name files and lines, which line tables alone give; full debug
# information added a sixth to the compile time.
configure asan -DQUILLBROOK_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build build/asan

stage "AddressSanitizer + UBSan: every test; beside them the Windows build"
in_background windows-build build_windows
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" run_ctest asan
finish windows-build

stage "Windows: every test under Wine, the panel's on Xvfb; beside them the ThreadSanitizer build"
in_background tsan-build build_tsan_optimised
# A prefix of the build's own; its server is started once, with the prefix made beforehand, or
# every test would pay several seconds for both.
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# A server left by an interrupted run would make this one's start fail.
wineserver -k 2>/dev/null || true
wineserver -p
wine wineboot -i >/dev/null 2>&1
windows_status=0
run_ctest windows || windows_status=$?
wineserver -k
[ "$windows_status" = 0 ]
finish tsan-build

stage "ThreadSanitizer: the threaded tests"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  run_ctest tsan -L threaded

stage "every test passed"
