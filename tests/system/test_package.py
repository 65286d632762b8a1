"""test_package.py: the Debian package of the built program: its dependencies, and the program
unpacked from it into a scratch root (dpkg -x) showing its window and keeping its settings under
XDG_CONFIG_HOME."""

import glob
import os
import subprocess
import tempfile
import unittest

from x11_session import X11Session


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="quillbrook-package-")
        config = os.path.join(os.environ["QUILLBROOK_BUILD_DIR"], "CPackConfig.cmake")
        result = subprocess.run(["cpack", "-G", "DEB", "--config", config, "-B",
                                 cls.scratch.name], capture_output=True, text=True, timeout=300)
        if result.returncode != 0:
            raise AssertionError(f"cpack failed: {result.stdout}{result.stderr}")
        cls.package, = glob.glob(os.path.join(cls.scratch.name, "quillbrook_*.deb"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.package, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def test_depends_on_what_it_links_starts_and_draws_with(self):
        depends = [alternative.strip() for alternative in self.field("Depends").split(",")]
        names = [dependency.split()[0] for dependency in depends]
        for needed in ("avrdude", "fonts-liberation2", "libqt6widgets6", "libqt6gui6",
                       "libqt6core6", "libudev1"):
            self.assertIn(needed, names)
        self.assertIn("xterm | x-terminal-emulator", depends)
        self.assertEqual(self.field("Package"), "quillbrook")

    def test_the_unpacked_program_shows_its_window_and_keeps_its_settings_in_the_users_config(self):
        session = X11Session()
        self.addCleanup(session.close)
        root = os.path.join(session.root, "unpacked")
        subprocess.run(["dpkg", "-x", self.package, root], check=True, timeout=60)
        self.assertTrue(os.access(os.path.join(root, "usr", "bin", "quillbrook-runner"), os.X_OK))
        status, output = session.show_and_close(os.path.join(root, "usr", "bin", "quillbrook"))
        self.assertEqual(status, 0, output)
        self.assertTrue(os.path.exists(session.config_settings_path))
        # Nothing beside the program, although its directory is writable here.
        self.assertEqual(sorted(os.listdir(os.path.join(root, "usr", "bin"))),
                         ["quillbrook", "quillbrook-runner"])


if __name__ == "__main__":
    unittest.main()
