"""test_window_win32.py: the Windows program's window under Wine, as X11 and as Windows see it:
always on top, off the task bar and 180/255 opaque, blended so over what lies below by a
compositor; its outer sizes collapsed and expanded; and every child window against the control
table it is built from."""

import subprocess
import unittest

from control_table import BY_NAME, CONTROLS
from panel_session import PanelSession
from wine_session import wait_for

WIDTH = 127
COLLAPSED = 56
EXPANDED = 212
# The controls the collapsed window shows: those placed within this many pixels of the client
# area's top.
COLLAPSED_SHOWS = 50
ALPHA = 180
PLACE = (300, 200)
# A colour far from anything the window draws, behind it.
BACKDROP = (0, 32, 255)

# Window styles.
WS_BORDER = 0x00800000
WS_DLGFRAME = 0x00400000
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
WS_EX_DLGMODALFRAME = 0x00000001
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080
WS_EX_CLIENTEDGE = 0x00000200
WS_EX_LAYERED = 0x00080000
CBS_DROPDOWNLIST = 0x0003
ES_MULTILINE = 0x0004

# The window class of each kind of control (the status picture has a class of its own).
CLASSES = {"kButton": "Button", "kLabel": "Static", "kDropDownList": "ComboBox",
           "kHexPathEdit": "Edit", "kInfoLink": "Static"}


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One program for all: each start of Wine costs seconds. Every test leaves the window
        # collapsed, as it found it.
        cls.session = PanelSession("window")
        try:
            cls.session.write_settings(f"[position]\nLeft={PLACE[0]}\nTop={PLACE[1]}\n"
                                       "[init]\nauto=1\nconsol=1\n")
            cls.window = cls.session.start_program()
            cls.collapsed = cls.session.wait_walk(lambda w: w.height == COLLAPSED,
                                                  what="the collapse after start")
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

    def toggle_options(self, height):
        session = self.session
        session.click_control(session.walk(), BY_NAME["OptionsButton"].index)
        return session.wait_walk(lambda w: w.height == height, what=f"the height {height}")

    def test_stays_on_top_off_the_task_bar_and_see_through(self):
        x11 = self.session.x11
        states = x11.net_wm_state(self.window)
        self.assertIn("_NET_WM_STATE_ABOVE", states)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states)
        self.assertEqual(x11.cardinal(self.window, "_NET_WM_WINDOW_OPACITY"), 0xB4B4B4B4)
        walk = self.collapsed
        self.assertEqual((walk.class_name, walk.title), ("QuillbrookPanel", "Quillbrook"))
        # No title bar, no sizing border, no boxes: a thin frame alone.
        self.assertEqual(walk.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_MINIMIZEBOX
                                       | WS_MAXIMIZEBOX), WS_BORDER)
        self.assertEqual(walk.ex_style & (WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_LAYERED
                                          | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE),
                         WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_LAYERED)

    def test_outer_sizes_collapsed_and_expanded_keep_the_top_left_corner(self):
        x11 = self.session.x11
        walk = self.collapsed
        self.assertEqual((walk.left, walk.top, walk.width, walk.height),
                         (*PLACE, WIDTH, COLLAPSED))
        self.assertEqual(x11.geometry(self.window), (*PLACE, WIDTH, COLLAPSED))
        expanded = self.toggle_options(EXPANDED)
        self.assertEqual((expanded.left, expanded.top, expanded.width), (*PLACE, WIDTH))
        wait_for(lambda: x11.geometry(self.window) == (*PLACE, WIDTH, EXPANDED),
                 what="the X window's expanded size")
        self.toggle_options(COLLAPSED)
        wait_for(lambda: x11.geometry(self.window) == (*PLACE, WIDTH, COLLAPSED),
                 what="the X window's collapsed size")

    def test_every_control_is_a_child_window_as_the_table_places_it(self):
        walk = self.collapsed
        ids = sorted(child.id for child in walk.children if child.id >= 1000)
        self.assertEqual(ids, [1000 + control.index for control in CONTROLS])
        for control in CONTROLS:
            with self.subTest(control.name):
                child = walk.control(control.index)
                self.assertIsNotNone(child)
                self.assertEqual(child.visible, control.shown)
                if control.kind in CLASSES:
                    self.assertEqual(child.class_name.lower(), CLASSES[control.kind].lower())
                if control.kind == "kInfoLink":
                    # It takes the size of its text.
                    self.assertEqual((child.x, child.y), (control.x, control.y))
                    self.assertTrue(child.text)
                    self.assertGreater(child.width, 0)
                    self.assertGreater(child.height, 0)
                else:
                    self.assertEqual((child.x, child.y, child.width, child.height),
                                     (control.x, control.y, control.width, control.height))
                if control.kind == "kLabel":
                    self.assertEqual(child.text, control.text)
                if control.kind == "kDropDownList":
                    self.assertEqual(child.style & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST)
                if control.kind == "kHexPathEdit":
                    self.assertTrue(child.ex_style & WS_EX_CLIENTEDGE)
                    self.assertFalse(child.style & ES_MULTILINE)
                # Collapsed, the client area ends below the top row of controls and above the
                # rest.
                self.assertEqual(control.y < walk.client_height, control.y < COLLAPSED_SHOWS,
                                 f"client height {walk.client_height}")
        # Expanded, every control lies inside the client area.
        expanded = self.toggle_options(EXPANDED)
        try:
            for control in CONTROLS:
                child = expanded.control(control.index)
                self.assertLessEqual(child.y + child.height, expanded.client_height, control.name)
        finally:
            self.toggle_options(COLLAPSED)

    def test_a_compositor_blends_it_at_180_of_255_over_what_lies_below(self):
        session = self.session
        x11 = session.x11
        left, top, width, height = x11.geometry(self.window)
        backdrop = x11.backdrop(BACKDROP, left - 20, top - 20, width + 40, height + 40)
        compositor = subprocess.Popen(["xcompmgr"], env=session.x_environment(),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        last = []

        def blended(pixel):
            return tuple((ALPHA * p + (255 - ALPHA) * b + 127) // 255
                         for p, b in zip(pixel, BACKDROP))

        def blended_everywhere():
            # Both read anew each time: the status picture may move on between two reads.
            own = x11.pixels(self.window, 0, 0, width, height)
            shown = x11.pixels(x11.root, left, top, width, height)
            last[:] = [(x, y, shown[y][x], own[y][x]) for y in range(height)
                       for x in range(width)
                       if max(abs(s - e) for s, e in zip(shown[y][x], blended(own[y][x]))) > 1]
            return not last
        try:
            try:
                wait_for(blended_everywhere, timeout=10, what="the blended window on the screen")
            except AssertionError as error:
                raise AssertionError(f"{error}; {len(last)} pixels off, the first (x, y, shown, "
                                     f"own): {last[:5]}") from None
            # Beside it, the backdrop is shown as it is.
            self.assertEqual(x11.pixels(x11.root, left - 10, top - 10, 1, 1)[0][0], BACKDROP)
        finally:
            compositor.terminate()
            compositor.wait(timeout=10)
            backdrop.destroy()
            x11.display.sync()


if __name__ == "__main__":
    unittest.main()
