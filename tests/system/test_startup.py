"""test_startup.py: the built program's start and end: the information box, placement, saved position."""

import os
import shutil
import subprocess
import unittest

from x11_session import SCREEN_HEIGHT, SCREEN_WIDTH, X11Session, read_bytes, read_ini, wait_for

CENTRED = ((SCREEN_WIDTH - 127) // 2, (SCREEN_HEIGHT - 220) // 2)
COLLAPSED = 56
EXPANDED = 212


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.session = X11Session()

    def tearDown(self):
        self.session.close()

    def files_written(self):
        # Every file the program left, beside the two programs the session put there.
        found = []
        for top in (self.session.program_dir, self.session.home):
            for folder, _, names in os.walk(top):
                found += [os.path.join(folder, n) for n in names
                          if n not in ("quillbrook", "quillbrook-runner")]
        return found

    def close_and_wait(self, process, window):
        self.session.send_close_request(window)
        self.assertEqual(process.wait(timeout=20), 0, process.stdout.read())

    def dismiss_info_box(self, process):
        """Presses Return in the information box until its program has ended."""
        def dismissed():
            # Qt may replace the box's native window right after showing it, so look it up anew
            # until a key press reaches the one that stays. A box already gone leaves a program
            # that is ending, which a loaded machine may take a while to finish.
            if process.poll() is not None:
                return True
            try:
                box = self.session.find_window("Quillbrook Info", timeout=2.0)
            except AssertionError:
                return False
            self.session.run_tool("xdotool", "key", "--window", str(box), "Return", check=False)
            try:
                process.wait(timeout=0.5)
            except subprocess.TimeoutExpired:
                return False
            return True

        wait_for(dismissed, timeout=20, what="the information box to be dismissed")

    def test_info_box_ends_with_zero_and_leaves_no_settings_file(self):
        process = self.session.start("/ih")
        self.dismiss_info_box(process)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(self.files_written(), [])

    def test_other_first_arguments_start_the_program(self):
        for args in (["/IH"], ["/ihx"], ["x", "/ih"], ['"/ih"x'], ["-platform", "xcb"]):
            with self.subTest(args=args):
                process = self.session.start(*args)
                window = self.session.find_window("Quillbrook")
                self.close_and_wait(process, window)

    def test_first_start_is_centred_and_close_writes_only_the_position(self):
        process = self.session.start()
        window = self.session.find_window("Quillbrook")
        left, top, width, _ = self.session.geometry(window)
        self.assertEqual((left, top, width), (*CENTRED, 127))
        self.assertEqual(self.files_written(), [], "start-up must write nothing")

        shown = self.session.geometry(window)
        self.close_and_wait(process, window)

        self.assertEqual(read_ini(self.session.settings_path),
                         [("position", [("Left", str(shown[0])), ("Top", str(shown[1])),
                                        ("Width", str(shown[2])), ("Height", str(shown[3]))])])
        self.assertEqual(self.files_written(), [self.session.settings_path])

    def test_second_start_opens_at_the_saved_position(self):
        with open(self.session.settings_path, "w") as file:
            file.write("; kept\n[position]\nLeft=-40\nTop=300\nWidth=127\n")
        before = read_bytes(self.session.settings_path)
        process = self.session.start()
        window = self.session.find_window("Quillbrook")
        left, top, width, _ = self.session.geometry(window)
        self.assertEqual((left, top, width), (-40, 300, 127))
        self.assertEqual(read_bytes(self.session.settings_path), before)
        self.close_and_wait(process, window)
        sections = read_ini(self.session.settings_path)
        self.assertEqual([name for name, _ in sections], ["position"])
        self.assertEqual(dict(sections[0][1])["Left"], "-40")
        self.assertTrue(read_bytes(self.session.settings_path).startswith(b"; kept\n"))

    def test_a_saved_position_on_no_screen_is_centred_and_written_only_at_the_close(self):
        # Left where a monitor unplugged since stood.
        with open(self.session.settings_path, "w") as file:
            file.write("[position]\nLeft=3000\nTop=200\nWidth=127\nHeight=56\n")
        before = read_bytes(self.session.settings_path)
        process = self.session.start()
        window = self.session.find_window("Quillbrook")
        self.assertEqual(self.session.geometry(window)[:3], (*CENTRED, 127))
        self.assertEqual(read_bytes(self.session.settings_path), before)
        self.close_and_wait(process, window)
        self.assertEqual(dict(read_ini(self.session.settings_path)[0][1])["Left"], str(CENTRED[0]))

    def test_runs_from_any_current_directory_with_the_settings_of_its_own_directory(self):
        elsewhere = os.path.join(self.session.root, "elsewhere")
        os.makedirs(elsewhere)
        with open(self.session.settings_path, "w") as file:
            file.write("[position]\nLeft=10\nTop=20\n")
        process = self.session.start(cwd=elsewhere)
        window = self.session.find_window("Quillbrook")
        self.assertEqual(self.session.geometry(window)[:2], (10, 20))
        self.close_and_wait(process, window)
        self.assertEqual(os.listdir(elsewhere), [])

    def windows_named(self, title):
        out = self.session.run_tool("xdotool", "search", "--onlyvisible", "--name",
                                    f"^{title}$", check=False)
        return out.split()

    def test_a_second_start_on_the_same_settings_brings_the_first_forward_and_ends(self):
        # The claim in the user's private runtime directory, and without one, where it is checked
        # by the holder's user id instead.
        for runtime in (self.session.runtime, ""):
            with self.subTest(runtime=runtime):
                env = {"XDG_RUNTIME_DIR": runtime}
                first = self.session.start(extra_env=env)
                window = self.session.find_window("Quillbrook")
                wait_for(lambda: self.session.geometry(window)[3] == COLLAPSED,
                         what="the collapse")

                second = self.session.start(extra_env=env)
                self.assertEqual(second.wait(timeout=20), 0, second.stdout.read())
                wait_for(lambda: self.session.geometry(window)[3] == EXPANDED,
                         what="the first expanded")
                self.assertEqual(self.windows_named("Quillbrook"), [str(window)])
                self.assertIsNone(first.poll())

                # The information box still opens beside the running panel.
                info = self.session.start("/ih", extra_env=env)
                self.dismiss_info_box(info)
                self.assertEqual(info.returncode, 0)
                self.close_and_wait(first, window)

    def test_panels_on_two_settings_files_run_side_by_side(self):
        other_dir = os.path.join(self.session.root, "other-program")
        os.makedirs(other_dir)
        other_program = os.path.join(other_dir, "quillbrook")
        shutil.copy2(self.session.program, other_program)
        first = self.session.start()
        self.session.find_window("Quillbrook")
        second = subprocess.Popen([other_program], env=self.session.env(), cwd=other_dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.session.processes.append(second)
        wait_for(lambda: len(self.windows_named("Quillbrook")) == 2, what="two panels")
        self.assertIsNone(first.poll())
        self.assertIsNone(second.poll())


if __name__ == "__main__":
    unittest.main()
