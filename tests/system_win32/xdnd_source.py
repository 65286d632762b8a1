"""xdnd_source.py: drops files on a window through the XDND protocol, as a file manager does, for
the tests of the Windows program's drops under Wine (which turns an XDND drop into WM_DROPFILES).

Usage as a script: DISPLAY=:N xdnd_source.py X Y FILE...   (X, Y in root coordinates)
"""

import os
import sys
import time
import urllib.parse

from Xlib import X, display as xdisplay
from Xlib.protocol import event

XDND_VERSION = 5


class DropRefused(AssertionError):
    pass


def _uri_list(paths):
    # RFC 2483: file URIs, each ended by CR LF; blanks and non-ASCII percent-encoded as UTF-8.
    return "".join("file://" + urllib.parse.quote(path, safe="/") + "\r\n"
                   for path in paths).encode()


def _target_at(root, x, y, aware):
    """The window under root point (x, y) that speaks XDND: the first one on the way down from the
    root that carries XdndAware (a top-level window, or its frame's client)."""
    window = root.translate_coords(root, x, y).child
    while window:
        if window.get_full_property(aware, X.AnyPropertyType) is not None:
            return window
        window = window.translate_coords(root, x, y).child
    return None


def drop_files(display_name, x, y, paths, timeout=10.0):
    """Drags `paths` to root point (x, y) and drops them there; returns when the target said it
    finished. Raises DropRefused when the target does not accept them."""
    d = xdisplay.Display(display_name)
    try:
        atom = lambda name: d.intern_atom(name)  # noqa: E731
        root = d.screen().root
        source = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, X.InputOnly)
        source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)
        target = _target_at(root, x, y, atom("XdndAware"))
        if target is None:
            raise DropRefused(f"no window that takes drops at {x},{y}")
        uri_list = atom("text/uri-list")

        def send(name, data):
            message = event.ClientMessage(window=target, client_type=atom(name),
                                          data=(32, [source.id, *data]))
            target.send_event(message, event_mask=0)
            d.flush()

        def wait_for(name, handle=None):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                while d.pending_events():
                    e = d.next_event()
                    if e.type == X.SelectionRequest:
                        _answer(d, e, uri_list, _uri_list(paths))
                    elif e.type == X.ClientMessage and e.client_type == atom(name):
                        return e.data[1][1:]
                time.sleep(0.01)
            raise DropRefused(f"the target sent no {name} within {timeout} s")

        send("XdndEnter", [XDND_VERSION << 24, uri_list, 0, 0])
        send("XdndPosition", [0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy")])
        status = wait_for("XdndStatus")
        if not status[0] & 1:
            send("XdndLeave", [0, 0, 0, 0])
            raise DropRefused("the target refused the files")
        send("XdndDrop", [0, X.CurrentTime, 0, 0])
        finished = wait_for("XdndFinished")
        if XDND_VERSION >= 5 and not finished[0] & 1:
            raise DropRefused("the target finished without taking the files")
    finally:
        d.close()


def _answer(d, request, uri_list, data):
    """Hands the dragged files to the target that asks for them, in the one type offered."""
    granted = request.target == uri_list
    if granted:
        request.requestor.change_property(request.property, uri_list, 8, data)
    reply = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                  selection=request.selection, target=request.target,
                                  property=request.property if granted else X.NONE)
    request.requestor.send_event(reply)
    d.flush()


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        sys.exit(2)
    drop_files(os.environ["DISPLAY"], int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:])
