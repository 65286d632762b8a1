"""test_check_layers.py: the build's layering check, on small source trees of its own, and on the
project's real sources with one include against the layering added."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(SOURCE_DIR, "cmake", "check_layers.py")


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quillbrook-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        self.layers = {}  # target -> (links, files)

    def write(self, path, *includes):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as file:
            file.write("#pragma once\n#include <vector>\n")
            file.writelines(f'#include "{include}"\n' for include in includes)
        return full

    def library(self, target, links, *files):
        self.layers[target] = (links, [os.path.join(self.root, f) for f in files])

    def check(self):
        layers = os.path.join(self.root, "layers.txt")
        with open(layers, "w") as file:
            for target, (links, files) in self.layers.items():
                file.write(f"{target}\t{';'.join(links)}\t{';'.join(files)}\n")
        return subprocess.run([sys.executable, CHECK, layers, self.root], capture_output=True,
                              text=True, timeout=60)

    def three_layers(self, base_includes=(), top_includes=()):
        self.write("base/a.h", *base_includes)
        self.write("mid/b.h", "base/a.h")
        self.write("top/c.cpp", "top/c.h", *top_includes)
        self.write("top/c.h", "mid/b.h")
        self.write("generated.cpp", "moc_c.cpp")  # the build's own files are not judged
        self.library("base", [], "base/a.h")
        self.library("mid", ["base"], "mid/b.h")
        self.library("top", ["mid"], "top/c.cpp", "top/c.h", "generated.cpp")

    def test_includes_down_the_links_pass(self):
        # top reaches base only through mid: a link's links count too.
        self.three_layers(top_includes=["base/a.h"])
        result = self.check()
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_an_include_against_the_links_fails_naming_it(self):
        for includes, expected in (
                (["top/c.h"], 'base/a.h (base): "top/c.h" is in top, which base does not link'),
                (["mid/b.h"], 'base/a.h (base): "mid/b.h" is in mid, which base does not link')):
            with self.subTest(includes=includes):
                self.three_layers(base_includes=includes)
                result = self.check()
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stderr)

    def test_a_header_of_no_library_fails(self):
        self.three_layers(top_includes=["stray/d.h"])
        self.write("stray/d.h")
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn('"stray/d.h" belongs to no library', result.stderr)

    def front_ends(self, includer, *includes):
        """Both front ends over the shared ui/ and the core, with links that would let anything
        through: only the folders can tell what is wrong."""
        files = {"app/p.h": [], "ui/s.h": [], "ui/qt/q.h": ["ui/s.h"], "ui/win32/w.h": ["ui/s.h"]}
        files.setdefault(includer, []).extend(includes)
        for path, own in files.items():
            self.write(path, *own)
        every = ["core", "shared", "qt", "win32"]
        for target, prefix in (("core", "app/"), ("shared", "ui/s"), ("qt", "ui/qt/"),
                               ("win32", "ui/win32/")):
            self.library(target, [other for other in every if other != target],
                         *[path for path in files if path.startswith(prefix)])

    def test_each_front_end_keeps_to_itself_over_what_ui_shares(self):
        passing = (("ui/qt/q.cpp", ["ui/qt/q.h", "ui/s.h", "app/p.h"]),
                   ("ui/win32/w.cpp", ["ui/win32/w.h", "ui/s.h", "app/p.h"]),
                   ("ui/s.cpp", ["ui/s.h", "app/p.h"]))
        for includer, includes in passing:
            with self.subTest(includer=includer):
                self.front_ends(includer, *includes)
                result = self.check()
                self.assertEqual((result.returncode, result.stderr), (0, ""))

        failing = (
            ("app/p.h", "ui/s.h", '"ui/s.h" is in ui/, which only the front ends include'),
            ("app/p.h", "ui/qt/q.h", '"ui/qt/q.h" is in ui/, which only the front ends include'),
            ("ui/s.h", "ui/qt/q.h",
             '"ui/qt/q.h" is of the front end in ui/qt/, which only that front end includes'),
            ("ui/win32/w.cpp", "ui/qt/q.h",
             '"ui/qt/q.h" is of the front end in ui/qt/, which only that front end includes'),
            ("ui/qt/q.cpp", "ui/win32/w.h",
             '"ui/win32/w.h" is of the front end in ui/win32/, which only that front end includes'))
        for includer, included, expected in failing:
            with self.subTest(includer=includer, included=included):
                self.layers = {}
                self.front_ends(includer, included)
                result = self.check()
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{includer} (", result.stderr)
                self.assertIn(expected, result.stderr)

    def test_the_projects_own_lower_folder_reaching_up_fails_the_build(self):
        """The real layering file of a configured build, with one include against it added."""
        build = os.environ.get("QUILLBROOK_BUILD_DIR")
        if not build:
            self.skipTest("needs QUILLBROOK_BUILD_DIR")
        shutil.copytree(SOURCE_DIR, os.path.join(self.root, "src"),
                        ignore=shutil.ignore_patterns("build", ".git"))
        layers = os.path.join(self.root, "layers.txt")
        with open(os.path.join(build, "layers.txt")) as source, open(layers, "w") as target:
            target.write(source.read().replace(SOURCE_DIR + "/", self.root + "/src/"))
        check = [sys.executable, CHECK, layers, os.path.join(self.root, "src")]
        self.assertEqual(subprocess.run(check, capture_output=True, timeout=60).returncode, 0)

        reaching_up = (
            ("watch/hex_watch.h", "settings/settings_file.h",
             'watch/hex_watch.h (quillbrook_watch): "settings/settings_file.h" is in '
             'quillbrook_settings'),
            # Running a program knows nothing of avrdude's launch above it.
            ("process/run_end.h", "flash/avrdude_launcher.h",
             'process/run_end.h (quillbrook_process): "flash/avrdude_launcher.h" is in '
             'quillbrook_flash'))
        for includer, included, expected in reaching_up:
            with self.subTest(includer=includer):
                path = os.path.join(self.root, "src", includer)
                with open(path, encoding="utf-8") as header:
                    original = header.read()
                with open(path, "w", encoding="utf-8") as header:
                    header.write(original + f'#include "{included}"\n')
                result = subprocess.run(check, capture_output=True, text=True, timeout=60)
                with open(path, "w", encoding="utf-8") as header:
                    header.write(original)
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stderr)


if __name__ == "__main__":
    unittest.main()
