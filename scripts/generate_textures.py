#!/usr/bin/env python3
"""Draws the surface textures of the track and the three worlds' ground into assets/textures/.

Every picture tiles seamlessly (its noise repeats with the picture) and is laid on the upward
faces of its pieces by the renderer ("textureOnTop"), tinted by the piece's colour:

  asphalt.png          the road: asphalt in its own colour with white edge lines and a dashed
                       centre line; across the road once, 8 m a repeat along it (road colour white)
  ramp_stripes.png     a ramp's slope: light in the middle, dark diagonal bands along both
                       edges; across once, 2 m a repeat up the slope (tinted by the ramp's colour)
  ground_grass.png     the green hills' grass, 6 m a repeat
  ground_paving.png    the city's paving slabs, 8 m a repeat (two slabs each way)
  ground_sand.png      the desert's rippled sand, 10 m a repeat

The ground pictures are grey detail around 0.95, so the worlds keep their generator's colours.
A rerun writes the same bytes; `--check` only compares the files on disk with what would be
written (for CI). Standard library only.
"""

import argparse
import math
import pathlib
import sys

from png_file import png_bytes

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT_DIR = ROOT / "assets" / "textures"


def hash01(x, y, seed):
    """A fixed pseudo-random number in [0, 1) for a lattice point: the same on every machine."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(1 << 24)


def noise(u, v, cells, seed):
    """Smooth value noise in [0, 1) over `cells` lattice cells a side, repeating at u, v = 1."""
    x, y = u * cells, v * cells
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = x - x0, y - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return hash01((x0 + i) % cells, (y0 + j) % cells, seed)

    top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx
    bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx
    return top + (bottom - top) * sy


def grey(value):
    return (value, value, value)


def asphalt(u, v, x, y):
    base = 0.25 + 0.05 * (noise(u, v, 32, 1) - 0.5) + 0.03 * (noise(u, v, 8, 2) - 0.5)
    if hash01(x, y, 3) > 0.97:
        base += 0.07  # a light stone in the mix
    colour = (base * 0.97, base * 0.97, base * 1.04)
    worn = 0.78 + 0.12 * noise(u, v, 64, 4)
    edge = 0.045 <= u < 0.0625 or 0.9375 < u <= 0.955
    dash = abs(u - 0.5) < 0.0059 and v < 0.5
    return (worn, worn, worn * 0.96) if edge or dash else colour


def ramp_stripes(u, v, x, y):
    if u < 0.0625 or u >= 0.9375:
        return grey(0.14 if ((x + y) // 8) % 2 else 0.96)
    return grey(0.93 + 0.07 * noise(u, v, 16, 5))


def grass(u, v, x, y):
    return grey(0.86 + 0.1 * noise(u, v, 6, 6) + 0.08 * (hash01(x, y, 7) - 0.5))


def paving(u, v, x, y):
    seam = x % 64 in (0, 63) or y % 64 in (0, 63)
    slab = hash01(x // 64, y // 64, 8)
    return grey(0.72 if seam else 0.9 + 0.06 * slab + 0.05 * (noise(u, v, 16, 9) - 0.5))


def sand(u, v, x, y):
    ripple = math.sin(2 * math.pi * (5 * v + 0.6 * noise(u, v, 3, 10)))
    return grey(0.94 + 0.035 * ripple + 0.04 * (hash01(x, y, 11) - 0.5))


TEXTURES = {
    "asphalt.png": (256, 256, asphalt),
    "ramp_stripes.png": (256, 32, ramp_stripes),
    "ground_grass.png": (128, 128, grass),
    "ground_paving.png": (128, 128, paving),
    "ground_sand.png": (128, 128, sand),
}


def picture(width, height, shade):
    def byte(c):
        return max(0, min(255, int(round(c * 255))))

    rows = (bytes(byte(c) for x in range(width)
                  for c in shade((x + 0.5) / width, (y + 0.5) / height, x, y))
            for y in range(height))
    return png_bytes(width, height, rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the files on disk with what would be written")
    args = parser.parse_args()
    stale = []
    for name, (width, height, shade) in TEXTURES.items():
        path = OUT_DIR / name
        content = picture(width, height, shade)
        if path.exists() and path.read_bytes() == content:
            continue
        if args.check:
            stale.append(name)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(content)
    if stale:
        print("out of date (run scripts/generate_textures.py): " + ", ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
