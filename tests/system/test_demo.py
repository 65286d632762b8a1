"""test_demo.py: scripts/demo.py, the demonstration without a board, for one rewrite cycle: the
simulated board is flashed by the program through the real avrdude and the demo says it matched."""

import os
import subprocess
import sys
import unittest

from x11_session import X11Session

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts",
                    "demo.py")


class DemoTest(unittest.TestCase):
    def test_one_cycle_flashes_the_simulated_board_and_ends_cleanly(self):
        session = X11Session()  # for its display only
        self.addCleanup(session.close)
        env = session.env({"TMPDIR": session.root})
        result = subprocess.run(
            [sys.executable, DEMO, "--cycles", "2", "--interval", "6",
             "--program", os.environ["QUILLBROOK_BINARY"],
             "--board", os.environ["QUILLBROOK_STK500_BOARD"],
             "--bed", os.environ["QUILLBROOK_SERIAL_BED"]],
            env=env, capture_output=True, text=True, timeout=180)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for cycle in (1, 2):
            self.assertIn(f"demo: cycle {cycle}: the board's flash matches the HEX file",
                          result.stdout)
        # Its scratch directory is gone with it.
        self.assertEqual([name for name in os.listdir(session.root)
                          if name.startswith("quillbrook-demo-")], [])


if __name__ == "__main__":
    unittest.main()
