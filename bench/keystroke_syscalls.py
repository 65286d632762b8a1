"""keystroke_syscalls.py: the system calls of one keystroke in the HEX path field through the whole
program, from the edit until the settings reload it sets off has run; beside those of a plain
settings write of the same value.

keystroke_bench makes N keystrokes (or N reference writes) under `strace -f -c`, all threads
counted; a run with none gives what setting up and tearing down cost, which the difference
leaves out.

Usage: keystroke_syscalls.py BUILD_DIRECTORY [PORTS | --system]   (default --system)
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROUNDS = 50


def total_calls(bench, ports, option, count):
    """All system calls of one run of the bench, counted by strace."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as counts:
        subprocess.run(["strace", "-f", "-c", "-o", counts.name, bench, ports, option, str(count)],
                       check=True, stdout=subprocess.DEVNULL)
        with open(counts.name, encoding="utf-8") as text:
            for line in text:
                fields = line.split()
                if fields and fields[-1] == "total":
                    return int(fields[3])
    raise SystemExit("keystroke_syscalls: strace gave no total")


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit("usage: keystroke_syscalls.py BUILD_DIRECTORY [PORTS | --system]")
    if shutil.which("strace") is None:
        raise SystemExit("keystroke_syscalls: needs strace")
    bench = os.path.join(sys.argv[1], "bench", "keystroke_bench")
    if not os.path.exists(bench):
        raise SystemExit(f"missing {bench}: build the bench_programs target first")
    ports = sys.argv[2] if len(sys.argv) == 3 else "--system"
    base = total_calls(bench, ports, "--keystrokes", 0)
    keystrokes = total_calls(bench, ports, "--keystrokes", ROUNDS) - base
    writes = total_calls(bench, ports, "--writes", ROUNDS) - base
    label = "devices=system" if ports == "--system" else f"usb_ports={ports}"
    print(f"{label}: {ROUNDS} keystrokes, {ROUNDS} reference writes, set-up {base} calls")
    print(f"hex_path_keystroke_syscalls {label} per_keystroke={keystrokes / ROUNDS:.0f} "
          f"reference_settings_write per_write={writes / ROUNDS:.0f}")


if __name__ == "__main__":
    main()
