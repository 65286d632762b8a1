"""leonardo_process.py: runs the simulated Leonardo (leonardo_board) for a test and keeps a serial
test bed in step with the ports it shows, as udev shows a real one's ports come and go."""

import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "system"))
from serial_bed import UsbIdentity  # noqa: E402

FLASH_SIZE = 32 * 1024
# The part of the flash a sketch may take: the top 4 KiB hold the bootloader, which it guards.
APPLICATION_SIZE = 28 * 1024
LEONARDO = UsbIdentity("2341", "8036", "Arduino Leonardo", "Arduino LLC")
LEONARDO_BOOTLOADER = UsbIdentity("2341", "0036", "Arduino Leonardo bootloader", "Arduino LLC")
# How long a real Leonardo's bootloader takes to show up on USB after the sketch's port went.
ENUMERATION_DELAY = 0.5

_TOUCHER = """
import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
settings = termios.tcgetattr(fd)
settings[4] = settings[5] = getattr(termios, "B" + sys.argv[2])
termios.tcsetattr(fd, termios.TCSANOW, settings)
os.close(fd)
"""


def touch(port, env, baud=1200):
    """Opens `port`, sets it to `baud` and closes it, in a process of its own with `env` (the bed's,
    so that it finds the port where the program would), as a host asks a native USB board for its
    bootloader."""
    result = subprocess.run([sys.executable, "-c", _TOUCHER, port, str(baud)], env=env,
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"cannot touch {port} at {baud} baud: {result.stderr}")


class LeonardoProcess:
    """One leonardo_board process whose ports appear in `bed` (a SerialBed) as a Leonardo's would.

    The sketch's port is in the bed as `sketch_port` with the Leonardo's USB identity. Once a host
    has closed it at 1200 baud, the board reports "touched" and the port leaves the bed; the
    bootloader's port joins it ENUMERATION_DELAY later under another name, with the bootloader's
    identity, as `bootloader_port`; when the bootloader leaves, its port goes and the sketch's port
    comes back under its old name.

    Every report of the board becomes an event (kind, detail), kept in `events` with its time in
    time.monotonic() once the bed shows what it reports: "sketch" (the bed's path), "closed" (the
    speed of a close that was no touch), "touched", "touch ignored", "bootloader" (the bed's path),
    "programmed" (the count of sessions), "left". wait(kind) returns the detail of the next event of
    that kind not yet waited for.
    """

    def __init__(self, directory, bed, binary=None, ignore_touch=False, bootloader_timeout=None,
                 enumeration_delay=ENUMERATION_DELAY, start_timeout=10.0):
        self.binary = binary or os.environ["QUILLBROOK_LEONARDO_BOARD"]
        self.bed = bed
        self.enumeration_delay = enumeration_delay
        self.flash_path = os.path.join(directory, "leonardo-flash.bin")
        self.error_path = os.path.join(directory, "leonardo-errors.txt")
        self.sketch_port = None
        self.bootloader_port = None
        self.events = []
        self._in_bed = set()
        self._waited = {}
        self._failure = None
        self._bed_failure = None
        self._changed = threading.Condition()
        command = [self.binary, self.flash_path]
        if ignore_touch:
            command.append("--ignore-touch")
        if bootloader_timeout is not None:
            command += ["--bootloader-timeout-ms", str(int(bootloader_timeout * 1000))]
        with open(self.error_path, "w") as errors:
            self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors,
                                            text=True)
        self._reader = threading.Thread(target=self._follow, daemon=True)
        self._reader.start()
        try:
            self.wait("sketch", start_timeout)
        except AssertionError:
            self.stop()
            raise

    def _follow(self):
        try:
            for line in self.process.stdout:
                kind, detail = self._apply(line.rstrip("\n"))
                at = time.monotonic()
                if kind == "touched":
                    self._touched_at = at
                self._record(at, kind, detail)
        except Exception as error:  # shown by the next wait and by stop, not lost with this thread
            with self._changed:
                self._bed_failure = f"keeping the bed in step failed: {error!r}"
                self._failure = self._bed_failure
                self._changed.notify_all()
        with self._changed:
            self._failure = self._failure or "the board ended"
            self._changed.notify_all()

    def _apply(self, line):
        """Brings the bed in line with one report; returns the event it makes."""
        kind, _, detail = line.partition(" ")
        if kind == "sketch":
            # The first free name at first, and the same name whenever it comes back.
            self.sketch_port = self._add(detail, LEONARDO, self.sketch_port)
            return kind, self.sketch_port
        if kind == "touched":
            self._remove(self.sketch_port)
        elif kind == "bootloader":
            time.sleep(max(0.0, self._touched_at + self.enumeration_delay - time.monotonic()))
            path = self.bed.free_name(taken=[self.sketch_port])
            self.bootloader_port = self._add(detail, LEONARDO_BOOTLOADER, path)
            return kind, self.bootloader_port
        elif kind == "left":
            self._remove(self.bootloader_port)
            self.bootloader_port = None
        elif kind in ("programmed", "closed"):
            return kind, int(detail)
        elif line == "touch ignored":
            return line, None
        else:
            raise RuntimeError(f"unknown report from the board: {line!r}")
        return kind, None

    def _add(self, device, usb, path):
        path = self.bed.add_port(device, usb, path)
        self._in_bed.add(path)
        return path

    def _remove(self, path):
        self.bed.remove_port(path)
        self._in_bed.discard(path)

    def _record(self, at, kind, detail):
        with self._changed:
            self.events.append((at, kind, detail))
            self._changed.notify_all()

    def wait(self, kind, timeout=10.0):
        """The detail of the next event of `kind` not yet waited for, once it has come."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                seen = [detail for _, event, detail in self.events if event == kind]
                if len(seen) > self._waited.get(kind, 0):
                    self._waited[kind] = self._waited.get(kind, 0) + 1
                    return seen[self._waited[kind] - 1]
                if self._failure is not None:
                    raise AssertionError(f"no {kind!r}: {self._failure}; {self.errors()}")
                if not self._changed.wait(deadline - time.monotonic()):
                    raise AssertionError(f"no {kind!r} from the board in {timeout} s; "
                                         f"events {self.kinds()}; {self.errors()}")

    def kinds(self):
        """The kinds of the events so far, in order."""
        with self._changed:
            return [kind for _, kind, _ in self.events]

    def time_of(self, kind, nth=1):
        """When the `nth` event of `kind` came, in time.monotonic()."""
        with self._changed:
            return [at for at, event, _ in self.events if event == kind][nth - 1]

    def flash(self):
        with open(self.flash_path, "rb") as file:
            return file.read()

    def errors(self):
        with open(self.error_path) as file:
            return file.read()

    def stop(self, timeout=10.0):
        """Ends the board, takes its ports out of the bed, and returns its exit status; raises when
        the bed could not follow the board."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=timeout)
        self._reader.join(timeout=timeout)
        self.process.stdout.close()
        for path in list(self._in_bed):
            self._remove(path)
        if self._bed_failure is not None:
            raise AssertionError(self._bed_failure)
        return status
