#!/usr/bin/env bash
# wine_null_desktop.sh: runs a cross-built test of the window under Wine, on a desktop of Wine's
# null display driver: real windows, controls and messages, and no X server, which CI does not have.
#
# Wine's explorer starts the program on that desktop but does not pass on its exit status, so the
# status is read from GoogleTest's own summary: a run passes only when it says every test passed.
# The test listing of CTest's discovery passes when it lists anything.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT

listing=0
for argument in "$@"; do
  if [ "$argument" = "--gtest_list_tests" ]; then
    listing=1
  fi
done

wine explorer "/desktop=quillbrook-tests-$$,1024x768,null" "$@" 2>&1 | tee "$output"

if [ "$listing" = 1 ]; then
  [ -s "$output" ]
  exit
fi
if grep -q '^\[  FAILED  \]' "$output" || ! grep -q '^\[  PASSED  \]' "$output"; then
  exit 1
fi
exit 0
