"""wine_session.py: the Windows program under Wine on a private Xvfb display, in a prefix of the
test's own.

A fresh prefix (wineboot -i) takes several seconds of both cores; every test instead starts from a
copy of one template prefix made once per build (`wine_session.py make-template DIR`, the CTest
fixture of these tests). The copy links the template's files instead of copying them, except the
registry files, which the wine server rewrites in place. Each session has its own wine server, so
its programs see only its own display and its own COM links.

Usage as a script: wine_session.py make-template DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "system"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "board"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
# wait_for is handed on to the tests, which poll the real program with it.
from wine_program import run_under_wine  # noqa: E402
from x11_session import XvfbDisplay, wait_for  # noqa: E402,F401

# The registry files and the stamp of the prefix's Wine version: written in place by Wine.
PRIVATE_FILES = ("system.reg", "user.reg", "userdef.reg", ".update-timestamp")
# No menu entries or file associations on the host for what an installer sets up; no offer to
# download Gecko or Mono for a program that never needs them.
DLL_OVERRIDES = "winemenubuilder.exe=d;mshtml=d;mscoree=d"
READY_MARK = "quillbrook-template-ready"


def wine_environment(prefix, display=None):
    env = dict(os.environ)
    env.update({"WINEPREFIX": prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": DLL_OVERRIDES})
    if display is None:
        env.pop("DISPLAY", None)
    else:
        env["DISPLAY"] = display
    return env


def make_template(prefix):
    """Makes the template prefix once; a finished one is kept (Wine brings a copy of it up to
    date by itself should its version change)."""
    prefix = os.path.abspath(prefix)
    if os.path.exists(os.path.join(prefix, READY_MARK)):
        return
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    env = wine_environment(prefix)
    with tempfile.TemporaryFile() as output:
        subprocess.run(["wine", "wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                       stdout=output, stderr=output, timeout=300)
        # The server writes the registry when it ends, which it does once wineboot's services end.
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        output.seek(0)
        log = output.read().decode(errors="replace")
    if not os.path.isfile(os.path.join(prefix, "system.reg")):
        raise RuntimeError(f"wineboot made no prefix in {prefix}: {log[-2000:]}")
    open(os.path.join(prefix, READY_MARK), "w").close()


def copy_prefix(template, prefix):
    # "wineserver" names the template's own server directory, which is not the copy's.
    shutil.copytree(template, prefix, symlinks=True, copy_function=os.link,
                    ignore=lambda directory, names: ["wineserver"] if directory == template else [])
    for name in PRIVATE_FILES:
        path = os.path.join(prefix, name)
        if os.path.exists(path):
            os.remove(path)
            shutil.copy2(os.path.join(template, name), path)


def map_com_ports(prefix, ports):
    """Makes each COM port of `ports` lead to its device (a pseudo-terminal) in a prefix whose
    server has not started. A link in dosdevices would do for opening the port, but the system
    lists a port (QueryDosDevice) only once Wine's mount manager has made it a device, which it
    does at its start from HKLM\\Software\\Wine\\Ports; so the ports go into that key, written
    into the registry file before the server reads it."""
    if not ports:
        return
    path = os.path.join(prefix, "system.reg")
    with open(path, encoding="utf-8") as file:
        registry = file.read()
    key = "\n[Software\\\\Wine\\\\Ports] "
    start = registry.index(key) + len(key)
    # After the key's line and its "#time=" line, if it has one.
    end = registry.index("\n", start) + 1
    if registry.startswith("#time=", end):
        end = registry.index("\n", end) + 1
    values = "".join(f'"{name}"="{device}"\n' for name, device in ports.items())
    with open(path, "w", encoding="utf-8") as file:
        file.write(registry[:end] + values + registry[end:])


class WineSession:
    """A display, a prefix copied from the template and its wine server, for one test."""

    def __init__(self, name, template=None, com_ports=None):
        """com_ports: {"COM201": "/dev/pts/5", ...}, the serial ports of the session's Windows."""
        template = template or os.environ["QUILLBROOK_WINE_TEMPLATE"]
        if not os.path.exists(os.path.join(template, READY_MARK)):
            raise RuntimeError(f"no template prefix in {template}: run "
                               f"'wine_session.py make-template {template}' first")
        self.root = tempfile.mkdtemp(prefix=f"quillbrook-win32-{name}-")
        self.prefix = os.path.join(self.root, "prefix")
        self.processes = []
        self.display = None
        try:
            copy_prefix(template, self.prefix)
            map_com_ports(self.prefix, com_ports or {})
            self.display = XvfbDisplay()
            self.env = wine_environment(self.prefix, self.display.name)
            # One server for the whole session: each program would otherwise start its own.
            subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=60)
        except BaseException:
            self.close()
            raise

    @property
    def drive_c(self):
        return os.path.join(self.prefix, "drive_c")

    def windows_path(self, path):
        """The Windows name of a file of this machine: on C: when it lies in the prefix's drive_c
        (as a program installed there knows itself), else on Wine's Z: drive, the root directory."""
        path = os.path.abspath(path)
        inside = os.path.relpath(path, self.drive_c)
        if inside != os.pardir and not inside.startswith(os.pardir + os.sep):
            return "C:\\" + ("" if inside == os.curdir else inside.replace("/", "\\"))
        return "Z:" + path.replace("/", "\\")

    @property
    def app_data(self):
        """The user's %APPDATA% in the prefix, as a path of this machine."""
        user = os.environ.get("USER") or os.environ.get("LOGNAME") or "root"
        return os.path.join(self.drive_c, "users", user, "AppData", "Roaming")

    def run(self, *arguments, timeout=120):
        """Runs a program under Wine in this session's prefix to its end."""
        return run_under_wine(*arguments, env=self.env, timeout=timeout)

    def start(self, *arguments, env=None):
        """Starts a program under Wine and leaves it running; its output is kept in a file that
        output() reads."""
        log = open(os.path.join(self.root, f"output-{len(self.processes)}.txt"), "w+")
        process = subprocess.Popen(["wine", *arguments], env={**self.env, **(env or {})},
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        process.log = log
        self.processes.append(process)
        return process

    @staticmethod
    def output(process):
        process.log.flush()
        process.log.seek(0)
        return process.log.read()

    def x_environment(self):
        """The environment for X tools on the session's display."""
        return {**os.environ, "DISPLAY": self.display.name}

    def run_tool(self, *arguments, check=True):
        result = subprocess.run(list(arguments), env=self.x_environment(), capture_output=True,
                                text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"{arguments[0]} failed: {result.stderr}")
        return result.stdout

    def close(self):
        if self.display is not None:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait(timeout=30)
            process.log.close()
        if self.display is not None:
            self.display.close()
        shutil.rmtree(self.root, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "make-template":
        sys.stderr.write(__doc__)
        sys.exit(2)
    make_template(sys.argv[2])
