"""test_package_win32.py: the Windows packages of the build: the installer, installed silently
into a prefix, puts the program, avrdude and the licence texts under Program Files with a
Start-menu entry, the installed program keeps its settings in %APPDATA%, and the uninstaller takes
it all away again; the portable ZIP holds the same files in one folder, and the program unpacked
from it keeps its settings beside itself."""

import glob
import os
import subprocess
import tempfile
import unittest
import zipfile

from panel_session import PanelSession, read_ini
from wine_session import wait_for

PROGRAM_FILES = ["avrdude.conf", "avrdude.exe", "quillbrook.exe"]
# Where Windows lists the installed programs that it can remove.
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillbrook"
LICENCES = ["COPYING.avrdude", "SOURCE.avrdude.txt", "gcc-runtime.txt", "mingw-w64-runtime.txt"]


def tree(directory):
    """Every file below `directory`, as paths relative to it with forward slashes."""
    return sorted(os.path.relpath(os.path.join(parent, name), directory).replace(os.sep, "/")
                  for parent, _, names in os.walk(directory) for name in names)


class WindowsPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="quillbrook-windows-package-")
        config = os.path.join(os.environ["QUILLBROOK_BUILD_DIR"], "CPackConfig.cmake")
        result = subprocess.run(["cpack", "-G", "NSIS;ZIP", "--config", config, "-B",
                                 cls.scratch.name], capture_output=True, text=True, timeout=300)
        if result.returncode != 0:
            raise AssertionError(f"cpack failed: {result.stdout}{result.stderr}")
        cls.installer, = glob.glob(os.path.join(cls.scratch.name, "quillbrook-*-windows-x64.exe"))
        cls.zip, = glob.glob(os.path.join(cls.scratch.name, "quillbrook-*-windows-x64.zip"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def setUp(self):
        self.session = PanelSession("package", copy_program=False)
        self.addCleanup(self.session.close)

    def test_installs_starts_with_its_settings_in_app_data_and_uninstalls(self):
        session = self.session
        result = session.run(session.windows_path(self.installer), "/S", timeout=180)
        self.assertEqual(result.returncode, 0, result.stderr)
        installed = os.path.join(session.drive_c, "Program Files", "Quillbrook")
        self.assertEqual(tree(installed),
                         sorted(PROGRAM_FILES + ["Uninstall.exe"] +
                                [f"licences/{name}" for name in LICENCES]))
        start_menu = os.path.join(session.drive_c, "ProgramData", "Microsoft", "Windows",
                                  "Start Menu", "Programs", "Quillbrook")
        self.assertIn("Quillbrook.lnk", os.listdir(start_menu))
        entry = session.run("reg", "query", UNINSTALL_KEY, "/v", "UninstallString")
        self.assertIn('"C:\\Program Files\\Quillbrook\\Uninstall.exe"', entry.stdout)
        with open(os.path.join(installed, "licences", "SOURCE.avrdude.txt")) as note:
            self.assertRegex(note.read(), r"source\s+package\s+avrdude,\s+version\s+\S+-\S+")

        # Wine lets the program write in Program Files, as Windows lets an administrator; it
        # keeps its settings in the user's %APPDATA% all the same.
        session.start_program(os.path.join(installed, "quillbrook.exe"))
        self.assertEqual(session.close_program(), 0, session.output(session.process))
        settings = os.path.join(session.app_data, "Quillbrook", "quillbrook.ini")
        self.assertIn("position", read_ini(settings))
        self.assertNotIn("quillbrook.ini", os.listdir(installed))

        # The uninstaller copies itself elsewhere and ends at once; the copy removes the files.
        result = session.run(session.windows_path(os.path.join(installed, "Uninstall.exe")), "/S")
        self.assertEqual(result.returncode, 0, result.stderr)
        wait_for(lambda: not os.path.exists(installed) and not os.path.exists(start_menu), 60,
                 what="the uninstall")
        self.assertNotEqual(session.run("reg", "query", UNINSTALL_KEY).returncode, 0)
        # The user's settings stay for a later install.
        self.assertTrue(os.path.isfile(settings))

    def test_the_portable_zip_keeps_its_settings_beside_the_program(self):
        session = self.session
        with zipfile.ZipFile(self.zip) as archive:
            folders = {name.split("/")[0] for name in archive.namelist()}
            self.assertEqual(len(folders), 1, folders)
            archive.extractall(os.path.join(session.drive_c, "tools"))
        unpacked = os.path.join(session.drive_c, "tools", folders.pop())
        self.assertEqual(tree(unpacked),
                         sorted(PROGRAM_FILES + [f"licences/{name}" for name in LICENCES]))
        session.start_program(os.path.join(unpacked, "quillbrook.exe"))
        self.assertEqual(session.close_program(), 0, session.output(session.process))
        self.assertIn("position", read_ini(os.path.join(unpacked, "quillbrook.ini")))
        self.assertFalse(os.path.exists(os.path.join(session.app_data, "Quillbrook")))


if __name__ == "__main__":
    unittest.main()
