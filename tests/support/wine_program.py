"""wine_program.py: runs a program of the Windows build under Wine to its end, for the tests."""

import subprocess
import tempfile


def run_under_wine(*arguments, env=None, timeout=120):
    """Runs `arguments` under Wine and returns its status and output as a CompletedProcess. The
    output goes through files, not pipes: the services Wine starts for the server inherit them and
    would hold a pipe open after the program has ended."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        status = subprocess.run(["wine", *arguments], env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err, timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(arguments, status, out.read(), err.read())
