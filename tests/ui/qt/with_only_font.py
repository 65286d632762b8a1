#!/usr/bin/env python3
"""with_only_font.py: runs a program with one font family as the only font Qt can find.

Usage: with_only_font.py FAMILY -- PROGRAM [ARGUMENTS...]

A private fontconfig configuration lists only the faces of FAMILY (found among the fonts installed
on this machine), without the system's aliases, so every font request ends in that family whatever
it asked for. The program learns the family from QUILLBROOK_ONLY_FONT. A family that is not
installed is an error, never a silent pass: the test would otherwise prove nothing.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def faces_of(family):
    """The font files whose only family name is exactly `family`."""
    listing = subprocess.run(["fc-list", "--format", "%{family}\t%{file}\n"],
                             check=True, capture_output=True, text=True).stdout
    files = []
    for line in listing.splitlines():
        names, _, path = line.partition("\t")
        # Faces that also answer to a second name (DejaVu Sans Condensed, DejaVu Sans Light) are
        # other widths or weights, not the family's plain faces.
        if names == family and path:
            files.append(path)
    return sorted(set(files))


def main(argv):
    if len(argv) < 4 or argv[2] != "--":
        sys.stderr.write(__doc__)
        return 2
    family, command = argv[1], argv[3:]
    faces = faces_of(family)
    if not faces:
        sys.stderr.write(f"with_only_font: no font of the family '{family}' is installed "
                         "(scripts/install-deps.sh installs every family this test uses)\n")
        return 1
    with tempfile.TemporaryDirectory(prefix="quillbrook-font-") as scratch:
        font_dir = Path(scratch, "fonts")
        font_dir.mkdir()
        for face in faces:
            (font_dir / Path(face).name).symlink_to(face)
        config = Path(scratch, "fonts.conf")
        config.write_text(
            '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
            f"<fontconfig>\n  <dir>{font_dir}</dir>\n  <cachedir>{scratch}/cache</cachedir>\n"
            "</fontconfig>\n")
        environment = dict(os.environ, FONTCONFIG_FILE=str(config), QUILLBROOK_ONLY_FONT=family)
        environment.pop("FONTCONFIG_PATH", None)
        return subprocess.run(command, env=environment).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
