"""test_command_line.py: the built program's answers to --help, --version and an unknown option:
given at once, without a display, and without touching the settings."""

import os
import shutil
import subprocess
import tempfile
import unittest

BINARY = os.environ["QUILLBROOK_BINARY"]


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        # A copy in a directory of its own, where the program would keep its settings file.
        self.directory = tempfile.mkdtemp(prefix="quillbrook-cli-")
        self.addCleanup(shutil.rmtree, self.directory)
        self.program = os.path.join(self.directory, "quillbrook")
        shutil.copy2(BINARY, self.program)

    def run_program(self, *args):
        # No display at all: an answer that needed the window would fail to start.
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_CONFIG_HOME"] = os.path.join(self.directory, "config")
        result = subprocess.run([self.program, *args], env=env, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(sorted(os.listdir(self.directory)), ["quillbrook"], "nothing written")
        return result

    def test_help_and_version_answer_on_standard_output(self):
        for args in (["--help"], ["-h"], ["blink.hex", "--help"]):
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

    def test_an_unknown_option_is_an_error_with_the_usage(self):
        for option in ("--bogus", "-ih", "--help=yes"):
            with self.subTest(option=option):
                result = self.run_program(option)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                first, rest = result.stderr.split("\n", 1)
                self.assertEqual(first, f"quillbrook: unrecognized option '{option}'")
                self.assertTrue(rest.startswith("Usage: quillbrook [OPTION]\n"), rest)


if __name__ == "__main__":
    unittest.main()
