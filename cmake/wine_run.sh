#!/usr/bin/env bash
# wine_run.sh: runs a cross-built Windows program under Wine for CTest.
#
# Wine has been seen, once in a CI run, to end a test program within 20 ms with a failure status
# and no output at all: the program never reached its main, which prints before anything else. Such
# a start is tried once more, and said so; a program that printed anything keeps its own status.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT

for attempt in 1 2; do
  wine "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  if [ "$status" = 0 ] || [ -s "$output" ] || [ "$attempt" = 2 ]; then
    exit "$status"
  fi
  echo "wine_run.sh: wine ended with status $status before the program printed anything;" \
    "starting it once more"
done
