"""test_install.py: `cmake --install` of the built program into a scratch prefix: the program and
its runner in bin/, a valid desktop entry and AppStream metainfo, the icon at every size of the
hicolor theme, and the installed program answering."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from x11_session import X11Session

THEME_SIZES = (16, 24, 32, 48, 64, 128, 256)
SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
METAINFO = "org.quillbrook.quillbrook.metainfo.xml"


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

    def validate_metainfo(self, path):
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return ElementTree.parse(path).getroot()

    def test_the_metainfo_is_valid_and_names_this_release(self):
        component = self.validate_metainfo(self.installed("share", "metainfo", METAINFO))
        self.assertEqual(component.findtext("launchable"), "quillbrook.desktop")
        self.assertTrue(os.path.exists(self.installed("share", "applications",
                                                      component.findtext("launchable"))))
        version = subprocess.run([self.installed("bin", "quillbrook"), "--version"],
                                 capture_output=True, text=True, timeout=30).stdout.split()[-1]
        self.assertEqual(component.find("releases/release").get("version"), version,
                         "the newest release listed is the one built")

    def test_given_the_projects_address_the_metainfo_shows_the_screenshots(self):
        written = os.path.join(self.prefix, METAINFO)
        result = subprocess.run(
            ["cmake", f"-DTEMPLATE={SOURCE_DIR}/assets/{METAINFO}.in", f"-DOUTPUT={written}",
             "-DPUBLIC_URL=https://quillbrook.example/files/", "-P",
             f"{SOURCE_DIR}/assets/write_metainfo.cmake"],
            capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        component = self.validate_metainfo(written)
        self.assertEqual(component.findtext("url"), "https://quillbrook.example/files")
        images = [image.text for image in component.iter("image")]
        self.assertEqual(len(images), 2)
        for image in images:
            relative = image.removeprefix("https://quillbrook.example/files/")
            self.assertTrue(os.path.isfile(os.path.join(SOURCE_DIR, relative)), image)

        result = subprocess.run(
            ["cmake", f"-DTEMPLATE={SOURCE_DIR}/assets/{METAINFO}.in", f"-DOUTPUT={written}",
             "-DPUBLIC_URL=http://quillbrook.example", "-P",
             f"{SOURCE_DIR}/assets/write_metainfo.cmake"],
            capture_output=True, text=True, timeout=60)
        self.assertNotEqual(result.returncode, 0, "a plain http address is refused")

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
