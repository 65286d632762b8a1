"""test_input_win32.py: a user's input to the Windows program under Wine, through the X server as
a user gives it (xdotool for the pointer and keys, an XDND drag for a drop): the options button,
the mode buttons and what they store, typing a HEX path, a mouse wheel over a list that has no
focus, and files dropped on the window."""

import os
import unittest

from control_table import BY_NAME
from panel_session import PanelSession, read_ini
from wine_session import wait_for
import xdnd_source

COLLAPSED = 56
EXPANDED = 212
TEMPLATE = '-c arduino -p m328p -P %1 -b 115200 -U flash:w:"%2":i'
SETTINGS = f"""[position]
Left=300
Top=200
[init]
auto=1
consol=1
type=Sim
[Sim]
avrdude_param={TEMPLATE}
hex_file_path=
[Other]
avrdude_param={TEMPLATE}
"""
# xdotool's wheel buttons.
WHEEL_DOWN = 5
WHEEL_UP = 4


def control(name):
    return BY_NAME[name].index


class InputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = PanelSession("input")
        try:
            cls.session.write_settings(SETTINGS)
            cls.session.start_program()
            cls.session.wait_walk(lambda w: w.height == COLLAPSED, what="the collapse after start")
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        status = cls.session.close_program()
        output = cls.session.output(cls.session.process)
        cls.session.close()
        if status != 0:
            raise AssertionError(f"the program ended with status {status}: {output}")

    def setUp(self):
        # Each test starts collapsed; those that expand collapse again when done.
        self.walk = self.session.wait_walk(lambda w: w.height == COLLAPSED, what="collapsed")

    def click(self, name, walk=None):
        self.session.click_control(walk or self.session.walk(), control(name))

    def set_height(self, height):
        self.click("OptionsButton")
        return self.session.wait_walk(lambda w: w.height == height, what=f"the height {height}")

    def expanded(self):
        walk = self.set_height(EXPANDED)
        self.addCleanup(self.set_height, COLLAPSED)
        return walk

    def settings(self):
        return read_ini(self.session.settings_path)

    def wait_setting(self, section, key, value):
        seen = {}

        def stored():
            seen.update(self.settings().get(section, {}))
            return seen.get(key) == value
        try:
            wait_for(stored, timeout=10, what=f"{section}/{key}={value!r}")
        except AssertionError as error:
            raise AssertionError(f"{error}; [{section}] holds {seen}") from None

    def test_the_options_button_expands_and_collapses_the_window(self):
        expanded = self.set_height(EXPANDED)
        self.assertEqual((expanded.left, expanded.top, expanded.width),
                         (self.walk.left, self.walk.top, self.walk.width))
        collapsed = self.set_height(COLLAPSED)
        self.assertEqual((collapsed.left, collapsed.top), (self.walk.left, self.walk.top))

    def test_each_mode_button_stores_its_switch_and_hands_over_to_its_partner(self):
        # In turn, each click on the shown button of a pair.
        clicks = [("AutoFlashButton", "auto", "0", "ManualFlashButton"),
                  ("ManualFlashButton", "auto", "1", "AutoFlashButton"),
                  ("LogShownButton", "consol", "0", "NoLogButton"),
                  ("NoLogButton", "consol", "1", "LogShownButton")]
        for button, key, value, partner in clicks:
            with self.subTest(button):
                walk = self.session.walk()
                self.assertTrue(walk.control(control(button)).visible)
                self.click(button, walk)
                self.wait_setting("init", key, value)
                after = self.session.wait_walk(
                    lambda w: w.control(control(partner)).visible, what=f"{partner} shown")
                self.assertFalse(after.control(control(button)).visible)

    def test_typing_in_the_hex_field_stores_the_path_of_the_board_type(self):
        walk = self.expanded()
        path = "C:\\firmware dir\\blink.hex"
        self.click("HexPathEdit", walk)
        # Whatever the field holds is selected first, and the typing replaces it.
        self.session.key("End", "shift+Home")
        self.session.type_text(path)
        self.wait_setting("Sim", "hex_file_path", path)
        edit = self.session.walk().control(control("HexPathEdit"))
        self.assertEqual(edit.text, path)

    def test_a_wheel_over_a_list_without_the_focus_changes_nothing(self):
        walk = self.expanded()
        self.assertEqual(walk.control(control("TypeBox")).text, "Sim")
        # The focus in the HEX field, the pointer over the type list.
        self.click("HexPathEdit", walk)
        self.session.move_pointer(self.session.client_point(walk, control("TypeBox")))
        for button in (WHEEL_DOWN, WHEEL_DOWN, WHEEL_UP, WHEEL_DOWN):
            self.session.run_tool("xdotool", "click", str(button))
        # The program takes input in order: once this click's collapse shows, the wheel has been
        # handled.
        collapsed = self.set_height(COLLAPSED)
        self.assertEqual(collapsed.control(control("TypeBox")).text, "Sim")
        self.assertEqual(self.settings()["init"]["type"], "Sim")
        self.set_height(EXPANDED)

    def test_a_dropped_file_expands_the_window_and_becomes_the_hex_path(self):
        # A blank and letters beyond ASCII on the way, as in a user's documents.
        directory = os.path.join(self.session.drive_c, "Users", "Zoë Müller", "fw build")
        os.makedirs(directory)
        dropped = os.path.join(directory, "blink ä.hex")
        with open(dropped, "w") as file:
            file.write(":00000001FF\n")
        walk = self.walk
        # On the status picture, which a drop anywhere on the window counts for.
        x, y = self.session.client_point(walk, control("StatusPicture"))
        xdnd_source.drop_files(self.session.display.name, x, y, [dropped])
        expanded = self.session.wait_walk(lambda w: w.height == EXPANDED, what="the expansion")
        self.addCleanup(self.set_height, COLLAPSED)
        expected = "C:\\Users\\Zoë Müller\\fw build\\blink ä.hex"
        self.wait_setting("Sim", "hex_file_path", expected)
        self.assertEqual(self.session.walk().control(control("HexPathEdit")).text, expected)
        self.assertEqual(expanded.top, walk.top)


if __name__ == "__main__":
    unittest.main()
