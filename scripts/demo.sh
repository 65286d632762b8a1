#!/usr/bin/env bash
# demo.sh: the automatic flash at work without a board: the simulated board on a private udev test
# bed, the program in auto mode on a HEX file written anew every 15 s, the board's memory checked
# after each flash. Ends with the window or Ctrl-C.
#
# Usage: scripts/demo.sh [--cycles N] [--interval SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/demo --target quillbrook quillbrook-runner stk500_board serial_test_bed_tool
exec python3 scripts/demo.py --program build/demo/quillbrook \
  --board build/demo/tests/board/stk500_board \
  --bed build/demo/tests/support/serial_test_bed_tool "$@"
