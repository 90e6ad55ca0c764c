#!/usr/bin/env python3
"""Draws the garage's paint picker into assets/textures/color_picker.png (256 x 256, RGB).

Hue runs around the colour wheel from left to right; from the top down each column fades from
white to the full colour just above mid-height and on to black, so every hue is on offer light, pure
and dark. A rerun writes the same bytes. `--check` only compares the file on disk with what the
script would write (for CI). Standard library only.
"""

import argparse
import colorsys
import pathlib
import sys

from png_file import png_bytes

ROOT = pathlib.Path(__file__).resolve().parents[1]
PICKER = ROOT / "assets" / "textures" / "color_picker.png"
SIZE = 256


def pixel(column, row):
    """The colour at a column and a row counted from the top, as 8-bit RGB."""
    hue = column / SIZE  # the last column stops short of red again
    middle = SIZE // 2 - 1  # the row of pure colours
    if row <= middle:
        saturation, value = row / middle, 1.0
    else:
        saturation, value = 1.0, (SIZE - 1 - row) / (SIZE - 1 - middle)
    return tuple(int(round(c * 255)) for c in colorsys.hsv_to_rgb(hue, saturation, value))


def picture():
    rows = (bytes(channel for column in range(SIZE) for channel in pixel(column, row))
            for row in range(SIZE))
    return png_bytes(SIZE, SIZE, rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the file on disk with what would be written")
    args = parser.parse_args()
    content = picture()
    same = PICKER.exists() and PICKER.read_bytes() == content
    if args.check:
        if not same:
            print(f"out of date (run scripts/generate_color_picker.py): {PICKER.relative_to(ROOT)}",
                  file=sys.stderr)
            return 1
    elif not same:
        PICKER.parent.mkdir(parents=True, exist_ok=True)
        PICKER.write_bytes(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
