#!/usr/bin/env python3
"""run_unittest.py: runs one Python test module for CTest and tells a skip from a pass.

Usage: run_unittest.py MODULE   (from the module's directory)

Exit status: 0 when every test passed, 1 when any failed or erred, and 77 (CTest's
SKIP_RETURN_CODE for these tests) when none failed but some skipped, so that CTest reports the
module as skipped instead of passed. CI fails a run in which any test skipped.
"""
import sys
import unittest

SKIPPED = 77


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    sys.path.insert(0, ".")
    suite = unittest.defaultTestLoader.loadTestsFromName(argv[1])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        sys.stderr.write(f"run_unittest: {argv[1]} holds no test\n")
        return 1
    if result.skipped:
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
