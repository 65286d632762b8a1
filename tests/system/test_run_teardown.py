"""test_run_teardown.py: no avrdude outlives the panel, whatever ends it. The built program runs a
stand-in avrdude that hangs and leaves a process of its own behind (as a programmer's helper
might); after a close by signal, a kill outright, or the next flash, none of them is left. A close
request during a run with log waits for avrdude's end instead; closing the log's terminal ends
avrdude, and the terminal, at once."""

import os
import signal
import time
import unittest

from x11_session import X11Session, read_ini, wait_for

FRAME = 1
STATUS_PICTURE = (20, 20)
CLOSE_BUTTON = (116, 10)
COLLAPSED = 56

# Records its pid and its child's, says something on its error output, then waits for ever, or
# for $FAKE_AVRDUDE_SECONDS, after which it leaves a file "ended" and exits 0 (its child is left
# for the runner to end).
FAKE_AVRDUDE = """#!/usr/bin/env python3
import os, subprocess, sys, time
directory = os.environ["FAKE_AVRDUDE_DIR"]
child = subprocess.Popen(["sleep", "1000"])
with open(os.path.join(directory, "pids.partial"), "w") as file:
    file.write(f"{os.getpid()} {child.pid}\\n")
os.rename(os.path.join(directory, "pids.partial"), os.path.join(directory, "pids"))
sys.stderr.write("avrdude: writing flash\\n")
sys.stderr.flush()
seconds = os.environ.get("FAKE_AVRDUDE_SECONDS")
if seconds:
    time.sleep(float(seconds))
    open(os.path.join(directory, "ended"), "w").close()
    sys.exit(0)
while True:
    time.sleep(1000)
"""
RETURNING_TERMINAL = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                  "returning_terminal.py")


def alive(pid):
    """True while `pid` runs; a zombie waiting for its parent counts as gone."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            state = file.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False
    return state != "Z"


class RunTeardownTest(unittest.TestCase):
    def setUp(self):
        self.session = X11Session()
        self.addCleanup(self.session.close)
        fake = os.path.join(self.session.program_dir, "avrdude")  # found beside the program first
        with open(fake, "w") as file:
            file.write(FAKE_AVRDUDE)
        os.chmod(fake, 0o755)
        self.pid_dir = os.path.join(self.session.root, "pids")
        os.makedirs(self.pid_dir)

    def start_panel(self, log=False, extra_env=None):
        with open(self.session.settings_path, "w") as file:
            file.write(f"[init]\nauto=0\nconsol={int(log)}\ntype=Fake\n"
                       "[Fake]\navrdude_param=-v\n")
        self.process = self.session.start(
            extra_env={"FAKE_AVRDUDE_DIR": self.pid_dir, **(extra_env or {})})
        self.window = self.session.find_window("Quillbrook")
        wait_for(lambda: self.session.geometry(self.window)[3] == COLLAPSED,
                 what="the collapse after start")

    def start_flash(self):
        """Clicks the status picture; returns the pids of the stand-in and of its child."""
        pids = os.path.join(self.pid_dir, "pids")
        if os.path.exists(pids):
            os.remove(pids)
        left, top, _, _ = self.session.geometry(self.window)
        self.session.run_tool("xdotool", "mousemove", str(left + FRAME + STATUS_PICTURE[0]),
                              str(top + FRAME + STATUS_PICTURE[1]), "click", "1")
        wait_for(lambda: os.path.exists(pids), timeout=15, what="the stand-in avrdude")
        with open(pids) as file:
            run = [int(pid) for pid in file.read().split()]
        for pid in run:
            self.assertTrue(alive(pid))
        self.addCleanup(self.kill_left_over, run)
        return run

    @staticmethod
    def kill_left_over(pids):
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def assert_all_gone(self, pids, why):
        wait_for(lambda: not any(alive(pid) for pid in pids), timeout=5,
                 what=f"every process of the run to end ({why})")

    def close_by_signal(self, closing, log=False):
        """A close by `closing` during a run: the program ends as from its close button, with its
        teardown (the position saved), and the run ends with it, with log or without."""
        self.start_panel(log=log, extra_env={"TERMINAL": RETURNING_TERMINAL})
        run = self.start_flash()
        os.kill(self.process.pid, closing)
        output, _ = self.process.communicate(timeout=20)
        self.assertEqual(self.process.returncode, 0, output.decode(errors="replace"))
        self.assert_all_gone(run, closing.name)
        sections = [name for name, _ in read_ini(self.session.settings_path)]
        self.assertIn("position", sections, "the close saved the window's position")

    def test_sigterm_closes_the_program_and_ends_the_run(self):
        self.close_by_signal(signal.SIGTERM)

    def test_sigint_closes_the_program_and_ends_the_run(self):
        self.close_by_signal(signal.SIGINT)

    def test_sighup_closes_the_program_and_ends_the_run(self):
        self.close_by_signal(signal.SIGHUP)

    def test_a_program_killed_outright_takes_the_run_along(self):
        self.start_panel()
        run = self.start_flash()
        os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait(timeout=10)
        self.assert_all_gone(run, "SIGKILL")

    # A signal does not wait for a run with log: it ends avrdude at once.
    def test_sigterm_ends_a_run_with_log_at_once(self):
        self.close_by_signal(signal.SIGTERM, log=True)

    def test_sigint_ends_a_run_with_log_at_once(self):
        self.close_by_signal(signal.SIGINT, log=True)

    def test_sighup_ends_a_run_with_log_at_once(self):
        self.close_by_signal(signal.SIGHUP, log=True)

    def click_close_button(self):
        left, top, _, _ = self.session.geometry(self.window)
        self.session.run_tool("xdotool", "mousemove", str(left + FRAME + CLOSE_BUTTON[0]),
                              str(top + FRAME + CLOSE_BUTTON[1]), "click", "1")

    def close_during_a_run_with_log(self, request_close):
        """A close request while avrdude runs in its terminal for 3 s: the window stays until the
        run has ended, then the program ends as from a close at any other time."""
        self.start_panel(log=True, extra_env={"TERMINAL": RETURNING_TERMINAL,
                                              "FAKE_AVRDUDE_SECONDS": "3"})
        run = self.start_flash()
        ended = os.path.join(self.pid_dir, "ended")
        request_close()
        while True:
            exited = self.process.poll() is not None
            shown = self.session.run_tool("xdotool", "search", "--onlyvisible", "--name",
                                          "^Quillbrook$", check=False).split()
            if os.path.exists(ended):
                break
            # Both looks came before avrdude's end.
            self.assertFalse(exited, "the program ended during the run")
            self.assertIn(str(self.window), shown, "the window closed during the run")
            time.sleep(0.1)
        output, _ = self.process.communicate(timeout=20)
        self.assertEqual(self.process.returncode, 0, output.decode(errors="replace"))
        self.assert_all_gone(run, "the run's end")
        position = dict(dict(read_ini(self.session.settings_path)).get("position", []))
        self.assertEqual(sorted(position), ["Height", "Left", "Top", "Width"])

    def test_a_close_request_waits_for_the_end_of_a_run_with_log(self):
        self.close_during_a_run_with_log(lambda: self.session.send_close_request(self.window))

    def test_the_close_button_waits_for_the_end_of_a_run_with_log(self):
        self.close_during_a_run_with_log(self.click_close_button)

    def test_closing_the_terminal_ends_avrdude_and_the_terminal_and_lets_a_close_through(self):
        self.start_panel(log=True, extra_env={"TERMINAL": "xterm"})
        run = self.start_flash()
        terminal_window = int(wait_for(
            lambda: self.session.run_tool("xdotool", "search", "--class", "xterm",
                                          check=False).split(),
            what="the terminal's window")[0])
        terminal = int(self.session.run_tool("xdotool", "getwindowpid",
                                             str(terminal_window)).strip())
        self.session.send_close_request(self.window)
        time.sleep(1.0)  # what a close that does not wait would take, and more
        self.assertIsNone(self.process.poll(), "the close did not wait for the run with log")
        self.assertTrue(all(alive(pid) for pid in run + [terminal]))

        self.session.send_close_request(terminal_window)
        self.assert_all_gone(run + [terminal], "the terminal's window closed")
        output, _ = self.process.communicate(timeout=20)
        self.assertEqual(self.process.returncode, 0, output.decode(errors="replace"))
        sections = [name for name, _ in read_ini(self.session.settings_path)]
        self.assertIn("position", sections, "the close saved the window's position")

    def test_the_next_flash_ends_the_whole_earlier_run(self):
        self.start_panel()
        first = self.start_flash()
        second = self.start_flash()
        self.assert_all_gone(first, "the next flash")
        self.assertTrue(all(alive(pid) for pid in second))
        self.session.send_close_request(self.window)
        output, _ = self.process.communicate(timeout=20)
        self.assertEqual(self.process.returncode, 0, output.decode(errors="replace"))
        self.assert_all_gone(second, "the close")

    def test_without_its_runner_beside_it_the_program_runs_avrdude_itself(self):
        os.remove(os.path.join(self.session.program_dir, "quillbrook-runner"))
        self.start_panel()
        run = self.start_flash()
        os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait(timeout=10)
        self.assert_all_gone(run, "SIGKILL, with the program as its own runner")


if __name__ == "__main__":
    unittest.main()
