"""x11_windows.py: what the X server knows of the Windows program's window under Wine: the
top-level X window Wine made for it, its properties, its place, and its pixels as drawn by
the program and as shown on the screen."""

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event


class X11Windows:
    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def atom_name(self, atom):
        return self.display.get_atom_name(atom)

    def find(self, title):
        """The viewable top-level window named `title` (_NET_WM_NAME, else WM_NAME), or None."""
        utf8 = self.atom("UTF8_STRING")
        for window in self.root.query_tree().children:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            name = window.get_full_property(self.atom("_NET_WM_NAME"), utf8)
            text = name.value.decode() if name is not None else window.get_wm_name()
            if text == title:
                return window
        return None

    def net_wm_state(self, window):
        """The names of the states in _NET_WM_STATE."""
        state = window.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
        return {self.atom_name(atom) for atom in state.value} if state is not None else set()

    def cardinal(self, window, name):
        """The first value of a CARDINAL property, None when it is not set."""
        value = window.get_full_property(self.atom(name), Xatom.CARDINAL)
        return int(value.value[0]) if value is not None and len(value.value) else None

    def geometry(self, window):
        """(left, top, width, height) in root coordinates."""
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y, geometry.width, geometry.height

    def pixels(self, drawable, left, top, width, height):
        """Rows of (red, green, blue) of a rectangle of a window (its own content, also where a
        compositor shows it blended) or of the root window (what the screen shows)."""
        image = drawable.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        stride = len(data) // height
        return [[(data[y * stride + 4 * x + 2], data[y * stride + 4 * x + 1],
                  data[y * stride + 4 * x]) for x in range(width)] for y in range(height)]

    def backdrop(self, colour, left, top, width, height):
        """A window of one colour at the bottom of the stack, for what lies below the program's
        window; drawn by the X server itself from its background."""
        red, green, blue = colour
        window = self.root.create_window(
            left, top, width, height, 0, X.CopyFromParent, X.InputOutput, X.CopyFromParent,
            background_pixel=(red << 16) | (green << 8) | blue, override_redirect=True)
        window.map()
        window.configure(stack_mode=X.Below)
        self.display.sync()
        return window

    def send_delete(self, window):
        """What a window manager sends for the close command: WM_DELETE_WINDOW."""
        message = event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.display.flush()
