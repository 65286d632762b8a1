"""test_touch_wine.py: the 1200-baud touch of the Windows build, run under Wine on a COM port that
Wine maps to a pseudo-terminal, seen from the pseudo-terminal's side."""

import os
import subprocess
import tempfile
import termios
import unittest

# Far above the ports a machine has, so that a real serial port of the prefix is never taken.
BOARD_COM = "COM211"
MISSING_COM = "COM212"
FILE_COM = "COM213"


def wine(*arguments, timeout=120):
    """Runs a program under Wine and returns its status and output, through files and not pipes:
    the services Wine starts for the server inherit them and would hold a pipe open."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        status = subprocess.run(["wine", *arguments], stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(arguments, status, out.read(), err.read())


def holders(device):
    """The processes that have `device` open."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fds = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for fd in fds:
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") == device:
                    found.append(int(pid))
            except OSError:
                pass
    return found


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
        result = wine(self.tool, BOARD_COM)
        self.assertEqual((result.returncode, result.stdout), (0, "done\n"), result.stderr)

        # On Linux the other end reads the port side's settings.
        settings = termios.tcgetattr(master)
        self.assertEqual((settings[4], settings[5]), (termios.B1200, termios.B1200))
        # Nobody keeps the port, the wine server neither: avrdude opens it next.
        self.assertEqual(holders(device), [])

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
                result = wine(self.tool, port)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stdout.startswith(reason), result.stdout)
        with open(file) as written:
            self.assertEqual(written.read(), ":00000001FF\n")


if __name__ == "__main__":
    unittest.main()
