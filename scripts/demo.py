#!/usr/bin/env python3
"""demo.py: the automatic flash at work without a board. Started by demo.sh with the built programs.

Starts the simulated board behind a USB serial port of a private udev test bed, copies the program
into a scratch directory with a settings file whose board type flashes that board through the real
avrdude, starts it in auto mode, and writes the HEX file anew every interval, so that the status
picture goes through "Changes detected!", the flash and "Done" by itself. After each flash the
board's memory is compared with the HEX file and the result printed here. Ends when the window is
closed, on Ctrl-C, or after --cycles flashes.
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "board"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "system"))
from board_process import FLASH_SIZE, BoardProcess  # noqa: E402
from intel_hex import differences, flash_image, write_hex  # noqa: E402
from serial_bed import SerialBed  # noqa: E402

TYPE = "Simulated Uno"
TEMPLATE = '-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:"%2":i'
FIRMWARE_SIZE = 2 * 1024 + 300


class Stop(Exception):
    pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built quillbrook")
    parser.add_argument("--board", required=True, help="the built stk500_board")
    parser.add_argument("--bed", required=True, help="the built serial_test_bed_tool")
    parser.add_argument("--cycles", type=int, default=0, help="stop after this many (0: never)")
    parser.add_argument("--interval", type=float, default=15.0, help="seconds between rewrites")
    args = parser.parse_args()

    def interrupted(signum, frame):
        raise Stop()
    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)

    scratch = tempfile.mkdtemp(prefix="quillbrook-demo-")
    board = bed = program = None
    failures = 0
    try:
        board = BoardProcess(scratch, binary=args.board, baud=115200)
        bed = SerialBed(scratch, tool=args.bed)
        port = bed.add_port(board.device)
        program_dir = os.path.join(scratch, "program")
        os.makedirs(program_dir)
        # The runner lies beside the program, as it is installed.
        shutil.copy2(args.program, program_dir)
        shutil.copy2(os.path.join(os.path.dirname(args.program), "quillbrook-runner"), program_dir)
        hex_path = os.path.join(scratch, "firmware", "demo.hex")
        os.makedirs(os.path.dirname(hex_path))
        with open(os.path.join(program_dir, "quillbrook.ini"), "w") as settings:
            settings.write(f"[init]\nauto=1\nconsol=0\ntype={TYPE}\n\n"
                           f"[{TYPE}]\navrdude_param={TEMPLATE}\nport={port}\n"
                           f"hex_file_path={hex_path}\n")
        program = subprocess.Popen([os.path.join(program_dir, "quillbrook")],
                                   env={**os.environ, **bed.env()}, cwd=scratch)
        print(f"demo: the board answers on {port}; the program watches {hex_path}")
        print(f"demo: the HEX file is written anew every {args.interval:g} s; "
              "close the window or press Ctrl-C to end")

        rng = random.Random()
        cycle = 0
        while args.cycles == 0 or cycle < args.cycles:
            time.sleep(1.0 if cycle == 0 else args.interval)
            if program.poll() is not None:
                break
            cycle += 1
            data = bytes(rng.randrange(256) for _ in range(FIRMWARE_SIZE))
            write_hex(hex_path, data)
            print(f"demo: cycle {cycle}: wrote {len(data)} bytes of firmware", flush=True)
            try:
                board.wait_programmed(cycle, timeout=30)
            except AssertionError as error:
                print(f"demo: cycle {cycle}: the board was not programmed: {error}")
                failures += 1
                continue
            mismatch = differences(board.flash(), flash_image(FLASH_SIZE, [(0, data)]))
            if mismatch:
                failures += 1
                print(f"demo: cycle {cycle}: the board's flash differs from the HEX file: {mismatch}")
            else:
                print(f"demo: cycle {cycle}: the board's flash matches the HEX file")
    except Stop:
        print("\ndemo: ending")
    finally:
        if program is not None and program.poll() is None:
            program.send_signal(signal.SIGTERM)  # closes the panel as its close button does
            try:
                program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        if bed is not None:
            bed.close()
        if board is not None:
            board.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if program is not None and program.returncode not in (0, None):
        print(f"demo: the program ended with {program.returncode}")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
