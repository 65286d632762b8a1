"""test_flash_e2e.py: the built program, on a private X display, flashing the simulated boards
through the real avrdude after the HEX file is rewritten, with and without the log, and set up by
hand through its window; a board with native USB reset into its bootloader first."""

import os
import random
import shutil
import subprocess
import sys
import time
import unittest

from serial_bed import SerialBed
from status_picture import STATE_NAMES, StatusRecorder, load_state_pictures
from x11_session import X11Session, read_ini, wait_for

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "board"))
from board_process import FLASH_SIZE, BoardProcess  # noqa: E402
from intel_hex import differences, flash_image, hex_text, write_hex  # noqa: E402
from leonardo_process import ENUMERATION_DELAY, LeonardoProcess  # noqa: E402
from leonardo_process import FLASH_SIZE as LEONARDO_FLASH_SIZE  # noqa: E402

COLLAPSED = 56
EXPANDED = 212
FRAME = 1  # the window's own border; controls sit in client coordinates inside it
# Points in client coordinates, inside the controls.
OPTIONS_BUTTON = (75, 38)
STATUS_PICTURE = (20, 20)
TYPE_BOX = (50, 85)
PORT_BOX = (50, 130)
HEX_PATH_EDIT = (60, 175)
# Away from the terminal emulator, which opens at the top left of the screen.
WINDOW_PLACE = (860, 520)
TEMPLATE = '-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:"%2":i'
# Not a whole number of flash pages, so that avrdude pads the last one.
FIRMWARE_SIZE = 3 * 1024 + 77
LEONARDO_TEMPLATE = '-c avr109 -p m32u4 -P %1 -D -U flash:w:"%2":i'
# The program's two fixed delays and its "Done" hold, in seconds.
AUTO_FLASH_DELAY = 2.0
LAUNCH_DELAY = 0.1
DONE_HOLD = 2.0
# How long after the touch the program waits for the bootloader's port, in seconds.
BOOTLOADER_TIME = 10.0
# How much later than its fixed delay a step may be seen on a busy machine.
SLACK = 1.5
# What a sample may take to notice a change that has already happened.
SAMPLE_LAG = 0.1

PICTURES = load_state_pictures()


def names(states):
    return [STATE_NAMES[state] for state in states]


class ProgramOnDisplay(unittest.TestCase):
    """The built program on a private display, with a serial test bed and a firmware directory of
    its own, and the ways a test drives and reads its window; a board is the subclass's."""

    def setUp(self):
        self.session = X11Session()
        self.addCleanup(self.session.close)
        # The program finds the board's port through udev, on a bed of its own.
        self.bed = SerialBed(self.session.root)
        self.addCleanup(self.bed.close)
        self.firmware_dir = os.path.join(self.session.root, "fw")
        os.makedirs(self.firmware_dir)
        self.hex_path = os.path.join(self.firmware_dir, "blink.hex")
        self.random = random.Random(0x2100)

    def write_settings(self, text):
        with open(self.session.settings_path, "w") as file:
            file.write(f"[position]\nLeft={WINDOW_PLACE[0]}\nTop={WINDOW_PLACE[1]}\n" + text)

    def settings(self):
        return {name: dict(keys) for name, keys in read_ini(self.session.settings_path)}

    def start_program(self, extra_env=None):
        self.process = self.session.start(extra_env={**self.bed.env(), **(extra_env or {})})
        self.window = self.session.find_window("Quillbrook")
        wait_for(lambda: self.session.geometry(self.window)[3] == COLLAPSED,
                 what="the collapse after start")
        self.status = StatusRecorder(self.session.display.name, self.window, PICTURES)
        self.addCleanup(self.status.close)
        wait_for(lambda: self.status.current() == 0, what="the status picture of 'No changes'")

    def close_program(self):
        """Ends the program as the system close command does; it must end cleanly after what it
        did (under AddressSanitizer, also without leaks)."""
        self.status.close()
        self.session.send_close_request(self.window)
        output, _ = self.process.communicate(timeout=20)
        self.assertEqual(self.process.returncode, 0, output.decode(errors="replace"))

    def firmware(self, size):
        return bytes(self.random.randrange(256) for _ in range(size))

    def rewrite_hex(self, data, dress=None):
        """Writes the HEX file anew in place, as a build does, its text passed through `dress`
        when given; returns when the write began."""
        began = time.monotonic()
        if dress is None:
            write_hex(self.hex_path, data)
        else:
            with open(self.hex_path, "w", newline="") as file:
                file.write(dress(hex_text(data)))
        return began

    def wait_for_full_cycle(self, since, timeout=30.0):
        """Waits until the status went through a flash and back to 'No changes' after `since`;
        returns the changes seen, as (seconds after `since`, state)."""
        def back_to_no_changes():
            states = [state for _, state in self.status.changes(since)]
            return 3 in states and states[-1] == 0
        wait_for(back_to_no_changes, timeout, interval=0.05, what="the status to come back")
        return [(at - since, state) for at, state in self.status.changes(since)]

    # --- the client-area helpers ------------------------------------------------------------------

    def screen_point(self, client_point):
        left, top, _, _ = self.session.geometry(self.window)
        return left + FRAME + client_point[0], top + FRAME + client_point[1]

    def click(self, client_point):
        x, y = self.screen_point(client_point)
        self.session.run_tool("xdotool", "mousemove", str(x), str(y), "click", "1")

    def hover(self, client_point):
        x, y = self.screen_point(client_point)
        self.session.run_tool("xdotool", "mousemove", str(x), str(y))

    def hint_shown(self, timeout=5.0):
        """The text of the hint on screen: the tip window carries it as its name."""
        names_seen = []

        def shown():
            names_seen.clear()
            for window in self.visible_windows():
                name = self.session.run_tool("xdotool", "getwindowname", window,
                                             check=False).strip()
                if name and name != "Quillbrook":
                    names_seen.append(name)
            return names_seen
        wait_for(shown, timeout, what="a hint")
        return names_seen[0]

    def move_pointer_away(self):
        # Off the window, so that no tooltip covers the status picture.
        self.session.run_tool("xdotool", "mousemove", "0", "767")

    def expand(self):
        self.click(OPTIONS_BUTTON)
        wait_for(lambda: self.session.geometry(self.window)[3] == EXPANDED,
                 what="the expanded height")

    def visible_windows(self):
        out = self.session.run_tool("xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.process.pid), check=False)
        return set(out.split())

    def choose_in_list(self, box_point, item):
        """Opens a drop-down list with a click and picks `item` in the open list by typing its
        text and Return, as a user at the keyboard would."""
        before = self.visible_windows()
        self.click(box_point)
        wait_for(lambda: self.visible_windows() - before, what="the open list")
        self.session.run_tool("xdotool", "type", "--delay", "30", item)
        self.session.run_tool("xdotool", "key", "Return")
        wait_for(lambda: not self.visible_windows() - before, what="the list to close")


class FlashEndToEndTest(ProgramOnDisplay):
    def setUp(self):
        super().setUp()
        # As slow as a real board at the template's speed, so that an upload's progress shows.
        self.board = BoardProcess(self.session.root, baud=115200)
        self.addCleanup(self.stop_board)
        self.port = self.link_port(self.board.device)

    def stop_board(self):
        status = self.board.stop()
        self.assertEqual(status, 0, self.board.errors())

    def link_port(self, device):
        """A USB port of the bed whose node leads to `device`, named from /dev/ttyACM63 downward."""
        return self.bed.add_port(device)

    def assert_flash_holds(self, data):
        self.assertEqual(differences(self.board.flash(), flash_image(FLASH_SIZE, [(0, data)])), "")

    # --- the tests --------------------------------------------------------------------------------

    def flash_after_rewrite(self, log, extra_env=None, dress=None):
        """One auto-mode rewrite of the HEX file, checked from the write to "No changes" again;
        returns when each state was first seen and when the board ended its session, in seconds
        after the write."""
        self.write_settings(f"[init]\nauto=1\nconsol={int(log)}\ntype=Sim\n"
                            f"[Sim]\navrdude_param={TEMPLATE}\nport={self.port}\n"
                            f"hex_file_path={self.hex_path}\n")
        self.start_program(extra_env)
        self.move_pointer_away()
        data = self.firmware(FIRMWARE_SIZE)
        began = self.rewrite_hex(data, dress)
        self.board.wait_programmed(1, timeout=20)
        changes = self.wait_for_full_cycle(began)
        self.progress_during_flash = self.status.progress(began)
        self.assert_flash_holds(data)
        self.assertEqual(names(state for _, state in changes), names([1, 2, 3, 0]),
                         f"status changes: {changes}")

        # A time seen here is never earlier than the moment it stands for; the program's timers
        # never fire early, so the lower bounds hold exactly.
        at = {state: moment for moment, state in changes}
        self.progress_during_flash = [(moment - began, length)
                                      for moment, length in self.progress_during_flash]
        started = min(moment for moment in self.board.resets_at if moment >= began) - began
        programmed = self.board.programmed_at[1] - began
        self.assertLess(at[1], SLACK)
        self.assertGreaterEqual(at[2], AUTO_FLASH_DELAY)
        self.assertLess(at[2], AUTO_FLASH_DELAY + SLACK)
        self.assertGreaterEqual(started, AUTO_FLASH_DELAY + LAUNCH_DELAY)
        self.assertLess(started, AUTO_FLASH_DELAY + LAUNCH_DELAY + SLACK)
        # "No changes", seen at at[0], was drawn no earlier than the hold after "Done", which was
        # drawn after drawn[3]: exact, however late a loaded machine lets a shot come.
        drawn = {state: moment - began for moment, state in self.status.drawn_after(began)}
        self.assertGreaterEqual(at[0] - drawn[3], DONE_HOLD)
        self.assertLess(at[0] - at[3], DONE_HOLD + SLACK)
        print(f"flashed {len(data)} bytes, written and verified: port opened {started:.2f} s and "
              f"the board's session ended {programmed:.2f} s after the write", file=sys.stderr)
        self.close_program()
        return at, programmed

    def test_auto_flash_without_log(self):
        at, programmed = self.flash_after_rewrite(log=False)
        # "Done" follows avrdude's end, which comes right after the board's session.
        self.assertGreaterEqual(at[3] - programmed, -SAMPLE_LAG)
        self.assertLess(at[3] - programmed, SLACK)
        # The progress mark came up while it wrote and verified, and grew.
        lengths = [length for moment, length in self.progress_during_flash
                   if at[2] <= moment <= at[3]]
        shown = [length for length in lengths if length > 0]
        self.assertGreaterEqual(len(set(shown)), 2, f"progress seen: {lengths}")
        self.assertLess(shown[0], max(shown), f"progress seen: {lengths}")

    def test_auto_flash_of_a_file_whose_lines_end_in_blanks(self):
        # As some editors and hand-made tools leave them: avrdude reads such a file whole, so the
        # check before an automatic flash must not call it incomplete.
        def blanks_and_tabs(text):
            return "".join(f"{line}{' ' * (number % 3)}{chr(9) * (number % 2)}\n"
                           for number, line in enumerate(text.splitlines()))
        self.flash_after_rewrite(log=False, dress=blanks_and_tabs)

    def test_a_flash_that_fails_says_why_and_stays(self):
        missing_port = os.path.join(self.session.root, "no-such-port")
        self.write_settings(f"[init]\nauto=1\nconsol=0\ntype=Sim\n"
                            f"[Sim]\navrdude_param={TEMPLATE}\nport={missing_port}\n"
                            f"hex_file_path={self.hex_path}\n")
        self.start_program()
        self.move_pointer_away()
        began = self.rewrite_hex(self.firmware(FIRMWARE_SIZE))
        wait_for(lambda: 4 in [state for _, state in self.status.changes(began)], timeout=15,
                 what="'Failed'")
        changes = [(moment - began, state) for moment, state in self.status.changes(began)]
        self.assertEqual(names(state for _, state in changes), names([1, 2, 4]), changes)
        at = {state: moment for moment, state in changes}
        # avrdude gives up on a missing port at once, 100 ms after "Flashing ..."; its end shows.
        self.assertLess(at[4] - at[2], LAUNCH_DELAY + 1.0)
        # The reason is in the picture's hint.
        self.hover(STATUS_PICTURE)
        self.assertEqual(self.hint_shown(), "Failed: port not found - is the board plugged in?")
        self.move_pointer_away()
        # A failure does not fade back to "No changes".
        time.sleep(DONE_HOLD + SLACK)
        self.assertEqual(self.status.current(), 4)
        self.close_program()

    def click_and_wait_for_outcome(self, timeout=30.0):
        """A click on the status picture, then the state it ends in: 3 ("Done") or 4 ("Failed")."""
        began = time.monotonic()
        self.click(STATUS_PICTURE)
        self.move_pointer_away()
        wait_for(lambda: {3, 4} & {state for _, state in self.status.changes(began)}, timeout,
                 interval=0.05, what="the flash's outcome")
        return [state for _, state in self.status.changes(began) if state in (3, 4)][0]

    def test_a_flash_on_a_port_another_program_holds_fails_at_once_naming_it(self):
        self.write_settings(f"[init]\nauto=0\nconsol=0\ntype=Sim\n"
                            f"[Sim]\navrdude_param={TEMPLATE}\nport={self.port}\n"
                            f"hex_file_path={self.hex_path}\n")
        write_hex(self.hex_path, self.firmware(FIRMWARE_SIZE))
        self.start_program()
        # A serial monitor opens the board's port once the program runs.
        port = os.open(self.board.device, os.O_RDWR | os.O_NOCTTY)
        monitor = subprocess.Popen(["sleep", "600"], stdin=port)
        os.close(port)
        self.addCleanup(monitor.wait)
        self.addCleanup(monitor.kill)

        began = time.monotonic()
        self.assertEqual(self.click_and_wait_for_outcome(), 4)
        # At once, not after avrdude's minute of retries on a port it shares.
        changes = [(moment - began, state) for moment, state in self.status.changes(began)]
        self.assertEqual([state for _, state in changes], [4], changes)
        self.assertLess(changes[0][0], SLACK)
        self.hover(STATUS_PICTURE)
        self.assertEqual(self.hint_shown(), f"Failed: port busy - held by sleep (pid {monitor.pid})")

        monitor.kill()
        monitor.wait()
        self.assertEqual(self.click_and_wait_for_outcome(), 3)
        self.board.wait_programmed(1)
        self.close_program()

    def test_a_board_plugged_in_while_the_program_runs_is_listed_and_flashed(self):
        self.bed.remove_port(self.port)
        self.write_settings(f"[init]\nauto=0\nconsol=0\ntype=Sim\n"
                            f"[Sim]\navrdude_param={TEMPLATE}\nport={self.port}\n"
                            f"hex_file_path={self.hex_path}\n")
        data = self.firmware(FIRMWARE_SIZE)
        write_hex(self.hex_path, data)
        self.start_program()
        self.assertEqual(self.click_and_wait_for_outcome(), 4, "no port while the board is out")

        # Plugged in: the list follows by itself and selects the type's port again.
        self.assertEqual(self.bed.add_port(self.board.device), self.port)
        wait_for(lambda: self.click_and_wait_for_outcome() == 3, timeout=30,
                 what="a flash onto the board plugged in")
        self.board.wait_programmed(1)
        self.assert_flash_holds(data)

        # Pulled out again: the port is gone from the list, so the next flash has none.
        self.bed.remove_port(self.port)
        wait_for(lambda: self.click_and_wait_for_outcome() == 4, timeout=30,
                 what="a failed flash once the board is out")
        self.close_program()

    def test_auto_flash_with_log_in_a_terminal(self):
        terminal_log = os.path.join(self.session.root, "terminal.log")
        resources = os.path.join(self.session.root, "xterm-resources")
        with open(resources, "w") as file:
            # The terminal keeps what it showed, which tells that avrdude ran inside it, and opens
            # away from the program's window.
            file.write(f"XTerm*logging: true\nXTerm*logFile: {terminal_log}\n"
                       "XTerm*geometry: 80x24+0+0\n")
        at, programmed = self.flash_after_rewrite(
            log=True, extra_env={"TERMINAL": "xterm", "XENVIRONMENT": resources})
        # "Done" comes with avrdude's end, reported by the runner inside the terminal.
        self.assertGreaterEqual(at[3] - programmed, -SAMPLE_LAG)
        self.assertLess(at[3] - programmed, SLACK)
        with open(terminal_log, errors="replace") as file:
            shown = file.read()
        self.assertIn(f"{FIRMWARE_SIZE} bytes of flash verified", shown)

    def test_auto_flash_with_log_in_a_terminal_that_returns_at_once(self):
        terminal = os.path.join(os.path.dirname(os.path.abspath(__file__)), "returning_terminal.py")
        terminal_log = os.path.join(self.session.root, "returning-terminal.log")
        at, programmed = self.flash_after_rewrite(
            log=True, extra_env={"TERMINAL": terminal, "RETURNING_TERMINAL_LOG": terminal_log})
        # The terminal returned at once; the state followed avrdude, not the terminal.
        self.assertGreaterEqual(at[3] - programmed, -SAMPLE_LAG)
        self.assertLess(at[3] - programmed, SLACK)
        with open(terminal_log, errors="replace") as file:
            self.assertIn(f"{FIRMWARE_SIZE} bytes of flash verified", file.read())

    def flash_cycle(self, write):
        """Starts the program in auto mode without log, lets `write(data)` put a new firmware in
        place, and checks that it was flashed once, whole."""
        self.write_settings(f"[init]\nauto=1\nconsol=0\ntype=Sim\n"
                            f"[Sim]\navrdude_param={TEMPLATE}\nport={self.port}\n"
                            f"hex_file_path={self.hex_path}\n")
        self.start_program()
        self.move_pointer_away()
        data = self.firmware(FIRMWARE_SIZE)
        began = time.monotonic()
        write(data)
        self.board.wait_programmed(1, timeout=20)
        changes = self.wait_for_full_cycle(began)
        self.assertEqual(names(state for _, state in changes), names([1, 2, 3, 0]), changes)
        self.assert_flash_holds(data)
        self.close_program()

    def test_a_hex_file_replaced_by_rename_is_flashed(self):
        def replace_by_rename(data):
            temporary = self.hex_path + ".partial"
            write_hex(temporary, data)
            os.rename(temporary, self.hex_path)
        self.flash_cycle(replace_by_rename)

    def test_a_build_after_its_output_directory_was_removed_is_flashed(self):
        def clean_build(data):
            shutil.rmtree(self.firmware_dir)  # rm -rf build
            os.makedirs(self.firmware_dir)    # make
            write_hex(self.hex_path, data)
        self.flash_cycle(clean_build)

    def test_type_port_and_path_chosen_in_the_window_then_a_type_added_by_hand(self):
        # A second free port, listed before the board's, so that choosing the board's is a change.
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.link_port(os.ttyname(slave))
        os.close(slave)
        other = {"avrdude_param": "-c usbasp -p m8 -U flash:w:%2:i"}
        self.write_settings("[init]\nauto=1\nconsol=0\n"
                            f"[Other]\navrdude_param={other['avrdude_param']}\n"
                            f"[Sim]\navrdude_param={TEMPLATE}\n")
        position = self.settings()["position"]
        self.start_program()
        self.expand()

        # Each choice is written at once, and only there: "Other" was selected, so choosing
        # "Sim" is a change, and the board's port is written into the section of "Sim".
        self.choose_in_list(TYPE_BOX, "Sim")
        wait_for(lambda: self.settings()["init"].get("type") == "Sim", what="type=Sim")
        self.choose_in_list(PORT_BOX, self.port)
        wait_for(lambda: "port" in self.settings()["Sim"], what="the port of Sim")
        sim = {"avrdude_param": TEMPLATE, "port": self.port}
        init = {"auto": "1", "consol": "0", "type": "Sim"}
        self.assertEqual(self.settings(),
                         {"position": position, "init": init, "Other": other, "Sim": sim})

        self.click(HEX_PATH_EDIT)
        self.session.run_tool("xdotool", "key", "ctrl+a")
        self.session.run_tool("xdotool", "type", "--delay", "30", self.hex_path)
        wait_for(lambda: self.settings()["Sim"].get("hex_file_path") == self.hex_path,
                 what="the typed HEX path")
        self.move_pointer_away()
        sim["hex_file_path"] = self.hex_path
        self.assertEqual(self.settings(),
                         {"position": position, "init": init, "Other": other, "Sim": sim})

        # Right after the last keystroke's write and the reload it brings: the watch of the HEX
        # file's directory is kept through those, so this rewrite is never lost.
        data = self.firmware(2 * 1024 + 5)
        began = self.rewrite_hex(data)
        self.board.wait_programmed(1, timeout=20)
        changes = self.wait_for_full_cycle(began)
        self.assertEqual(names(state for _, state in changes), names([1, 2, 3, 0]))
        self.assert_flash_holds(data)

        # Saved as gedit, Kate or sed -i save: the whole file anew, renamed over the old one.
        added = "[Added]\navrdude_param=-c arduino -p m2560 -P %1 -U flash:w:%2:i\n"
        with open(self.session.settings_path) as file:
            text = file.read()
        with open(self.session.settings_path + ".swp", "w") as file:
            file.write(text + added)
        os.rename(self.session.settings_path + ".swp", self.session.settings_path)
        # Listed within a second: chosen at the first try after that second.
        time.sleep(1.0)
        self.choose_in_list(TYPE_BOX, "Added")
        wait_for(lambda: self.settings()["init"].get("type") == "Added", timeout=5,
                 what="the added type chosen")
        self.close_program()


class LeonardoFlashEndToEndTest(ProgramOnDisplay):
    """A board with native USB: the program touches its port at 1200 baud, flashes the port its
    bootloader shows up as, and keeps the board's own port as the one it remembers."""

    def start_board(self, **options):
        self.board = LeonardoProcess(self.session.root, self.bed, **options)
        self.addCleanup(self.stop_board)
        self.sketch_port = self.board.sketch_port

    def stop_board(self):
        status = self.board.stop()
        self.assertEqual(status, 0, self.board.errors())
        self.assertEqual(self.bed.ports(), [], "the board's ports stay in the bed after it")

    def write_leonardo_settings(self, auto):
        self.write_settings(f"[init]\nauto={int(auto)}\nconsol=0\ntype=Leonardo\n"
                            f"[Leonardo]\navrdude_param={LEONARDO_TEMPLATE}\ntouch_1200bps=1\n"
                            f"port={self.sketch_port}\nhex_file_path={self.hex_path}\n")

    def flash_cycle_after_rewrite(self, data, cycle):
        """One rewrite of the HEX file in auto mode, followed from the write to the sketch's port
        back and the status at "No changes" again, each step checked against the program's delays
        and the board's events."""
        began = self.rewrite_hex(data)
        bootloader = self.board.wait("bootloader", timeout=AUTO_FLASH_DELAY + 10)
        self.assertNotEqual(bootloader, self.sketch_port)
        self.assertEqual(self.board.wait("programmed", timeout=30), cycle)
        self.board.wait("left")
        self.assertEqual(self.board.wait("sketch"), self.sketch_port)
        changes = self.wait_for_full_cycle(began)
        self.assertEqual(names(state for _, state in changes), names([1, 2, 3, 0]),
                         f"status changes: {changes}")
        at = {state: moment for moment, state in changes}
        board = {kind: self.board.time_of(kind, nth) - began
                 for kind, nth in (("touched", cycle), ("bootloader", cycle),
                                   ("programmed", cycle), ("left", cycle),
                                   ("sketch", cycle + 1))}

        # The touch comes after the two fixed delays, and "Flashing ..." stays through the wait for
        # the bootloader; "Done" follows avrdude's end, which comes with the board's session end.
        seen = f"status changes {changes}, the board's events {board}"
        self.assertLess(at[1], SLACK, seen)
        self.assertGreaterEqual(at[2], AUTO_FLASH_DELAY, seen)
        self.assertLess(at[2], AUTO_FLASH_DELAY + SLACK, seen)
        self.assertGreaterEqual(board["touched"], AUTO_FLASH_DELAY + LAUNCH_DELAY, seen)
        self.assertLess(board["touched"], AUTO_FLASH_DELAY + LAUNCH_DELAY + SLACK, seen)
        self.assertGreaterEqual(board["bootloader"], board["touched"] + ENUMERATION_DELAY, seen)
        self.assertGreaterEqual(at[3] - board["programmed"], -SAMPLE_LAG, seen)
        self.assertLess(at[3] - board["programmed"], SLACK, seen)
        # The hold counts from the picture of "Done", which may come up a little after avrdude's
        # end: the ports change at that moment, and the bed's rescans are slow (every path the
        # program's udev looks at passes through the bed's preload).
        drawn = {state: moment - began for moment, state in self.status.drawn_after(began)}
        self.assertGreaterEqual(at[0] - drawn[3], DONE_HOLD, seen)
        self.assertLess(at[0] - at[3], DONE_HOLD + SLACK, seen)
        print(f"Leonardo, {len(data)} bytes written and verified: after the write the touch came "
              f"{board['touched']:.2f} s, the bootloader's port {board['bootloader']:.2f} s, the "
              f"board's session ended {board['programmed']:.2f} s, 'Done' showed {at[3]:.2f} s, "
              f"the sketch's port came back {board['sketch']:.2f} s", file=sys.stderr)

    def test_auto_flash_without_log_through_the_bootloader_port(self):
        self.start_board()
        self.write_leonardo_settings(auto=True)
        settings_before = self.settings()
        self.start_program()
        self.move_pointer_away()

        # Twice: the second flash touches the port the first one gave back, which the program
        # must have listed and selected again by itself; the second image, written without an
        # erase, lies over the first.
        first = self.firmware(FIRMWARE_SIZE)
        second = self.firmware(2 * 1024 + 5)
        expected = flash_image(LEONARDO_FLASH_SIZE, [(0, first)])
        for cycle, data in enumerate((first, second), start=1):
            with self.subTest(cycle=cycle):
                self.flash_cycle_after_rewrite(data, cycle)
                expected = flash_image(LEONARDO_FLASH_SIZE, [(0, data)], base=expected)
                self.assertEqual(differences(self.board.flash(), expected), "")
                self.assertEqual(self.bed.ports(), [self.sketch_port])
                # The bootloader's port was flashed, and never remembered for the board type.
                self.assertEqual(self.settings(), settings_before)
        self.assertEqual(self.board.kinds(),
                         ["sketch"] + ["touched", "bootloader", "programmed", "left", "sketch"] * 2)
        self.close_program()

    def test_a_board_that_ignores_the_touch_fails_after_the_wait_for_its_bootloader(self):
        self.start_board(ignore_touch=True)
        self.write_leonardo_settings(auto=False)
        write_hex(self.hex_path, self.firmware(FIRMWARE_SIZE))
        settings_before = self.settings()
        self.start_program()

        began = time.monotonic()
        self.click(STATUS_PICTURE)
        self.move_pointer_away()
        self.board.wait("touch ignored", timeout=LAUNCH_DELAY + 10)
        touched = self.board.time_of("touch ignored") - began
        wait_for(lambda: 4 in [state for _, state in self.status.changes(began)],
                 timeout=touched + BOOTLOADER_TIME + 10, interval=0.05, what="'Failed'")
        changes = [(moment - began, state) for moment, state in self.status.changes(began)]
        self.assertEqual(names(state for _, state in changes), names([2, 4]), changes)
        at = {state: moment for moment, state in changes}
        # "Flashing ..." from the click on, through the whole wait; the board's report of the touch
        # comes a little after the program started its wait, hence the lag allowed below.
        self.assertLess(at[2], SLACK)
        self.assertGreaterEqual(at[4] - touched, BOOTLOADER_TIME - SAMPLE_LAG)
        self.assertLess(at[4] - touched, BOOTLOADER_TIME + SLACK)
        print(f"Leonardo ignoring the touch: touched {touched:.2f} s after the click, 'Failed' "
              f"{at[4] - touched:.2f} s after the touch", file=sys.stderr)
        self.hover(STATUS_PICTURE)
        self.assertEqual(self.hint_shown(), "Failed: the board did not start its bootloader - "
                                            "press its reset button and try again")
        self.move_pointer_away()
        # Nothing ran on the board's port, which stayed, and stays remembered.
        self.assertEqual(self.board.kinds(), ["sketch", "touch ignored"])
        self.assertEqual(self.bed.ports(), [self.sketch_port])
        self.assertEqual(self.settings(), settings_before)
        self.close_program()


if __name__ == "__main__":
    unittest.main()
