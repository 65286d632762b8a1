#!/usr/bin/env python3
"""convert_bitmaps.py: the buttons' PNG pictures as the BMP files a Windows resource holds.

Usage: convert_bitmaps.py OUTPUT_DIRECTORY PICTURE.png...
Each BITMAP<n>.png becomes OUTPUT_DIRECTORY/BITMAP<n>.bmp, 24 bits per pixel: the pictures have no
transparency, and LoadImage takes such a file as it is.
"""
import os
import sys

from PIL import Image


def main(arguments):
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    output, pictures = arguments[0], arguments[1:]
    os.makedirs(output, exist_ok=True)
    for picture in pictures:
        name = os.path.splitext(os.path.basename(picture))[0] + ".bmp"
        with Image.open(picture) as image:
            image.convert("RGB").save(os.path.join(output, name), "BMP")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
