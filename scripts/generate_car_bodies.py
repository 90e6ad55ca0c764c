#!/usr/bin/env python3
"""Writes the bodies the twelve gameplay cars wear, assets/prefabs/cars/body_NN.json.

Each body is the showroom design of the same car (scripts/generate_showroom.py) without its
wheels and lit lamps, fitted to the gameplay car: its length and width to the car's BoxCollider,
its height in proportion to its length, and its wheel axle on the gameplay wheels' axle. Run it
again after changing a design, a collider size or the template's wheels; `--check` only compares
the files on disk with what the script would write (for CI), `--summary` prints the fit table.

The fit is baked into every part's own position and scale, never into a parent: x scales by one
factor, y and z by another, so a part turned about X (a windscreen wedge, a roll bar) keeps its
exact slope. The bodies are meshes only; the car's physics lives on car_template.json and the
hand-tuned car_NN.json, which name their body as a child prefab.
"""

import argparse
import copy
import json
import math
import pathlib
import sys

from generate_showroom import CARS, design
from json_style import vec, write_or_check

ROOT = pathlib.Path(__file__).resolve().parents[1]
ASSETS = ROOT / "assets"
TEMPLATE = "prefabs/cars/car_template.json"
CAR_FILES = ("prefabs/cars/car_{:02d}.json", "prefabs/cars/car_{:02d}_other.json")
BODY = "prefabs/cars/body_{:02d}.json"
WHEELS = ("WheelFL", "WheelFR", "WheelRL", "WheelRR")
SHELL = "Shell"  # the body prefab's root, an unscaled group under the car

# Meshes a whole gameplay car draws, wheels and body: one drives in a level.
MIN_MESHES, MAX_MESHES = 20, 40

# The extent of each primitive in its own space; the wedge stands on its floor.
MESH_BOUNDS = {
    "cube": ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)),
    "cylinder": ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)),
    "sphere": ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)),
    "wedge": ((-0.5, 0, -0.5), (0.5, 1, 0.5)),
}

# ------------------------------------------------------------------------------- transforms


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def rotation(degrees):
    """The engine's reading of Euler angles: yaw about Y, then pitch about X, then roll about Z
    (R = Ry * Rx * Rz)."""
    x, y, z = (math.radians(d) for d in degrees)
    rx = [[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]]
    ry = [[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]]
    rz = [[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]]
    return matmul(ry, matmul(rx, rz))


def local_frame(o):
    """(linear map, translation) of an object in its parent's space."""
    rot = rotation(o.get("rotation", (0, 0, 0)))
    scale = o.get("scale", (1, 1, 1))
    linear = [[rot[i][j] * scale[j] for j in range(3)] for i in range(3)]
    return linear, list(o.get("position", (0, 0, 0)))


def extent(parts):
    """(lowest, highest) corner, per axis, of every mesh among the parts and their children."""
    corners = []

    def visit(o, linear, offset):
        own, at = local_frame(o)
        offset = [offset[i] + apply(linear, at)[i] for i in range(3)]
        linear = matmul(linear, own)
        if "components" in o:
            lo, hi = MESH_BOUNDS[o["components"][0]["mesh"]]
            for corner in ((a, b, c) for a in (lo[0], hi[0]) for b in (lo[1], hi[1])
                           for c in (lo[2], hi[2])):
                p = apply(linear, corner)
                corners.append([offset[i] + p[i] for i in range(3)])
        for child in o.get("children", []):
            visit(child, linear, offset)

    identity = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    for part in parts:
        visit(part, identity, [0, 0, 0])
    return ([min(c[i] for c in corners) for i in range(3)],
            [max(c[i] for c in corners) for i in range(3)])


class Fit:
    """Takes a point of the design to the gameplay car: x scaled by `sx`, y and z by `s`."""

    def __init__(self, sx, s, design_origin, car_origin):
        self.factors = (sx, s, s)
        self.design_origin, self.car_origin = design_origin, car_origin

    def point(self, p):
        return [self.car_origin[i] + self.factors[i] * (p[i] - self.design_origin[i])
                for i in range(3)]

    def vector(self, v):
        return [self.factors[i] * v[i] for i in range(3)]

    def scale(self, o):
        """The part's own scale with the fit taken in. Exact as long as each of the part's axes
        points along x or lies across it, which holds for anything turned about X only or by
        quarter turns."""
        rot = rotation(o.get("rotation", (0, 0, 0)))
        out = []
        for axis, size in enumerate(o.get("scale", (1, 1, 1))):
            along_x = abs(rot[0][axis])
            if abs(along_x - 1) > 1e-6 and along_x > 1e-6:
                raise ValueError(f"part {o['name']!r} is turned so that it cannot be fitted")
            out.append(size * self.factors[0 if along_x > 0.5 else 1])
        return out


def fitted(o, fit, place):
    """A copy of the part with the fit in its position and scale. `place` maps the part's
    position (a point for a part of the body, a vector for one under a door pivot). Below a
    scaled part, the children keep their place in its (now fitted) space; a bare pivot cannot
    carry a non-uniform scale, so the fit passes down to what hangs from it."""
    out = copy.deepcopy(o)
    out["position"] = vec(place(o["position"]))
    if "components" not in o:
        if "scale" in o or any(o.get("rotation", (0,))):
            raise ValueError(f"group {o['name']!r} is turned or scaled; only bare pivots fit")
        out["children"] = [fitted(child, fit, fit.vector) for child in o.get("children", [])]
    else:
        out["scale"] = vec(fit.scale(o))
    return out


# ------------------------------------------------------------------------------- the cars


def read(rel):
    try:
        return json.loads((ASSETS / rel).read_text())
    except (OSError, ValueError) as e:
        raise ValueError(f"{rel}: cannot be read ({e})") from e


def component(obj, type_name):
    return next((c for c in obj.get("components", []) if c.get("type") == type_name), None)


def count(o, meshes_only=False):
    """Objects in the tree, or only those that draw a mesh."""
    own = 1 if not meshes_only or component(o, "MeshFilter") else 0
    return own + sum(count(ch, meshes_only) for ch in o.get("children", []))


class Template:
    def __init__(self):
        data = read(TEMPLATE)
        self.collider = component(data, "BoxCollider")
        wheels = [c for c in data["children"] if c["name"] in WHEELS]
        if len(wheels) != 4:
            raise ValueError(f"{TEMPLATE}: needs the four wheels {', '.join(WHEELS)}")
        self.axle = sum(w["position"][1] for w in wheels) / 4
        self.objects, self.meshes = count(data), count(data, meshes_only=True)


def collider_size(index, template):
    """The BoxCollider size both set-ups of car `index` share (they wear one body)."""
    sizes = []
    for pattern in CAR_FILES:
        rel = pattern.format(index)
        data = read(rel)
        over = data.get("overrides", {}).get("", {}).get("components", {}).get("BoxCollider", {})
        sizes.append(over.get("size", template.collider["size"]))
        wears = [c.get("prefab") for c in data.get("children", [])]
        if BODY.format(index) not in wears:
            raise ValueError(f"{rel}: does not wear {BODY.format(index)}")
    if sizes[0] != sizes[1]:
        raise ValueError(f"car {index}: its two set-ups have colliders of different sizes")
    return sizes[0]


def body(index, template):
    car = design(index)
    parts = car.shell()
    width, _, length = collider_size(index, template)
    (x0, _, z0), (x1, _, z1) = extent(parts)
    design_axle = sum(w["position"][1] for w in car.wheels) / len(car.wheels)
    centre = template.collider["center"]
    design_origin = ((x0 + x1) / 2, design_axle, (z0 + z1) / 2)
    fit = Fit(width / (x1 - x0), length / (z1 - z0), design_origin,
              (centre[0], template.axle, centre[2]))
    root = {"name": SHELL, "position": [0, 0, 0],
            "children": [fitted(part, fit, fit.point) for part in parts]}
    main = next((o for o in root["children"] if o["name"] == "Body"), None)
    if not main or main["components"][0]["mesh"] != "cube":
        raise ValueError(f"car {index} ({car.kind}): the main part must be a cube named 'Body'")
    meshes = template.meshes + count(root, meshes_only=True)
    if not MIN_MESHES <= meshes <= MAX_MESHES:
        raise ValueError(f"car {index} ({car.kind}) draws {meshes} meshes, "
                         f"not {MIN_MESHES} to {MAX_MESHES}")
    return root, (car.kind, fit.factors[0], fit.factors[1], template.objects + count(root), meshes)


def all_files():
    template = Template()
    files, table = {}, []
    for index in range(len(CARS)):
        root, row = body(index, template)
        files[BODY.format(index)] = root
        table.append(row)
    return files, table


def summary(table):
    out = ["| Car | shape | width scale | length and height scale | objects | meshes |",
           "|---|---|---|---|---|---|"]
    for index, (kind, sx, s, objects, meshes) in enumerate(table):
        out.append(f"| {index:02d} | {kind} | {sx:.3f} | {s:.3f} | {objects} | {meshes} |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the files on disk with what would be written")
    parser.add_argument("--summary", action="store_true", help="print the fit table")
    args = parser.parse_args()
    try:
        files, table = all_files()
    except ValueError as e:
        print(f"design error: {e}", file=sys.stderr)
        return 2
    stale = write_or_check(ASSETS, files, args.check)
    if args.summary:
        print(summary(table))
    if stale:
        print("out of date (run scripts/generate_car_bodies.py):\n  " + "\n  ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
