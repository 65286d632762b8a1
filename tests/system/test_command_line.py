"""test_command_line.py: the built program's command line: --help and --version answered at once,
without a display and without touching the settings; any other argument starts the panel, an
unknown option named on standard error; no display at all is one plain line and status 1."""

import os
import shutil
import subprocess
import tempfile
import unittest

from x11_session import X11Session

BINARY = os.environ["QUILLBROOK_BINARY"]


def unused_display():
    """A display name no X server answers on: the first number without a socket."""
    number = 90
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        # A copy in a directory of its own, where the program would keep its settings file.
        self.directory = tempfile.mkdtemp(prefix="quillbrook-cli-")
        self.addCleanup(shutil.rmtree, self.directory)
        self.program = os.path.join(self.directory, "quillbrook")
        shutil.copy2(BINARY, self.program)

    def run_program(self, *args, display=None):
        # No display at all unless one is named: an answer that needed the window fails to start.
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        if display is not None:
            env["DISPLAY"] = display
        env["XDG_CONFIG_HOME"] = os.path.join(self.directory, "config")
        result = subprocess.run([self.program, *args], env=env, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(sorted(os.listdir(self.directory)), ["quillbrook"], "nothing written")
        return result

    def test_help_and_version_answer_on_standard_output(self):
        for args in (["--help"], ["blink.hex", "--help"], ["--bogus", "--help"]):
            with self.subTest(args=args):
                result = self.run_program(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("Usage: quillbrook [OPTION]\n"),
                                result.stdout)
                self.assertIn("--version", result.stdout)
                self.assertEqual(result.stderr, "")
        result = self.run_program("--version")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"^quillbrook \d+\.\d+\.\d+\n$")
        self.assertEqual(result.stderr, "")

    def test_without_a_display_one_line_says_so_and_the_status_is_one(self):
        # Unset, and set to a display nobody serves: neither aborts with Qt's plugin talk.
        for display in (None, unused_display()):
            with self.subTest(display=display):
                result = self.run_program(display=display)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertRegex(result.stderr, r"^quillbrook: no display found( \(.+\))?\n$")

    def test_an_unknown_option_is_named_and_the_start_goes_on(self):
        # Without a display the start goes on as far as the display: the option named first.
        result = self.run_program("-ih", "blink.hex", "--bogus")
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(lines[:2], ["quillbrook: ignoring unknown option '-ih'",
                                     "quillbrook: ignoring unknown option '--bogus'"])
        self.assertRegex(lines[2], r"^quillbrook: no display found")
        self.assertEqual(len(lines), 3, result.stderr)

    def test_an_unknown_option_starts_the_panel_and_a_normal_run_ends_with_zero(self):
        session = X11Session()
        self.addCleanup(session.close)
        for option in ("-ih", "--bogus", "--help=yes", "-h"):
            with self.subTest(option=option):
                process = session.start(option)
                session.send_close_request(session.find_window("Quillbrook"))
                self.assertEqual(process.wait(timeout=20), 0)
                output = process.stdout.read().decode(errors="replace").splitlines()
                named = [line for line in output if "unknown option" in line]
                self.assertEqual(named, [f"quillbrook: ignoring unknown option '{option}'"],
                                 output)


if __name__ == "__main__":
    unittest.main()
