#!/usr/bin/env python3
"""skipped_tests.py: prints the names of the tests that a CTest JUnit report marks as skipped or
not run, one per line; prints nothing when every test ran."""
import sys
import xml.etree.ElementTree as ElementTree


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for case in ElementTree.parse(argv[1]).getroot().iter("testcase"):
        status = case.get("status", "run")
        if status in ("notrun", "disabled") or case.find("skipped") is not None:
            print(case.get("name"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
