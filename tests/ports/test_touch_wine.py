"""test_touch_wine.py: the 1200-baud touch of the Windows build, run under Wine on a COM port that
Wine maps to a pseudo-terminal, seen from the pseudo-terminal's side."""

import os
import sys
import tempfile
import termios
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "board"))

from board_process import processes_holding  # noqa: E402
from wine_program import run_under_wine  # noqa: E402

# Far above the ports a machine has, so that a real serial port of the prefix is never taken.
BOARD_COM = "COM211"
MISSING_COM = "COM212"
FILE_COM = "COM213"


class TouchUnderWineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tool = os.environ["QUILLBROOK_TOUCH_TOOL"]
        cls.dosdevices = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
        if not os.path.isdir(cls.dosdevices):
            raise RuntimeError(f"no Wine prefix at {os.environ['WINEPREFIX']}: run wineboot first")

    def map_port(self, name, target):
        # Wine resolves COMn through a link of that name in the prefix's dosdevices, looked up at
        # each open: the link alone maps the port, with no restart of the wine server.
        link = os.path.join(self.dosdevices, name.lower())
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(target, link)
        self.addCleanup(os.remove, link)

    def test_leaves_the_pseudo_terminal_at_1200_baud_and_closed(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        device = os.ttyname(slave)
        os.close(slave)
        settings = termios.tcgetattr(master)
        settings[4] = settings[5] = termios.B115200
        termios.tcsetattr(master, termios.TCSANOW, settings)
        self.map_port(BOARD_COM, device)

        # Wine drops DTR with an ioctl a pseudo-terminal refuses: no failure, as on a real port
        # without modem lines.
        result = run_under_wine(self.tool, BOARD_COM)
        self.assertEqual((result.returncode, result.stdout), (0, "done\n"), result.stderr)

        # On Linux the other end reads the port side's settings.
        settings = termios.tcgetattr(master)
        self.assertEqual((settings[4], settings[5]), (termios.B1200, termios.B1200))
        # Nobody keeps the port, the wine server neither: avrdude opens it next.
        self.assertEqual(processes_holding(device), [])

    def test_says_why_where_there_is_no_port_to_touch(self):
        directory = tempfile.mkdtemp(prefix="quillbrook-touch-")
        self.addCleanup(os.rmdir, directory)
        file = os.path.join(directory, "firmware.hex")
        with open(file, "w") as out:
            out.write(":00000001FF\n")
        self.addCleanup(os.remove, file)
        self.map_port(FILE_COM, file)
        cases = [
            ("a port that is not there", MISSING_COM,
             "failed: port not found - is the board plugged in?\n"),
            ("a port whose device is gone", BOARD_COM,
             "failed: port not found - is the board plugged in?\n"),
            ("a port that is a file", FILE_COM,
             "failed: the port's settings could not be read: "),
        ]
        self.map_port(BOARD_COM, os.path.join(directory, "ttyACM0"))
        for what, port, reason in cases:
            with self.subTest(what):
                result = run_under_wine(self.tool, port)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stdout.startswith(reason), result.stdout)
        with open(file) as written:
            self.assertEqual(written.read(), ":00000001FF\n")


if __name__ == "__main__":
    unittest.main()
