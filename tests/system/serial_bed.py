"""serial_bed.py: serial ports that the program under test finds through udev, in a private test bed
(umockdev) that needs no root and touches nothing outside its own directory."""

import os
import shutil
import stat
import subprocess

PRELOAD = "libumockdev-preload.so.0"


def with_bed_preload(env):
    """`env` with the bed's preload library first; AddressSanitizer, which wants to come first
    itself, is told to accept it."""
    env = dict(env)
    env["LD_PRELOAD"] = ":".join(filter(None, [PRELOAD, env.get("LD_PRELOAD")]))
    env["ASAN_OPTIONS"] = ":".join(filter(None, ["verify_asan_link_order=0",
                                                 env.get("ASAN_OPTIONS")]))
    return env


class SerialBed:
    """A test bed in `directory`, made and kept by serial_test_bed_tool."""

    def __init__(self, directory, tool=None):
        tool = tool or os.environ["QUILLBROOK_SERIAL_BED"]
        env = dict(os.environ, TMPDIR=directory)
        self.process = subprocess.Popen([tool], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, text=True)
        first = self.process.stdout.readline().strip()
        if not first.startswith("root "):
            self.close()
            raise RuntimeError(f"the serial test bed did not start: {first!r}")
        self.root = first.split(" ", 1)[1]
        self.names = []
        self.tools = os.path.join(directory, "bed-tools")
        self._write_tool_shims()

    def _write_tool_shims(self):
        """The bed's preload breaks the pseudo-terminal of a terminal emulator (xterm fails on
        TIOCGETP), so a terminal started by the program runs without it, and avrdude, wherever it
        is started, takes it up again."""
        os.makedirs(self.tools)
        shims = {
            "avrdude": f'exec env LD_PRELOAD={PRELOAD} "{shutil.which("avrdude")}" "$@"\n',
            "xterm": f'exec env -u LD_PRELOAD "{shutil.which("xterm")}" "$@"\n',
        }
        for name, body in shims.items():
            path = os.path.join(self.tools, name)
            with open(path, "w") as file:
                file.write("#!/bin/sh\n" + body)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)

    def _command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"serial test bed: {line!r}: {answer!r}")

    def add_port(self, device):
        """Gives `device` the first free name from /dev/ttyACM63 downward, as a USB port of the bed;
        returns that name."""
        for number in range(63, -1, -1):
            name = f"ttyACM{number}"
            if name not in self.names:
                self._command(f"port {name} {device}")
                self.names.append(name)
                return "/dev/" + name
        raise RuntimeError("no free name /dev/ttyACM0..63")

    def remove_port(self, path):
        name = os.path.basename(path)
        self._command(f"remove {name}")
        self.names.remove(name)

    def env(self):
        """What a program needs in its environment to see the bed instead of the machine's
        devices."""
        env = with_bed_preload({"LD_PRELOAD": os.environ.get("LD_PRELOAD", ""),
                                "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "")})
        env["UMOCKDEV_DIR"] = self.root
        env["PATH"] = self.tools + os.pathsep + os.environ.get("PATH", os.defpath)
        return env

    def close(self):
        try:
            self.process.stdin.close()  # the end of its input ends the bed
        except BrokenPipeError:  # it ended first (a Ctrl-C reaches it too)
            pass
        self.process.wait(timeout=30)
        self.process.stdout.close()
