"""control_table.py: the window's control table, read from the program's own header
(ui/control_layout.h), so that the tests hold the Windows window against the table it is built
from."""

import os
import re
from collections import namedtuple

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "ui",
                      "control_layout.h")

Control = namedtuple("Control", "index name kind picture x y width height text hint shown")

_ROW = re.compile(r'\{"(\w+)",\s*ControlKind::(\w+),\s*(-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(\d+),'
                  r'\s*(\d+),\s*"([^"]*)",\s*"([^"]*)",\s*(true|false)\}')


def load_controls(header=HEADER):
    with open(header) as file:
        text = file.read()
    body = text[text.index("kControlLayout{{"):]
    rows = _ROW.findall(body[:body.index("}};")])
    declared = int(re.search(r"std::array<ControlLayout, (\d+)> kControlLayout", text).group(1))
    if len(rows) != declared:
        raise ValueError(f"read {len(rows)} rows of the {declared} in {header}")
    return [Control(index, name, kind, int(picture), int(x), int(y), int(width), int(height),
                    label, hint, shown == "true")
            for index, (name, kind, picture, x, y, width, height, label, hint, shown)
            in enumerate(rows)]


CONTROLS = load_controls()
BY_NAME = {control.name: control for control in CONTROLS}
