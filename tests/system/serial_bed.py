"""serial_bed.py: serial ports that the program under test finds through udev, in a private test bed
(umockdev) that needs no root and touches nothing outside its own directory."""

import json
import os
import shutil
import stat
import subprocess
import threading

PRELOAD = "libumockdev-preload.so.0"


def with_bed_preload(env):
    """`env` with the bed's preload library first; AddressSanitizer, which wants to come first
    itself, is told to accept it."""
    env = dict(env)
    env["LD_PRELOAD"] = ":".join(filter(None, [PRELOAD, env.get("LD_PRELOAD")]))
    env["ASAN_OPTIONS"] = ":".join(filter(None, ["verify_asan_link_order=0",
                                                 env.get("ASAN_OPTIONS")]))
    return env


class UsbIdentity:
    """What a USB device tells of itself: the ids as four hexadecimal digits, and its names."""

    def __init__(self, vendor_id, product_id, product, manufacturer):
        self.vendor_id = vendor_id
        self.product_id = product_id
        self.product = product
        self.manufacturer = manufacturer


class SerialBed:
    """A test bed in `directory`, made and kept by serial_test_bed_tool. Safe to use from several
    threads: a simulated board's process changes its ports while a test looks at them."""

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
        self._lock = threading.Lock()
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

    def free_name(self, taken=()):
        """The first name from /dev/ttyACM63 downward that neither the bed nor `taken` uses."""
        taken = {os.path.basename(path) for path in taken}
        with self._lock:
            for number in range(63, -1, -1):
                name = f"ttyACM{number}"
                if name not in self.names and name not in taken:
                    return "/dev/" + name
        raise RuntimeError("no free name /dev/ttyACM0..63")

    def add_port(self, device, usb=None, path=None):
        """Adds `device` as a USB port of the bed, under `path` or else the first free name; with
        `usb` (a UsbIdentity) it shows that identity, else a simulated Uno's. Returns its path."""
        path = path or self.free_name()
        name = os.path.basename(path)
        if usb is None:
            line = f"port {name} {device}"
        else:
            names = " ".join(json.dumps(text, ensure_ascii=False)
                             for text in (usb.product, usb.manufacturer))
            line = f"usb {name} {device} {usb.vendor_id} {usb.product_id} {names}"
        with self._lock:
            if name in self.names:
                raise RuntimeError(f"serial test bed: {path} is there already")
            self._command(line)
            self.names.append(name)
        return "/dev/" + name

    def remove_port(self, path):
        name = os.path.basename(path)
        with self._lock:
            self._command(f"remove {name}")
            self.names.remove(name)

    def ports(self):
        """The paths of the ports the bed has now."""
        with self._lock:
            return sorted("/dev/" + name for name in self.names)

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
