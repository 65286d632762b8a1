#!/usr/bin/env python3
"""returning_terminal.py: stands in for a terminal emulator whose launcher returns at once while a
server of its own runs the command (GNOME Terminal does this). Takes "-e COMMAND [ARGS...]", starts
the command detached, with its output in $RETURNING_TERMINAL_LOG, and exits 0 at once."""
import os
import sys


def main(argv):
    if len(argv) < 3 or argv[1] != "-e":
        return 2
    if os.fork() != 0:
        return 0
    os.setsid()
    log = os.open(os.environ.get("RETURNING_TERMINAL_LOG", os.devnull),
                  os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    os.dup2(log, 1)
    os.dup2(log, 2)
    os.execv(argv[2], argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
