"""test_avrdude_windows.py: the avrdude.exe of the Windows build, run under Wine, programs the
simulated board through a COM port that Wine maps to the board's pseudo-terminal."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

from board_process import FLASH_SIZE, BoardProcess
from intel_hex import differences, flash_image, write_hex

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from wine_program import run_under_wine  # noqa: E402

# Far above the ports a machine has, so that a real serial port of the prefix is never taken.
BOARD_COM = "COM201"
MISSING_COM = "COM202"


class AvrdudeUnderWineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exe = os.environ["QUILLBROOK_WINDOWS_AVRDUDE"]
        prefix = os.environ["WINEPREFIX"]
        cls.dosdevices = os.path.join(prefix, "dosdevices")
        # One server for every run, started before the prefix is made or brought up to date, and
        # Wine's services started once by wineboot: otherwise each run pays seconds for both, more
        # so while a COM link is in the prefix.
        os.makedirs(prefix, exist_ok=True)
        subprocess.run(["wineserver", "-p"], check=True, timeout=60)
        cls.addClassCleanup(subprocess.run, ["wineserver", "-k"], timeout=60)
        result = run_under_wine("wineboot", "-i", timeout=300)
        if not os.path.isdir(cls.dosdevices):
            raise RuntimeError(f"wineboot made no prefix: {result.stderr[-2000:]}")

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="quillbrook-avrdude-windows-")
        self.board = BoardProcess(self.directory)
        self.random = random.Random(0xA7D)
        # Wine resolves COMn through a link of that name in the prefix's dosdevices, looked up at
        # each open, so the link alone maps the port; no restart of the wine server is needed.
        self.link = os.path.join(self.dosdevices, BOARD_COM.lower())
        if os.path.lexists(self.link):
            os.remove(self.link)
        os.symlink(self.board.device, self.link)

    def tearDown(self):
        os.remove(self.link)
        status = self.board.stop()
        errors = self.board.errors()
        shutil.rmtree(self.directory, ignore_errors=True)
        self.assertEqual(status, 0, errors)

    def hex_file(self, data, address):
        """A HEX file of `data` at `address`, named by its Windows path as the program names it."""
        path = os.path.join(self.directory, f"firmware-{address:04x}.hex")
        write_hex(path, data, address)
        return run_under_wine("winepath", "-w", path).stdout.strip()

    def avrdude(self, port, hex_path, erase=True):
        # No -C: the exe finds the avrdude.conf that lies beside it, as it does when the program
        # starts it from the program's own directory.
        return run_under_wine(self.exe, "-c", "arduino", "-p", "m328p", "-P", port, "-b",
                              "115200", *([] if erase else ["-D"]), "-U",
                              f"flash:w:{hex_path}:i")

    def test_tells_its_version_and_reads_the_configuration_beside_it(self):
        result = run_under_wine(self.exe, "-v", "-p", "m328p", "-c", "arduino", "-P", BOARD_COM,
                                "-n")
        # The release's own number alone: a build that took a commit of another repository for
        # its own would add a date and a hash to it.
        self.assertRegex(result.stderr, r"avrdude: Version \d+\.\d+(\.\d+)?\n")
        conf = run_under_wine("winepath", "-w",
                              os.path.join(os.path.dirname(self.exe), "avrdude.conf"))
        self.assertIn(f"System wide configuration file is {conf.stdout.strip()}\n", result.stderr)
        self.assertIn("Using Programmer              : arduino", result.stderr)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_writes_and_verifies_the_file_over_the_com_port(self):
        # Neither length is a whole number of pages, and the second starts inside a page and is
        # written without erase, so the rest of the first stays.
        runs = [("chip erase", 0x0100, self.firmware(3001), True),
                ("no erase, over the first", 0x0A31, self.firmware(2222), False)]
        expected = flash_image(FLASH_SIZE, [])
        for session, (what, address, data, erase) in enumerate(runs, start=1):
            with self.subTest(what):
                result = self.avrdude(BOARD_COM, self.hex_file(data, address), erase)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"{len(data)} bytes of flash verified", result.stderr)
                expected = flash_image(FLASH_SIZE, [(address, data)],
                                       base=None if erase else expected)
                self.board.wait_programmed(session)
                self.assertEqual(differences(self.board.flash(), expected), "")

    def test_a_failed_run_says_why_and_leaves_the_board_as_it_was(self):
        first = self.firmware(700)
        self.assertEqual(self.avrdude(BOARD_COM, self.hex_file(first, 0)).returncode, 0)
        self.board.wait_programmed(1)
        before = self.board.flash()
        self.assertEqual(differences(before, flash_image(FLASH_SIZE, [(0, first)])), "")
        # Without erase, as an erase would come before the file is read.
        cases = [
            ("a port that does not exist", MISSING_COM, self.firmware(100),
             f"cannot open port \\\\.\\{MISSING_COM}"),
            ("a file bigger than the flash", BOARD_COM, self.firmware(FLASH_SIZE + 1),
             "out of range"),
        ]
        for what, port, data, reason in cases:
            with self.subTest(what):
                result = self.avrdude(port, self.hex_file(data, 0), erase=False)
                self.assertNotEqual(result.returncode, 0, result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertEqual(self.board.flash(), before)

    def firmware(self, size):
        return bytes(self.random.randrange(256) for _ in range(size))


if __name__ == "__main__":
    unittest.main()
