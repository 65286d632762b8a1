"""test_flash_e2e_win32.py: the Windows program under Wine flashes the simulated board through the
cross-built avrdude.exe beside it, on a COM port that the prefix maps to the board's
pseudo-terminal: in auto mode, a rewrite of the HEX file runs avrdude and the status picture
shows "Done", with the board holding the file; a board type naming a COM port that does not exist
ends in "Failed" with its reason."""

import os
import random
import shutil
import sys
import tempfile
import time
import unittest

from control_table import BY_NAME
from panel_session import PanelSession
from status_picture import STATE_NAMES, StatusRecorder, load_state_pictures
from wine_session import wait_for
from board_process import FLASH_SIZE, BoardProcess
from intel_hex import differences, flash_image, write_hex

# Far above the ports a machine has, so that none of the prefix's own is taken.
BOARD_COM = "COM201"
MISSING_COM = "COM202"
TEMPLATE = '-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:"%2":i'
# Not a whole number of flash pages, so that avrdude pads the last one.
FIRMWARE_SIZE = 3 * 1024 + 77
COLLAPSED = 56
# The quiet wait after a write, after which the flash begins.
AUTO_FLASH_DELAY = 2.0
# Wine starts a program in tenths of a second where Linux takes milliseconds.
SLACK = 3.0
PICTURES = load_state_pictures()
NO_CHANGES, CHANGES, FLASHING, DONE, FAILED = range(5)


def names(states):
    return [STATE_NAMES[state] for state in states]


class FlashEndToEndWindowsTest(unittest.TestCase):
    def setUp(self):
        # The board first: the session's Windows is told of its port before it starts.
        board_dir = tempfile.mkdtemp(prefix="quillbrook-win32-board-")
        self.addCleanup(shutil.rmtree, board_dir, ignore_errors=True)
        self.board = BoardProcess(board_dir)
        self.addCleanup(self.stop_board)
        self.session = PanelSession("flash", with_avrdude=True,
                                    com_ports={BOARD_COM: self.board.device})
        self.addCleanup(self.session.close)
        firmware_dir = os.path.join(self.session.drive_c, "firmware")
        os.makedirs(firmware_dir)
        self.hex_path = os.path.join(firmware_dir, "blink.hex")
        self.random = random.Random(0x2120)

    def stop_board(self):
        status = self.board.stop()
        self.assertEqual(status, 0, self.board.errors())

    def start(self, port):
        # Auto mode without the log: avrdude runs hidden, its output kept for the reason.
        self.session.write_settings(
            f"[position]\nLeft=300\nTop=200\n[init]\nauto=1\nconsol=0\ntype=Sim\n"
            f"[Sim]\navrdude_param={TEMPLATE}\nport={port}\n"
            f"hex_file_path=C:\\firmware\\blink.hex\n")
        window = self.session.start_program()
        walk = self.session.wait_walk(lambda w: w.height == COLLAPSED, what="the collapse")
        # The X window is the whole window; the client area starts inside its frame.
        origin = (walk.client_left - walk.left, walk.client_top - walk.top)
        self.status = StatusRecorder(self.session.display.name, window.id, PICTURES,
                                     origin=origin)
        self.addCleanup(self.status.close)
        wait_for(lambda: self.status.current() == NO_CHANGES, timeout=20,
                 what="the status picture of 'No changes'")
        # Away from the window, so that no tooltip covers the picture.
        self.session.move_pointer((1000, 700))

    def firmware(self, size):
        return bytes(self.random.randrange(256) for _ in range(size))

    def states_since(self, since):
        return [state for _, state in self.status.changes(since)]

    def close_program(self):
        self.status.close()
        status = self.session.close_program()
        self.assertEqual(status, 0, self.session.output(self.session.process))

    def test_a_rewrite_in_auto_mode_flashes_the_board_through_avrdude_exe(self):
        self.start(BOARD_COM)
        data = self.firmware(FIRMWARE_SIZE)
        began = time.monotonic()
        write_hex(self.hex_path, data)
        self.board.wait_programmed(1, timeout=60)
        wait_for(lambda: self.states_since(began)[-1:] == [NO_CHANGES] and
                 DONE in self.states_since(began), timeout=30, interval=0.05,
                 what="'Done' and back to 'No changes'")
        self.assertEqual(names(self.states_since(began)),
                         names([CHANGES, FLASHING, DONE, NO_CHANGES]))
        self.assertEqual(differences(self.board.flash(), flash_image(FLASH_SIZE, [(0, data)])), "")
        # The quiet wait holds on Windows too: "Flashing" (avrdude's launch follows it by the
        # launch delay) comes no earlier than the wait after the write.
        flashing = next(moment for moment, state in self.status.changes(began)
                        if state == FLASHING) - began
        programmed = self.board.programmed_at[1] - began
        self.assertGreaterEqual(flashing, AUTO_FLASH_DELAY)
        self.assertLess(flashing, AUTO_FLASH_DELAY + SLACK)
        print(f"flashed {len(data)} bytes through avrdude.exe, written and verified: 'Flashing' "
              f"{flashing:.2f} s and the board's session ended {programmed:.2f} s after the write",
              file=sys.stderr)
        self.close_program()

    def test_a_port_that_does_not_exist_ends_in_failed_with_its_reason(self):
        self.start(MISSING_COM)
        before = self.board.flash()
        began = time.monotonic()
        write_hex(self.hex_path, self.firmware(FIRMWARE_SIZE))
        wait_for(lambda: FAILED in self.states_since(began), timeout=60, interval=0.05,
                 what="'Failed'")
        self.assertEqual(names(self.states_since(began)),
                         names([CHANGES, FLASHING, FAILED]))
        # The reason is in the picture's hint, shown while the pointer rests on it.
        session = self.session
        session.move_pointer(session.client_point(session.walk(), BY_NAME["StatusPicture"].index))
        hint = session.wait_walk(lambda w: w.shown_texts(), what="the hint").shown_texts()
        self.assertEqual(hint, ["Failed: port not found - is the board plugged in?"])
        self.assertEqual(self.board.flash(), before)
        self.close_program()


if __name__ == "__main__":
    unittest.main()
