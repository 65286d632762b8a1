"""test_install.py: `cmake --install` of the built program into a scratch prefix: the program and
its runner in bin/, a valid desktop entry, the icon at every size of the hicolor theme, and the
installed program answering."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

from x11_session import X11Session

THEME_SIZES = (16, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="quillbrook-install-")
        self.addCleanup(shutil.rmtree, self.prefix)
        result = subprocess.run(["cmake", "--install", os.environ["QUILLBROOK_BUILD_DIR"],
                                 "--prefix", self.prefix], capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_the_program_its_menu_entry_and_icons_are_where_a_desktop_looks(self):
        for program in ("quillbrook", "quillbrook-runner"):
            self.assertTrue(os.access(self.installed("bin", program), os.X_OK), program)
        desktop = self.installed("share", "applications", "quillbrook.desktop")
        result = subprocess.run(["desktop-file-validate", desktop], capture_output=True,
                                text=True, timeout=30)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        with open(desktop) as file:
            entry = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
        self.assertEqual((entry["Exec"], entry["Icon"]), ("quillbrook", "quillbrook"))
        for size in THEME_SIZES:
            icon = self.installed("share", "icons", "hicolor", f"{size}x{size}", "apps",
                                  "quillbrook.png")
            self.assertEqual(png_size(icon), (size, size), icon)

    def test_the_installed_program_keeps_its_settings_in_the_users_config(self):
        session = X11Session()  # for its display and a home of its own
        self.addCleanup(session.close)
        status, output = session.show_and_close(self.installed("bin", "quillbrook"))
        self.assertEqual(status, 0, output)
        # The position written at the close lands in $XDG_CONFIG_HOME, although bin/ is writable
        # here, as ~/.local/bin is.
        self.assertTrue(os.path.exists(session.config_settings_path), os.listdir(session.home))
        self.assertFalse(os.path.exists(self.installed("bin", "quillbrook.ini")))

    def test_the_installed_program_answers(self):
        result = subprocess.run([self.installed("bin", "quillbrook"), "--version"],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("quillbrook "), result.stdout)


if __name__ == "__main__":
    unittest.main()
