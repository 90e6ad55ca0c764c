#!/usr/bin/env python3
"""Writes each game mode's environment under assets/prefabs/scenery/<mode>/: a start object
(the ground and a ring of distant horizon shapes) and a list of pieces (clusters of simple
meshes) that the gameplay scene streams in around whichever level is played.

The JSON written here is what the game loads. Change a design in this file and run it again
instead of editing the files by hand; `--check` only compares the files on disk with what the
script would write (for CI), `--summary` prints the piece table.

One environment serves every level of its mode, so everything here is placed against all twenty
levels and their stages at once, read from the level files on disk (run generate_levels.py
first). Scenery is only looked at: it carries no collider, and the script refuses to write any
mesh whose box comes within MARGIN metres, measured flat and at any height, of a racing line, or
that touches a fail volume or a piece of track. The ground is the one exception to the flat
margin (it lies under everything); it has to stay under every racing line and fail volume.

The streaming controller re-parents each piece at the origin with no turn and no scale, so every
root here stays at the origin and its children carry world positions. Scenery turns about y
only, which keeps the world boxes the checks compute exact enough to be trusted.
"""

import argparse
import json
import math
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from json_style import num, vec, write_or_check  # noqa: E402
from generate_levels import KINDS, LEVEL_KINDS  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
OUT_DIR = "prefabs/scenery"
MODES = ["green_hills", "city", "desert"]  # the stored mode index picks one of these

MARGIN = 12.0  # m, flat, from any racing line to any scenery mesh's box, at any height
# Placement keeps this much more than the checks demand, so that rounding to millimetres in the
# files can never turn a placed mesh into a refused one.
PLACE_SLACK = 2.0
FAIL_CLEARANCE = 0.5  # m placement keeps between a mesh and a fail volume or piece of track
GROUND_THICKNESS = 1.0
GROUND_UNDER_LINE = 2.0  # m the ground's top stays under the lowest racing-line point, at least
BURY = 0.4  # m trunks, posts and walls reach into the ground, so nothing floats at a seam
START = (0.0, -250.0)  # where every stage's start pad is, roughly: pieces stream nearest first
PIECES = 16
MESHES_PER_PIECE = (10, 40)
SITE_RADIUS = 70.0  # m, how far a piece's objects spread from its centre
SITE_SPACING = 260.0
SITE_STEP = 60.0  # m between the candidate centres the sites are picked from
SEEN_WITHIN = 500.0  # m from a racing line within which a piece counts as seen from it
HORIZON_OFFSET = 420.0  # m the horizon ring keeps outside everything the levels reach
HORIZON_STEP = 380.0  # m along the ring between horizon stations
CELL = 64.0  # m, the spatial index's cell

SEEDS = {"green_hills": 7101, "city": 7202, "desert": 7303}
# The ground's detail texture (scripts/generate_textures.py) and metres a repeat.
GROUND_TEXTURES = {"green_hills": ("textures/ground_grass.png", 6),
                   "city": ("textures/ground_paving.png", 8),
                   "desert": ("textures/ground_sand.png", 10)}

# A few colours per mode: the renderer batches by mesh and colour. Colours above 1 saturate
# under any light, which is how a lamp that is on looks lit.
COLORS = {
    "green_hills": {
        "ground_a": [0.33, 0.5, 0.24, 1], "ground_b": [0.3, 0.46, 0.22, 1],
        "ground_c": [0.36, 0.52, 0.27, 1],
        "hill_near": [0.25, 0.43, 0.22, 1], "hill_far": [0.38, 0.52, 0.45, 1],
        "trunk": [0.4, 0.27, 0.15, 1], "leaf": [0.17, 0.39, 0.15, 1],
        "leaf_light": [0.27, 0.5, 0.2, 1], "pine": [0.11, 0.3, 0.16, 1],
        "rock": [0.52, 0.52, 0.5, 1], "fence": [0.58, 0.43, 0.27, 1],
    },
    "city": {
        "ground_a": [0.3, 0.3, 0.32, 1], "ground_b": [0.27, 0.27, 0.29, 1],
        "ground_c": [0.34, 0.33, 0.34, 1],
        "skyline": [0.22, 0.24, 0.33, 1], "skyline_light": [0.36, 0.34, 0.42, 1],
        "concrete": [0.57, 0.57, 0.6, 1], "dark": [0.32, 0.34, 0.41, 1],
        "warm": [0.64, 0.52, 0.42, 1], "glass": [0.3, 0.43, 0.56, 1],
        "roof": [0.42, 0.42, 0.44, 1], "windows": [2.2, 1.8, 1.1, 1],
        "pole": [0.2, 0.2, 0.22, 1], "lamp": [3.0, 2.7, 1.8, 1],
        "box_red": [0.7, 0.25, 0.2, 1], "box_blue": [0.2, 0.4, 0.62, 1],
        "box_yellow": [0.82, 0.62, 0.15, 1],
    },
    "desert": {
        "ground_a": [0.82, 0.68, 0.45, 1], "ground_b": [0.78, 0.64, 0.42, 1],
        "ground_c": [0.85, 0.72, 0.5, 1],
        "mesa": [0.72, 0.4, 0.25, 1], "mesa_band": [0.82, 0.52, 0.34, 1],
        "dune": [0.87, 0.73, 0.49, 1], "dune_dark": [0.8, 0.63, 0.4, 1],
        "cactus": [0.3, 0.48, 0.25, 1], "rock": [0.68, 0.37, 0.22, 1],
        "rock_dark": [0.56, 0.3, 0.19, 1],
    },
}


# ------------------------------------------------------------------------------- geometry


def euler_matrix(degrees):
    """The engine's order: roll (z) first, then pitch (x), then yaw (y)."""
    p, y, r = (math.radians(v) for v in degrees)
    cy, sy, cx, sx, cz, sz = math.cos(y), math.sin(y), math.cos(p), math.sin(p), math.cos(r), \
        math.sin(r)
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    return mat_mul(mat_mul(ry, rx), rz)


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


IDENTITY = ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0.0, 0.0, 0.0])


def compose(parent, obj):
    m, t = parent
    pos = obj.get("position", [0, 0, 0])
    scale = obj.get("scale", [1, 1, 1])
    r = euler_matrix(obj.get("rotation", [0, 0, 0]))
    local = [[r[i][j] * scale[j] for j in range(3)] for i in range(3)]
    return mat_mul(m, local), [t[i] + sum(m[i][k] * pos[k] for k in range(3)) for i in range(3)]


def world_box(transform, center, size):
    """Axis-aligned world box of a local box: (min corner, max corner)."""
    m, t = transform
    c = [t[i] + sum(m[i][k] * center[k] for k in range(3)) for i in range(3)]
    h = [sum(abs(m[i][k]) * size[k] / 2 for k in range(3)) for i in range(3)]
    return [c[i] - h[i] for i in range(3)], [c[i] + h[i] for i in range(3)]


def mesh_box(transform, mesh):
    if mesh == "wedge":
        return world_box(transform, [0, 0.5, 0], [1, 1, 1])
    if mesh == "plane":
        return world_box(transform, [0, 0, 0], [1, 0, 1])
    return world_box(transform, [0, 0, 0], [1, 1, 1])  # cube, cylinder, sphere, files alike


def resolve(obj):
    """A prefab reference merged with the fields the referring object overrides."""
    if "prefab" not in obj:
        return obj
    with open(ASSETS / obj["prefab"]) as f:
        merged = json.load(f)
    merged.update({k: v for k, v in obj.items() if k != "prefab"})
    return merged


def walk(obj, parent=IDENTITY, path=""):
    """Yields (path, object, world transform) for an object tree, prefabs expanded."""
    obj = resolve(obj)
    transform = compose(parent, obj)
    here = f"{path}/{obj.get('name', '?')}" if path else obj.get("name", "?")
    yield here, obj, transform
    for child in obj.get("children", []):
        yield from walk(child, transform, here)


def boxes_overlap(a, b):
    return all(a[0][i] < b[1][i] and b[0][i] < a[1][i] for i in range(3))


def point_seg_dist(px, pz, ax, az, bx, bz):
    dx, dz = bx - ax, bz - az
    length2 = dx * dx + dz * dz
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / length2))
    return math.hypot(px - ax - t * dx, pz - az - t * dz)


def point_rect_dist(px, pz, x0, x1, z0, z1):
    return math.hypot(max(x0 - px, 0, px - x1), max(z0 - pz, 0, pz - z1))


def seg_hits_rect(ax, az, bx, bz, x0, x1, z0, z1):
    """Liang-Barsky: whether the segment crosses the rectangle."""
    t0, t1 = 0.0, 1.0
    for p, q in ((-(bx - ax), ax - x0), (bx - ax, x1 - ax), (-(bz - az), az - z0),
                 (bz - az, z1 - az)):
        if p == 0:
            if q < 0:
                return False
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def seg_rect_dist(seg, rect):
    (ax, az), (bx, bz) = seg
    x0, x1, z0, z1 = rect
    if seg_hits_rect(ax, az, bx, bz, x0, x1, z0, z1):
        return 0.0
    d = min(point_rect_dist(ax, az, *rect), point_rect_dist(bx, bz, *rect))
    for cx in (x0, x1):
        for cz in (z0, z1):
            d = min(d, point_seg_dist(cx, cz, ax, az, bx, bz))
    return d


class Grid:
    """Items filed under every flat cell their rectangle touches."""

    def __init__(self):
        self.cells = {}

    @staticmethod
    def span(lo, hi):
        return range(math.floor(lo / CELL), math.floor(hi / CELL) + 1)

    def add(self, item, rect):
        x0, x1, z0, z1 = rect
        for i in self.span(x0, x1):
            for j in self.span(z0, z1):
                self.cells.setdefault((i, j), []).append(item)

    def near(self, rect, reach=0.0):
        x0, x1, z0, z1 = rect
        seen, out = set(), []
        for i in self.span(x0 - reach, x1 + reach):
            for j in self.span(z0 - reach, z1 + reach):
                for item in self.cells.get((i, j), ()):
                    if id(item) not in seen:
                        seen.add(id(item))
                        out.append(item)
        return out


# ------------------------------------------------------------------------------- the levels


class Item:
    def __init__(self, owner, name, box=None, seg=None):
        self.owner, self.name, self.box, self.seg = owner, name, box, seg


class World:
    """Everything of the twenty levels and their stages that scenery must keep clear of."""

    def __init__(self):
        self.lines, self.fails, self.track = Grid(), Grid(), Grid()
        self.segments, self.fail_boxes, self.track_boxes = [], [], []
        self.line_points = {}  # owner -> flat points, for judging which places a driver sees
        users = {}
        for index, kind in sorted(LEVEL_KINDS.items()):
            users.setdefault(kind, []).append(index)
        self.owners = {}
        for kind, levels in users.items():
            owner = (f"levels {', '.join(f'{i:02d}' for i in levels)} "
                     f"(stage {KINDS[kind]['stage']})")
            self.read(f"prefabs/stages/{KINDS[kind]['stage']}.json", owner)
            for i in levels:
                self.owners[i] = owner
        for i in range(20):
            self.read(f"prefabs/levels/level_{i:02d}.json", f"level {i:02d}")
        self.lowest_line = min(p[1] for pts in self.line_points.values() for p in pts)
        self.lowest_track = min(b[0][1] for b in self.track_boxes)
        every = [b for b in self.fail_boxes + self.track_boxes]
        self.extent = (min(b[0][0] for b in every), max(b[1][0] for b in every),
                       min(b[0][2] for b in every), max(b[1][2] for b in every))

    def read(self, rel, owner):
        with open(ASSETS / rel) as f:
            root = json.load(f)
        points = []
        for path, obj, transform in walk(root):
            for c in obj.get("components", []):
                if c["type"] == "RacingLine":
                    m, t = transform
                    pts = [[t[i] + sum(m[i][k] * p[k] for k in range(3)) for i in range(3)]
                           for p in c["points"]]
                    for a, b in zip(pts, pts[1:]):
                        seg = ((a[0], a[2]), (b[0], b[2]))
                        item = Item(owner, path, seg=seg)
                        self.segments.append(item)
                        self.lines.add(item, (min(a[0], b[0]), max(a[0], b[0]),
                                              min(a[2], b[2]), max(a[2], b[2])))
                    points += pts
                elif c["type"] == "BoxCollider" and obj.get("tag") == "Fail":
                    item = Item(owner, path, box=world_box(transform, c["center"], c["size"]))
                    self.fail_boxes.append(item.box)
                    self.fails.add(item, flat(item.box))
                elif c["type"] == "MeshFilter":
                    item = Item(owner, path, box=mesh_box(transform, c["mesh"]))
                    self.track_boxes.append(item.box)
                    self.track.add(item, flat(item.box))
        self.line_points[owner] = points

    def ground_top(self):
        """The highest ground, on the half metre, that lies under every piece of track and
        racing line and whose slab keeps FAIL_CLEARANCE from every fail volume above or below
        it (any of them may lie over or under some part of the ground)."""
        top = math.floor(2 * min(self.lowest_track - FAIL_CLEARANCE,
                                 self.lowest_line - GROUND_UNDER_LINE)) / 2
        while True:
            bottom = top - GROUND_THICKNESS
            if all(b[1][1] + FAIL_CLEARANCE <= bottom or b[0][1] - FAIL_CLEARANCE >= top
                   for b in self.fail_boxes):
                return top
            top -= 0.5

    def line_clearance(self, rect, reach):
        """Flat distance from the rectangle to the nearest racing line, up to `reach`."""
        best, owner = reach, None
        for item in self.lines.near(rect, reach):
            d = seg_rect_dist(item.seg, rect)
            if d < best:
                best, owner = d, item
        return best, owner

    def room(self, rect, ground):
        """The heights a mesh over this rectangle may span: under every fail volume and piece
        of track above the ground, over every one below it."""
        ceiling, floor = math.inf, ground - 400.0
        for grid in (self.fails, self.track):
            for item in grid.near(rect):
                if not rects_overlap(flat(item.box), rect, FAIL_CLEARANCE):
                    continue
                if item.box[0][1] >= ground:
                    ceiling = min(ceiling, item.box[0][1] - FAIL_CLEARANCE)
                else:
                    floor = max(floor, item.box[1][1] + FAIL_CLEARANCE)
        return ceiling, floor


def flat(box):
    return box[0][0], box[1][0], box[0][2], box[1][2]


def rects_overlap(a, b, pad=0.0):
    return a[0] - pad < b[1] and b[0] - pad < a[1] and a[2] - pad < b[3] and b[2] - pad < a[3]


# ------------------------------------------------------------------------------- meshes


def mesh(name, kind, pos, scale, color, yaw=0.0, shadows=True):
    """One mesh in its object's frame (y = 0 is the ground's top)."""
    return {"name": name, "kind": kind, "pos": pos, "scale": scale, "color": color, "yaw": yaw,
            "shadows": shadows}


def local_extent(meshes):
    """Radius (flat, from the object's origin) and lowest and highest y of its meshes."""
    radius, lo, hi = 0.0, math.inf, -math.inf
    for m in meshes:
        (x0, y0, z0), (x1, y1, z1) = mesh_box(compose(IDENTITY, {
            "position": m["pos"], "rotation": [0, m["yaw"], 0], "scale": m["scale"]}), m["kind"])
        radius = max(radius, math.hypot(max(abs(x0), abs(x1)), max(abs(z0), abs(z1))))
        lo, hi = min(lo, y0), max(hi, y1)
    return radius, lo, hi


def node(name, position, yaw, meshes, mode):
    colors = COLORS[mode]
    children = []
    for m in meshes:
        renderer = {"type": "MeshRenderer", "color": colors[m["color"]]}
        if not m["shadows"]:
            renderer["castShadows"] = False
        child = {"name": m["name"], "position": vec(m["pos"])}
        if m["yaw"]:
            child["rotation"] = [0, num(m["yaw"] % 360), 0]
        child["scale"] = vec(m["scale"])
        child["components"] = [{"type": "MeshFilter", "mesh": m["kind"]}, renderer]
        children.append(child)
    out = {"name": name, "position": vec(position)}
    if num(yaw % 360):
        out["rotation"] = [0, num(yaw % 360), 0]
    out["children"] = children
    return out


# Each builder gets the flat radius it is sized by (its boxes' corners may reach half as far
# again) and the lowest and highest local y it may reach, and gives its meshes, or None when it
# cannot be made that small.

def tree(rng, r, lo, hi):
    h = min(rng.uniform(8, 15), hi - 0.2)
    if h < 5:
        return None
    cw = min(2 * r, h * 0.6)
    trunk = h - cw * 0.7
    out = [mesh("Trunk", "cylinder", [0, trunk / 2 - BURY / 2, 0],
                [cw * 0.12, trunk + BURY, cw * 0.12], "trunk"),
           mesh("Crown", "sphere", [0, h - cw * 0.425, 0], [cw, cw * 0.85, cw],
                rng.choice(["leaf", "leaf_light"]))]
    if rng.random() < 0.5:
        out.append(mesh("Crown2", "sphere", [cw * 0.3, h - cw * 0.65, 0],
                        [cw * 0.7, cw * 0.6, cw * 0.7], "leaf"))
    return out


def pine(rng, r, lo, hi):
    h = min(rng.uniform(9, 16), hi - 0.2)
    if h < 6:
        return None
    out = [mesh("Trunk", "cylinder", [0, h * 0.15 - BURY / 2, 0], [0.5, h * 0.3 + BURY, 0.5],
                "trunk")]
    for i in range(3):
        w = 2 * r * (1 - 0.3 * i)
        out.append(mesh(f"Tier{i + 1}", "sphere", [0, h * (0.48 + 0.22 * i), 0],
                        [w, h * 0.36, w], "pine"))
    return out


def rock(rng, r, lo, hi):
    sy = min(rng.uniform(0.8, 1.5) * r, hi + BURY - 0.2)
    if sy < 0.8:
        return None
    return [mesh("Block", "cube", [0, sy / 2 - BURY, 0], [1.3 * r, sy, 1.1 * r], "rock",
                 yaw=rng.uniform(0, 90)),
            mesh("Boulder", "sphere", [0.3 * r, sy * 0.25, 0.2 * r],
                 [0.9 * r, min(0.8 * r, 2 * (hi - sy * 0.25)), 0.8 * r], "rock")]


def fence(rng, r, lo, hi):
    if hi < 1.6:
        return None
    posts = 5
    half = (posts - 1) * 2.0
    out = [mesh(f"Post{i + 1}", "cube", [-half + 4.0 * i, 0.7 - BURY / 2, 0],
                [0.25, 1.4 + BURY, 0.25], "fence") for i in range(posts)]
    for k, y in enumerate((0.6, 1.1)):
        out.append(mesh(f"Rail{k + 1}", "cube", [0, y, 0], [2 * half + 0.4, 0.14, 0.08],
                        "fence"))
    return out


def bush(rng, r, lo, hi):
    sy = min(1.2 * r, hi + 0.3)
    return [mesh("Bush", "sphere", [0, sy / 2 - 0.3, 0], [2 * r * 0.7, sy, 2 * r * 0.7],
                 rng.choice(["leaf", "leaf_light"]))]


def building(rng, r, lo, hi):
    s = r * 1.35
    w, d = s, s * rng.uniform(0.7, 1.0)
    h = min(rng.uniform(14, 64), hi - 2.0)
    if h < 6:
        return None
    body = rng.choice(["concrete", "dark", "warm", "glass"])
    out = [mesh("Block", "cube", [0, h / 2 - BURY / 2, 0], [w, h + BURY, d], body)]
    if h > 12 and rng.random() < 0.35:
        out.append(mesh("Windows", "cube", [0, h * 0.6, 0], [w + 0.3, 1.0, d + 0.3], "windows"))
    detail = rng.random()
    if h > 10 and detail < 0.3:
        out.append(mesh("RoofUnit", "cube", [w * 0.2, h + 0.75, -d * 0.15],
                        [w * 0.25, 1.5, d * 0.25], "roof"))
    elif h > 10 and detail < 0.5:
        out.append(mesh("WaterTank", "cylinder", [-w * 0.2, h + 1.5, d * 0.2], [3, 3, 3],
                        "roof"))
    elif h > 24 and detail < 0.65:
        out.append(mesh("Setback", "cube", [0, h + 3, 0], [w * 0.6, 6, d * 0.6], body))
    return out


def street_light(rng, r, lo, hi):
    if hi < 8.0:
        return None
    return [mesh("Pole", "cylinder", [0, 3.75, 0], [0.35, 8, 0.35], "pole"),
            mesh("Arm", "cube", [0.9, 7.6, 0], [1.9, 0.2, 0.2], "pole"),
            mesh("Lamp", "cube", [1.6, 7.45, 0], [0.8, 0.35, 0.5], "lamp", shadows=False)]


def containers(rng, r, lo, hi):
    if hi < 2.8:
        return None
    colors = ["box_red", "box_blue", "box_yellow"]
    out = [mesh("Container1", "cube", [-1.4, 1.3, 0], [2.5, 2.6, 12], rng.choice(colors)),
           mesh("Container2", "cube", [1.4, 1.3, rng.uniform(-0.5, 0.5)], [2.5, 2.6, 12],
                rng.choice(colors))]
    if hi > 5.6 and rng.random() < 0.6:
        out.append(mesh("Container3", "cube", [rng.choice([-1.4, 1.4]), 3.9, 0],
                        [2.5, 2.6, 12], rng.choice(colors)))
    return out


def dune(rng, r, lo, hi):
    rise = min(rng.uniform(3, 8), hi - 0.3)
    if rise < 1.5:
        return None
    bury = max(0.0, min(rise * 1.5, -lo - 0.3))
    ry = (rise + bury) / 2
    return [mesh("Dune", "sphere", [0, rise - ry, 0], [1.6 * r, 2 * ry, 1.2 * r * rng.uniform(0.7,
                 1.0)], rng.choice(["dune", "dune_dark"]), shadows=False)]


def cactus(rng, r, lo, hi):
    h = min(rng.uniform(3.5, 8), hi - 0.2)
    if h < 2.5:
        return None
    out = [mesh("Stem", "cylinder", [0, h / 2 - BURY / 2, 0], [0.7, h + BURY, 0.7], "cactus")]
    for side in rng.sample([-1, 1], rng.randint(0, 2)):
        at = h * rng.uniform(0.35, 0.55)
        arm = h * rng.uniform(0.25, 0.35)
        tag = "L" if side < 0 else "R"
        out.append(mesh(f"Elbow{tag}", "cube", [side * 0.75, at, 0], [0.9, 0.35, 0.35],
                        "cactus"))
        out.append(mesh(f"Arm{tag}", "cylinder", [side * 1.2, at + arm / 2 - 0.15, 0],
                        [0.45, arm, 0.45], "cactus"))
    return out


def arch(rng, r, lo, hi):
    h = min(rng.uniform(7, 16), hi - 0.3)
    if h < 5:
        return None
    pw, pd = r * 0.3, r * 0.35
    color = rng.choice(["rock", "rock_dark"])
    return [mesh("PillarL", "cube", [-r * 0.6, h / 2 - BURY / 2, 0], [pw, h + BURY, pd], color),
            mesh("PillarR", "cube", [r * 0.6, h / 2 - BURY / 2, 0], [pw, h + BURY, pd], color),
            mesh("Span", "cube", [0, h * 0.89, 0], [1.2 * r + pw, h * 0.22, pd * 1.1], color)]


def boulder(rng, r, lo, hi):
    sy = min(rng.uniform(0.7, 1.2) * r, 2 * (hi - 0.2 - 0.3 * r))
    if sy < 1.0:
        return None
    return [mesh("Boulder", "sphere", [0, 0.3 * r, 0], [1.6 * r, sy, 1.2 * r],
                 rng.choice(["rock", "rock_dark"]))]


# Per mode: (builder, object name, flat radius range, weight). Radii bound the whole object.
OBJECTS = {
    "green_hills": [(tree, "Tree", (3.0, 5.5), 5), (pine, "Pine", (2.5, 4.0), 4),
                    (rock, "Rock", (1.5, 4.0), 2), (fence, "Fence", (8.5, 8.5), 1.5),
                    (bush, "Bush", (1.2, 2.2), 1.5)],
    "city": [(building, "Building", (8.0, 15.0), 6), (street_light, "StreetLight", (2.6, 2.6), 2),
             (containers, "Containers", (7.0, 7.0), 2)],
    "desert": [(dune, "Dune", (14.0, 32.0), 3), (cactus, "Cactus", (2.2, 2.2), 5),
               (arch, "Arch", (6.0, 10.0), 1.2), (boulder, "Boulder", (2.0, 5.0), 2)],
}
MIN_SITE_ROOM = {"green_hills": 6.0, "city": 6.5, "desert": 4.0}  # m of height a site needs


# ------------------------------------------------------------------------------- pieces


def pick_sites(world, ground, mode):
    """Piece centres where drivers look: clear of every line by a cluster's reach, with room
    above the ground, each SITE_SPACING from the others."""
    x0, x1, z0, z1 = world.extent
    # Racing-line points about 40 m apart, every level's own: the stretch every level shares
    # near the start counts once per level that drives it.
    points = []
    for owner, pts in world.line_points.items():
        last = None
        for p in pts:
            if last is None or math.dist((p[0], p[2]), last) >= 40:
                last = (p[0], p[2])
                points.append(last)
    index = Grid()
    for k, (px, pz) in enumerate(points):
        index.add(k, (px, px, pz, pz))
    candidates = []
    x = math.floor((x0 - 300) / SITE_STEP) * SITE_STEP
    while x <= x1 + 300:
        z = math.floor((z0 - 300) / SITE_STEP) * SITE_STEP
        while z <= z1 + 300:
            rect = (x - 30, x + 30, z - 30, z + 30)
            clear, _ = world.line_clearance(rect, 45 + MARGIN)
            if clear >= 45 + MARGIN - 1e-9:
                ceiling, _ = world.room(rect, ground)
                if ceiling - ground >= MIN_SITE_ROOM[mode]:
                    seen = []
                    for k in index.near((x, x, z, z), SEEN_WITHIN):
                        d = math.hypot(x - points[k][0], z - points[k][1])
                        if d < SEEN_WITHIN:
                            seen.append((k, 1 - d / SEEN_WITHIN))
                    if seen:
                        candidates.append((x, z, seen))
            z += SITE_STEP
        x += SITE_STEP
    # Greedy, each pick making the stretches it serves worth less to the next, so the pieces
    # follow the levels out instead of all crowding the start that every level shares.
    weight = [1.0] * len(points)
    sites = []
    while len(sites) < PIECES:
        best = None
        for x, z, seen in candidates:
            if any(math.hypot(x - sx, z - sz) < SITE_SPACING for sx, sz in sites):
                continue
            score = sum(weight[k] * v for k, v in seen)
            if best is None or score > best[0] + 1e-9:
                best = (score, x, z, seen)
        if best is None:
            break
        _, x, z, seen = best
        sites.append((x, z))
        for k, v in seen:
            weight[k] *= 1 - 0.9 * v
    if len(sites) < PIECES:
        raise ValueError(f"{mode}: room for only {len(sites)} pieces")
    sites.sort(key=lambda s: (math.hypot(s[0] - START[0], s[1] - START[1]), s))
    return sites


def place(world, ground, rng, mode, builder, r, x, z, yaw):
    """The object's meshes if it fits at (x, z) turned by yaw, else None."""
    # A mesh's box reaches out to its corner, half as far again as the radius an object is
    # sized by, whichever way the object turns.
    reach = r * 1.5
    rect = (x - reach, x + reach, z - reach, z + reach)
    clear, _ = world.line_clearance(rect, MARGIN + PLACE_SLACK)
    if clear < MARGIN + PLACE_SLACK:
        return None
    ceiling, floor = world.room(rect, ground)
    meshes = builder(rng, r, floor - ground, min(ceiling - ground, 200.0))
    if not meshes:
        return None
    radius, lo, hi = local_extent(meshes)
    if radius > reach + 1e-6 or ground + lo < floor or ground + hi > ceiling:
        return None
    return meshes


def build_piece(world, ground, mode, index, site):
    rng = random.Random(SEEDS[mode] * 100 + index)
    cx, cz = site
    target = rng.randint(18, 34)
    kinds = OBJECTS[mode]
    total = sum(k[3] for k in kinds)
    grid_yaw = rng.choice([0, 15, 30, 45, 60, 75])
    objects, taken, count, counts = [], [], 0, {}
    for attempt in range(900):
        if count >= target:
            break
        roll, chosen = rng.uniform(0, total), kinds[-1]
        for k in kinds:
            roll -= k[3]
            if roll <= 0:
                chosen = k
                break
        builder, label, (r0, r1), _ = chosen
        r = rng.uniform(r0, r1)
        if mode == "city":
            # Streets: objects sit on a grid of 36 m blocks turned with the piece.
            gi, gj = rng.randint(-2, 2), rng.randint(-2, 2)
            u, v = gi * 36.0, gj * 36.0
            if builder is street_light:
                u, v = u + 18.0, v + rng.choice([-9.0, 9.0])
            elif builder is containers:
                v += rng.choice([-9.0, 0.0, 9.0])
            a = math.radians(grid_yaw)
            ox, oz = u * math.cos(a) + v * math.sin(a), -u * math.sin(a) + v * math.cos(a)
            yaw = grid_yaw + (90 if builder is containers and rng.random() < 0.5 else 0)
        else:
            d, a = SITE_RADIUS * math.sqrt(rng.random()), rng.uniform(0, 2 * math.pi)
            ox, oz, yaw = d * math.cos(a), d * math.sin(a), rng.uniform(0, 360)
        x, z = cx + ox, cz + oz
        if any(math.hypot(x - tx, z - tz) < r + tr for tx, tz, tr in taken):
            continue
        meshes = place(world, ground, rng, mode, builder, r, x, z, yaw)
        if meshes is None or count + len(meshes) > MESHES_PER_PIECE[1]:
            continue
        counts[label] = counts.get(label, 0) + 1
        objects.append(node(f"{label}_{counts[label]:02d}", [x, ground, z], yaw, meshes, mode))
        taken.append((x, z, r))
        count += len(meshes)
    if count < MESHES_PER_PIECE[0]:
        raise ValueError(f"{mode} piece_{index:02d} at ({cx:.0f}, {cz:.0f}) holds only {count} "
                         f"meshes")
    title = "".join(w.title() for w in mode.split("_"))
    return {"name": f"Scenery_{title}_{index:02d}", "position": [0, 0, 0],
            "children": objects}, count


# ------------------------------------------------------------------------------- start object


def horizon_shape(rng, mode, n):
    """A far shape's meshes around its foot; the sizes keep within about 300 m of it."""
    if mode == "green_hills":
        rise = rng.uniform(70, 170)
        ry = rise * 1.6
        return [mesh("Hill", "sphere", [0, rise - ry, 0],
                     [rng.uniform(320, 560), 2 * ry, rng.uniform(260, 460)],
                     "hill_near" if n % 2 else "hill_far", shadows=False)]
    if mode == "city":
        out = []
        for k in range(rng.randint(2, 4)):
            w, d, h = rng.uniform(40, 90), rng.uniform(40, 90), rng.uniform(60, 260)
            at = [rng.uniform(-110, 110), h / 2 - 5, rng.uniform(-110, 110)]
            color = rng.choice(["skyline", "skyline", "skyline_light"])
            out.append(mesh(f"Tower{k + 1}", "cube", at, [w, h + 10, d], color, shadows=False))
            if h > 150 and rng.random() < 0.5:
                out.append(mesh(f"Top{k + 1}", "cube", [at[0], h + 15, at[2]],
                                [w * 0.5, 40, d * 0.5], color, shadows=False))
        return out
    diameter, h = rng.uniform(240, 460), rng.uniform(50, 130)
    out = [mesh("Mesa", "cylinder", [0, h / 2 - 10, 0], [diameter, h + 20, diameter * 0.8],
                "mesa", shadows=False),
           mesh("Band", "cylinder", [0, h * 0.7, 0], [diameter * 1.01, h * 0.12,
                diameter * 0.81], "mesa_band", shadows=False)]
    if rng.random() < 0.4:
        bh = h * rng.uniform(1.1, 1.6)
        out.append(mesh("Butte", "cube", [diameter * 0.45, bh / 2 - 10, 0],
                        [diameter * 0.2, bh + 20, diameter * 0.2], "mesa", shadows=False))
    return out


def build_start(world, ground, mode):
    rng = random.Random(SEEDS[mode])
    x0, x1, z0, z1 = world.extent
    x0, x1, z0, z1 = x0 - HORIZON_OFFSET, x1 + HORIZON_OFFSET, z0 - HORIZON_OFFSET, \
        z1 + HORIZON_OFFSET
    ring = []
    # Stations along the rectangle around everything the levels reach, each pushed outwards.
    perimeter = [((x0, z0), (x1, z0)), ((x1, z0), (x1, z1)), ((x1, z1), (x0, z1)),
                 ((x0, z1), (x0, z0))]
    horizon = []
    n = 0
    for (ax, az), (bx, bz) in perimeter:
        length = math.hypot(bx - ax, bz - az)
        steps = max(1, round(length / HORIZON_STEP))
        ux, uz = (bx - ax) / length, (bz - az) / length
        for s in range(steps):
            t = (s + rng.uniform(0.2, 0.8)) / steps
            push = rng.uniform(60, 280)
            x, z = ax + (bx - ax) * t + uz * push, az + (bz - az) * t - ux * push
            n += 1
            shape = horizon_shape(rng, mode, n)
            horizon.append(node(f"Far_{n:02d}", [x, ground, z], rng.uniform(0, 360), shape,
                                mode))
            ring.append((x, z))
    # The ground reaches past the far shapes so the horizon never shows its edge.
    gx0 = min(-1500.0, min(x for x, _ in ring) - 600)
    gx1 = max(1500.0, max(x for x, _ in ring) + 600)
    gz0 = min(-1500.0, min(z for _, z in ring) - 600)
    gz1 = max(3000.0, max(z for _, z in ring) + 600)
    slabs = []
    tones = ["ground_a", "ground_b", "ground_c"]
    texture, tile = GROUND_TEXTURES[mode]
    for i in range(3):
        for j in range(3):
            sx0, sx1 = gx0 + (gx1 - gx0) * i / 3, gx0 + (gx1 - gx0) * (i + 1) / 3
            sz0, sz1 = gz0 + (gz1 - gz0) * j / 3, gz0 + (gz1 - gz0) * (j + 1) / 3
            slabs.append({
                "name": f"Slab_{i * 3 + j + 1}",
                "position": vec([(sx0 + sx1) / 2, ground - GROUND_THICKNESS / 2, (sz0 + sz1) / 2]),
                "scale": vec([sx1 - sx0, GROUND_THICKNESS, sz1 - sz0]),
                "components": [{"type": "MeshFilter", "mesh": "cube"},
                               {"type": "MeshRenderer", "color": COLORS[mode][tones[(i + 2 * j) % 3]],
                                "texture": texture, "textureOnTop": True,
                                "textureTiling": [tile, tile], "castShadows": False}]})
    title = "".join(w.title() for w in mode.split("_"))
    root = {"name": f"Scenery_{title}_Start", "position": [0, 0, 0],
            "children": [{"name": "Ground", "children": slabs},
                         {"name": "Horizon", "children": horizon}]}
    return root, (gx0, gx1, gz0, gz1)


# ------------------------------------------------------------------------------- checks


def check(world, files):
    """Every refusal the written scenery earns, read back from the data as the game reads it."""
    problems = []
    for rel, root in files.items():
        if rel.endswith("pieces.json"):
            continue
        piece = rel[len(OUT_DIR) + 1:-5]
        for path, obj, transform in walk(root):
            rotation = obj.get("rotation", [0, 0, 0])
            if rotation[0] or rotation[2]:
                problems.append(f"{piece}: {path} turns about more than y")
            kinds = [c["type"] for c in obj.get("components", [])]
            if any(k not in ("MeshFilter", "MeshRenderer") for k in kinds):
                problems.append(f"{piece}: {path} carries {', '.join(kinds)}; scenery is only "
                                f"meshes")
            if "MeshFilter" not in kinds:
                continue
            kind = next(c["mesh"] for c in obj["components"] if c["type"] == "MeshFilter")
            box = mesh_box(transform, kind)
            rect = flat(box)
            if "/Ground/" in path:
                if box[1][1] > world.lowest_line - GROUND_UNDER_LINE:
                    problems.append(f"{piece}: ground {path} reaches {box[1][1]:.2f}, over the "
                                    f"lowest racing-line point less {GROUND_UNDER_LINE} m")
            else:
                d, near = world.line_clearance(rect, MARGIN)
                if near is not None:
                    (ax, az), _ = near.seg
                    problems.append(f"{piece}: mesh {path} comes {d:.1f} m (flat) from the "
                                    f"racing line of {near.owner} near ({ax:.0f}, {az:.0f}); "
                                    f"the margin is {MARGIN:.0f} m")
            for grid, what in ((world.fails, "fail volume"), (world.track, "track mesh")):
                for item in grid.near(rect):
                    if boxes_overlap(box, item.box):
                        problems.append(f"{piece}: mesh {path} intersects the {what} "
                                        f"{item.name} of {item.owner}")
    return problems


# ------------------------------------------------------------------------------- main


def all_files():
    world = World()
    ground = world.ground_top()
    files, table = {}, []
    for mode in MODES:
        start, cover = build_start(world, ground, mode)
        files[f"{OUT_DIR}/{mode}/start.json"] = start
        sites = pick_sites(world, ground, mode)
        names, counts = [], []
        for index, site in enumerate(sites):
            piece, count = build_piece(world, ground, mode, index, site)
            rel = f"{OUT_DIR}/{mode}/piece_{index:02d}.json"
            files[rel] = piece
            names.append(rel)
            counts.append((site, count))
        files[f"{OUT_DIR}/{mode}/pieces.json"] = {"start": f"{OUT_DIR}/{mode}/start.json",
                                                  "pieces": names}
        start_meshes = sum(1 for _, o, _ in walk(start) if o.get("components"))
        table.append((mode, start_meshes, cover, counts))
    return world, ground, files, table


def summary(world, ground, table):
    out = [f"ground top {ground:g} m (lowest track {world.lowest_track:.2f} m, lowest racing-line "
           f"point {world.lowest_line:.2f} m); flat margin {MARGIN:g} m"]
    for mode, start_meshes, cover, counts in table:
        gx0, gx1, gz0, gz1 = cover
        out.append(f"{mode}: start {start_meshes} meshes, ground x [{gx0:.0f}, {gx1:.0f}] "
                   f"z [{gz0:.0f}, {gz1:.0f}]; {len(counts)} pieces, "
                   f"{sum(c for _, c in counts)} meshes")
        for i, ((x, z), c) in enumerate(counts):
            out.append(f"  piece_{i:02d} at ({x:.0f}, {z:.0f}): {c} meshes")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the files on disk with what would be written")
    parser.add_argument("--summary", action="store_true", help="print the piece table")
    args = parser.parse_args()
    try:
        world, ground, files, table = all_files()
    except ValueError as e:
        print(f"design error: {e}", file=sys.stderr)
        return 2
    problems = check(world, files)
    if problems:
        print("refused, nothing written:\n  " + "\n  ".join(problems[:40]), file=sys.stderr)
        if len(problems) > 40:
            print(f"  ... and {len(problems) - 40} more", file=sys.stderr)
        return 2
    stale = write_or_check(ASSETS, files, args.check)
    if args.summary:
        print(summary(world, ground, table))
    if stale:
        print("out of date (run scripts/levels/generate_scenery.py):\n  " + "\n  ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
