"""panel_session.py: the Windows program, quillbrook.exe, run under Wine in a session of its own:
its program directory, its settings file, its window as Windows and as X11 see it, and the
pointer and keys of a user through xdotool."""

import os
import shutil

from wine_session import WineSession, wait_for
from x11_windows import X11Windows

TITLE = "Quillbrook"
CLASS = "QuillbrookPanel"
# The first control id; a control's id is this plus its index in the control table.
FIRST_CONTROL_ID = 1000


def program_files(with_avrdude):
    """The built program, and with_avrdude what lies beside it in a package: avrdude and its
    configuration."""
    binary = os.environ.get("QUILLBROOK_WINDOWS_BINARY", "")
    if not binary or not os.path.isfile(binary):
        raise AssertionError("no quillbrook.exe: this build has no target quillbrook "
                             f"(QUILLBROOK_WINDOWS_BINARY={binary!r})")
    if not with_avrdude:
        return [binary]
    avrdude_dir = os.environ["QUILLBROOK_WINDOWS_AVRDUDE_DIR"]
    files = [os.path.join(avrdude_dir, name) for name in ("avrdude.exe", "avrdude.conf")]
    for path in files:
        if not os.path.isfile(path):
            raise AssertionError(f"no {path}: scripts/build-windows.sh builds it")
    return [binary] + files


class ChildWindow:
    FIELDS = ("class_name", "id", "parent_id", "x", "y", "width", "height", "style", "ex_style",
              "visible", "items", "text")

    def __init__(self, fields):
        for name, value in zip(self.FIELDS, fields):
            setattr(self, name, value)
        for name in ("id", "parent_id", "x", "y", "width", "height", "items"):
            setattr(self, name, int(getattr(self, name)))
        self.style, self.ex_style = int(self.style, 16), int(self.ex_style, 16)
        self.visible = self.visible == "1"

    def __repr__(self):
        return f"<{self.class_name} {self.id} at {self.x},{self.y} {self.width}x{self.height}>"


def _unescaped(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class WindowWalk:
    """What child_windows.exe tells of the panel: its rectangle, its client area and children."""

    def __init__(self, output):
        self.children = []
        self.items = {}  # a combo box's id: the texts of its items
        self.popups = []  # the program's other top-level windows: (class, visible, text)
        for line in output.splitlines():
            fields = [_unescaped(field) for field in line.split("\t")]
            if fields[0] == "window":
                self.class_name, self.title = fields[1], fields[2]
                (self.left, self.top, self.width, self.height, self.client_left,
                 self.client_top, self.client_width, self.client_height) = map(int, fields[3:11])
                self.style, self.ex_style = int(fields[11], 16), int(fields[12], 16)
            elif fields[0] == "child":
                self.children.append(ChildWindow(fields[1:]))
            elif fields[0] == "item":
                self.items.setdefault(int(fields[1]), []).append(fields[2])
            elif fields[0] == "popup":
                self.popups.append((fields[1], fields[2] == "1", fields[3]))

    def shown_texts(self):
        """The texts of the program's shown top-level windows beside the panel: a hint's text."""
        return [text for _, visible, text in self.popups if visible and text]

    def control(self, index):
        """The child whose id says it is control `index` of the table; None when there is none."""
        matches = [c for c in self.children if c.id == FIRST_CONTROL_ID + index]
        return matches[0] if len(matches) == 1 else None


class PanelSession(WineSession):
    def __init__(self, name, copy_program=True, with_avrdude=False, com_ports=None):
        """With copy_program, the built program (and with_avrdude, avrdude beside it) is copied
        into a folder of its own on C:, outside Program Files, as a portable program is unpacked.
        com_ports as for WineSession."""
        files = program_files(with_avrdude)
        super().__init__(name, com_ports=com_ports)
        self.program_dir = os.path.join(self.drive_c, "Quillbrook portable")
        if copy_program:
            os.makedirs(self.program_dir)
            for path in files:
                shutil.copy2(path, self.program_dir)
        self.program = os.path.join(self.program_dir, "quillbrook.exe")
        self.settings_path = os.path.join(self.program_dir, "quillbrook.ini")
        self.x11 = X11Windows(self.display.name)
        self.process = None
        self.window = None

    def close(self):
        if getattr(self, "x11", None) is not None:
            self.x11.close()
        super().close()

    def write_settings(self, text):
        """The settings file in the program's own directory, with Windows line ends."""
        with open(self.settings_path, "w", encoding="utf-8", newline="\r\n") as file:
            file.write(text)

    def start_program(self, program=None, timeout=30.0):
        """Starts the program and returns its X window once it is shown."""
        self.process = self.start(self.windows_path(program or self.program))
        self.window = wait_for(lambda: self.x11.find(TITLE) or self._ended(), timeout,
                               what="the program's window")
        return self.window

    def _ended(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with status {self.process.returncode} "
                                 f"before it showed its window: {self.output(self.process)}")
        return None

    def close_program(self, timeout=30.0):
        """Closes the window as a window manager's close command does (WM_DELETE_WINDOW, which
        Wine turns into SC_CLOSE) and returns the program's exit status."""
        self.x11.send_delete(self.window)
        try:
            return self.process.wait(timeout=timeout)
        except Exception:
            raise AssertionError(f"the program did not end: {self.output(self.process)}")

    def walk(self):
        # Wine has been seen to end a program at its start, before its main, with a failure status
        # and no output at all (as cmake/wine_run.sh says): such a walk is made once more.
        for _ in range(2):
            result = self.run(os.environ["QUILLBROOK_CHILD_WINDOWS"], CLASS, timeout=60)
            if result.returncode == 0 or result.stdout or result.stderr:
                break
        if result.returncode != 0:
            raise AssertionError(f"child_windows.exe ended with status {result.returncode}: "
                                 f"{result.stderr}")
        return WindowWalk(result.stdout)

    def wait_walk(self, condition, timeout=10.0, what="the window"):
        """Walks the window until `condition(walk)` holds; returns that walk."""
        seen = []

        def check():
            seen[:] = [self.walk()]
            return seen[0] if condition(seen[0]) else None
        try:
            return wait_for(check, timeout, interval=0.1, what=what)
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen: {seen and seen[0].children}") from None

    # --- a user's pointer and keys --------------------------------------------------------------

    def client_point(self, walk, index, dx=None, dy=None):
        """A screen point inside control `index`: its middle unless told."""
        control = walk.control(index)
        if control is None:
            raise AssertionError(f"no control {index} in {walk.children}")
        x = control.x + (control.width // 2 if dx is None else dx)
        y = control.y + (control.height // 2 if dy is None else dy)
        return walk.client_left + x, walk.client_top + y

    # No --sync: it waits for the pointer to move, which it does not when it is there already.
    # The X server takes the move and the click in order all the same.
    def click(self, point, button=1):
        self.run_tool("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))
        self.last_click = point

    def click_control(self, walk, index):
        """A click inside control `index`, a few pixels away from the last click: two clicks at
        one spot within the double-click time are a double click, which Windows reports to an
        owner-drawn button as BN_DOUBLECLICKED, not as a second click."""
        control = walk.control(index)
        if control is None:
            raise AssertionError(f"no control {index} in {walk.children}")
        last = getattr(self, "last_click", None)
        for fraction in (2, 4, 4 / 3):
            point = self.client_point(walk, index, int(control.width / fraction),
                                      int(control.height / fraction))
            if last is None or max(abs(point[0] - last[0]), abs(point[1] - last[1])) > 4:
                break
        self.click(point)

    def move_pointer(self, point):
        self.run_tool("xdotool", "mousemove", str(point[0]), str(point[1]))

    def type_text(self, text):
        self.run_tool("xdotool", "type", "--delay", "40", text)

    def key(self, *names):
        self.run_tool("xdotool", "key", *names)


def read_ini(path):
    """{section: {key: value}} of a settings file, as the program wrote it."""
    sections = {}
    current = None
    with open(path, "rb") as file:
        data = file.read()
    # As the program keeps a file: plain UTF-8, or behind the byte-order mark it was saved with.
    encoding = "utf-16" if data[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8-sig"
    for line in data.decode(encoding, errors="replace").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
    return sections

