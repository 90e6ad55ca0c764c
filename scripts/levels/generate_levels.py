#!/usr/bin/env python3
"""Writes the track pieces, the four start stages and the twenty levels under assets/prefabs/.

The JSON written here is what the game loads. Change a design in this file and run it again
instead of editing the level files by hand; `--check` only compares the files on disk with what
the script would write (for CI), `--summary` prints the level table.

Layout shared by every stage and level (all roots sit at the world origin, unrotated):
  +Y is up, +Z forward. Each stage ends at the exit point (0, 0, 0) heading +Z, on a road whose
  top is at y = 0; each level starts there and runs on in +Z. Nothing is under the roads: the
  track floats. "Fail" volumes just under every stretch of road and every gap notice a car that
  leaves the track within half a second (see fall_volumes.py), and one large one some metres
  below the lowest road of a stage or level catches whatever gets past them.

Every jump is sized with projectile motion: a car at CLEAR_FACTOR of the racing line's speed
still clears the gap, a car at the full speed lands on the landing ramp or close behind it, and
the flat behind is long enough for one at OVERSHOOT_FACTOR. Fast ramps bend in and out a couple
of degrees at a time so a car's springs never bottom out. The racing line's speeds are checked
against a simple acceleration model so that every jump has the run-up it needs, and every piece
of geometry against the rules a drivable level keeps (ramps of at most 20 degrees, turns of at
most 30 degrees a piece, obstacles clear of the line, line points 1 to 30 m apart).
"""

import argparse
import collections
import json
import math
import pathlib
import sys

import fall_volumes
import finish_bay_ui

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from json_style import num, vec, write_or_check  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
TRACK_DIR = "prefabs/track"

G = 9.81
SLAB = 0.8  # road thickness
OVERLAP = 0.25  # consecutive slabs overlap a little so no seam opens under a wheel
LINE_LIFT = 0.5  # racing-line points sit this far above the road
FAIL_DEPTH = 14.0  # the catch-all Fail volume sits this far below the lowest road
FAIL_MARGIN = 150.0  # and reach this far beyond the track on every side
A_LAT = 6.0  # lateral acceleration the racing line asks for in turns and weaves, m/s^2
A_BRAKE = 4.0  # deceleration the line's speed profile assumes, m/s^2
CLEAR_FACTOR = 0.85  # a jump is still cleared at this fraction of its racing-line speed
OVERSHOOT_FACTOR = 1.25  # and lands on the track at this multiple of it
LANDING_LOSS = 0.85  # share of speed kept through a landing
# A car's springs take only a small kink at speed: past a couple of degrees the body bottoms
# out and scrapes, which costs a jump the speed it needs. So the road bends onto and off every
# fast ramp a few degrees at a time, along an arc that pushes the car at most A_VERTICAL into
# its springs.
EASE_STEP = 2.0  # degrees per piece
A_VERTICAL = 6.0  # m/s^2
# A shallow landing ramp keeps the surface close under a falling car: it touches down soonest
# and softest.
LANDING_ANGLE = 12.0  # degrees
# Ramps are slick for the car's body (its tyres grip by their own friction, not the surface's):
# a car that bottoms out on a kicker or a landing slides on instead of digging in and spinning.
RAMP_FRICTION = 0.05
# The blocks carrying ramps stay this far under the ramps' floors, so that no block edge lies
# exactly in the driving surface for a car pressed onto it to catch.
BASE_GAP = 0.03
MAX_OBJECTS = 450  # per level: what a level may cost the physics and the renderer
# Fail volumes are invisible triggers that never move; they have a budget of their own.
MAX_FALL_VOLUMES = 100

COLORS = {
    "road": [1, 1, 1, 1],  # the asphalt texture's own colour
    "deck": [0.32, 0.32, 0.34, 1],
    "stripe": [0.95, 0.95, 0.9, 1],
    "stunt": [0.96, 0.55, 0.1, 1],
    "dirt": [0.56, 0.4, 0.24, 1],
    "neon": [0.15, 0.55, 0.95, 1],
    "hazard": [0.8, 0.12, 0.1, 1],
    "concrete": [0.62, 0.62, 0.6, 1],
    "pad": [0.2, 0.45, 0.25, 1],
    "wall": [0.95, 0.8, 0.1, 1],
    "hurdle": [0.85, 0.15, 0.12, 1],
    "barrel": [0.95, 0.4, 0.05, 1],
    "wood": [0.6, 0.42, 0.2, 1],
    "gold": [1.0, 0.8, 0.1, 1],
    "gate": [0.1, 0.1, 0.1, 1],
    "banner": [0.95, 0.95, 0.95, 1],
    "bay": [0.2, 0.75, 0.3, 1],
    "post": [0.95, 0.95, 0.95, 1],
}

# Clips under assets/, made by scripts/generate_sounds.py.
SOUNDS = {"coin": "sounds/coin.wav", "box": "sounds/box_smash.wav", "win": "sounds/win.wav"}

# ------------------------------------------------------------------------------- track pieces


def mesh(name):
    return {"type": "MeshFilter", "mesh": name}


def renderer(color, shadows=True, texture=None, tiling=(0, 0)):
    """`texture` (under assets/textures/) dresses the piece's upward faces, `tiling` metres a
    repeat along its x and z (0: once across)."""
    c = {"type": "MeshRenderer", "color": COLORS[color]}
    if texture:
        c.update({"texture": f"textures/{texture}", "textureOnTop": True,
                  "textureTiling": vec(tiling)})
    if not shadows:
        c["castShadows"] = False
    return c


def box_collider(size=(1, 1, 1), center=(0, 0, 0), trigger=False):
    return {"type": "BoxCollider", "size": vec(size), "center": vec(center), "isTrigger": trigger}


def volume(name, tag):
    # Scaled per use; the box rises from the object's position so that position is its floor.
    return {"name": name, "tag": tag,
            "components": [box_collider(center=(0, 0.5, 0), trigger=True)]}


def prefab_ref(piece, name, position=(0, 0, 0), **fields):
    obj = {"prefab": f"{TRACK_DIR}/{piece}.json", "name": name, "position": vec(position)}
    obj.update(fields)
    return obj


def variant(base, name, color):
    return {
        "prefab": f"{TRACK_DIR}/{base}.json",
        "name": name,
        "overrides": {"": {"components": {"MeshRenderer": {"color": COLORS[color]}}}},
    }


def track_pieces():
    pieces = {
        # A road slab, scaled [width, thickness, length] around its centre; the texture brings
        # the asphalt's colour and the lane marks, across the road once and 8 m a dash.
        "road": {
            "name": "Road",
            "components": [mesh("cube"), renderer("road", texture="asphalt.png", tiling=(0, 8)),
                           box_collider()],
        },
        # A plain slab without markings: turn joints, hump tops.
        "deck": {"name": "Deck", "components": [mesh("cube"), renderer("deck"), box_collider()]},
        # A ramp scaled [width, rise, length]; the position is the middle of its floor.
        "ramp": {"name": "Ramp", "components": [
            mesh("wedge"), renderer("stunt", texture="ramp_stripes.png", tiling=(0, 2)),
            {"type": "MeshCollider", "mesh": "", "convex": False, "friction": RAMP_FRICTION}]},
        "ramp_dirt": variant("ramp", "DirtRamp", "dirt"),
        "ramp_neon": variant("ramp", "NeonRamp", "neon"),
        "ramp_hazard": variant("ramp", "HazardRamp", "hazard"),
        # Scenery under floating track; nothing drives there, so it has no collider.
        "support": {"name": "Support", "components": [mesh("cube"), renderer("concrete")]},
        "start_pad": {
            "name": "StartPad",
            "children": [
                {"name": "PadSlab", "position": [0, -0.5, 0], "scale": [20, 1, 30],
                 "components": [mesh("cube"), renderer("pad"), box_collider()]},
                {"name": "StartLine", "position": [0, 0.01, 12], "scale": [16, 1, 1.2],
                 "components": [mesh("plane"), renderer("stripe", shadows=False)]},
                {"name": "CarStart", "position": [0, 0.5, -4]},
            ],
        },
        # Stops a car that rolls past the end of a level instead of letting it fall.
        "end_wall": {"name": "EndWall",
                     "components": [mesh("cube"), renderer("wall"), box_collider()]},
        "hurdle_block": {"name": "Hurdle", "tag": "hurdel",
                         "components": [mesh("cube"), renderer("hurdle"), box_collider()]},
        "hurdle_barrel": {"name": "Barrel", "tag": "hurdel",
                          "components": [mesh("cylinder"), renderer("barrel"), box_collider()]},
        # A crate the car smashes through: the outer object is the trigger, the piece the look.
        "box": {
            "name": "Box",
            "components": [box_collider((2.4, 2.4, 2.4), (0, 1.2, 0), trigger=True),
                           {"type": "boxdetector", "boxpieces": [{"ref": "BoxPiece"}],
                            "CollectSound": SOUNDS["box"]}],
            "children": [{"name": "BoxPiece", "position": [0, 0.9, 0], "scale": [1.8, 1.8, 1.8],
                          "components": [mesh("cube"), renderer("wood")]}],
        },
        # A collected coin takes its parent with it, so every coin has a holder of its own.
        "coin": {
            "name": "CoinPickup",
            "children": [{
                "name": "Coin", "position": [0, 1.2, 0], "rotation": [90, 0, 0],
                "scale": [1.2, 0.15, 1.2],
                "components": [mesh("cylinder"), renderer("gold", shadows=False),
                               box_collider((1.5, 8, 1.5), trigger=True),
                               {"type": "CoinColect", "CollectSound": SOUNDS["coin"]}],
            }],
        },
        "coin_row": {
            "name": "CoinRow",
            "children": [prefab_ref("coin", f"CoinPickup_{i + 1}", (0, 0, 5 * i))
                         for i in range(5)],
        },
        "fail_zone": volume("FailZone", "Fail"),
        "grip_on": volume("TireGripOn", "tiregripon"),
        "grip_off": volume("TireGripOff", "tiregripoff"),
        "stunt_start": volume("StuntStart", "start_stunt"),
        "stunt_end": volume("StuntEnd", "End_stunt"),
        "boost_start": volume("BoostStart", "stuntpos"),
        "boost_end": volume("BoostEnd", "stuntposend"),
        "reset_rotation": volume("ResetRotation", "pos"),
        "finish_slow": volume("FinishSlow", "finish2"),
        "level_complete": {
            "name": "LevelComplete",
            "components": [box_collider((16, 8, 4), (0, 4, 0), trigger=True),
                           {"type": "GQ_complete"}],
            "children": [
                {"name": "GatePostLeft", "position": [-9.5, 4.5, 0], "scale": [1, 9, 1],
                 "components": [mesh("cube"), renderer("gate")]},
                {"name": "GatePostRight", "position": [9.5, 4.5, 0], "scale": [1, 9, 1],
                 "components": [mesh("cube"), renderer("gate")]},
                {"name": "GateBanner", "position": [0, 9.5, 0], "scale": [20, 1.6, 0.4],
                 "components": [mesh("cube"), renderer("banner")]},
            ],
        },
        "finish_bay": {
            "name": "FinishBay",
            "components": [box_collider((7, 4, 9), (0, 2, 0), trigger=True),
                           {"type": "Animator", "bools": {"cal": True, "Paint": False}},
                           {"type": "VRO_ParkingbarScrip", **finish_bay_ui.FIELDS}],
            "children": [{"name": "BayFloor", "position": [0, 0.02, 0], "scale": [7, 1, 9],
                          "components": [mesh("plane"), renderer("bay", shadows=False)]}]
            + [{"name": f"BayPost_{i + 1}", "position": [x, 0.75, z], "scale": [0.4, 1.5, 0.4],
                "components": [mesh("cylinder"), renderer("post"), box_collider()]}
               for i, (x, z) in enumerate([(-4.3, -4.5), (4.3, -4.5), (-4.3, 4.5), (4.3, 4.5)])]
            + [
                # Looks back at the parked car from beyond the bay's far end.
                {"name": "FinalCam", "active": False, "position": [6, 5, 14],
                 "rotation": [15, 205, 0], "components": [{"type": "Camera"}]},
                {"name": "Celebration", "active": False, "children": [
                    {"name": f"Confetti_{i + 1}", "position": [x, 3 + i % 3, z],
                     "rotation": [35 * i, 20 * i, 0], "scale": [0.3, 0.05, 0.3],
                     "components": [mesh("cube"), renderer(color, shadows=False)]}
                    for i, (x, z, color) in enumerate([(-2.5, -3, "gold"), (2, -2, "stunt"),
                                                       (-1, 1, "neon"), (2.5, 2.5, "gold"),
                                                       (-3, 3.5, "stunt"), (0.5, -0.5, "neon")])
                ]},
                # Shown by the bay when the car parks; showing it plays the clip.
                {"name": "WinSound", "active": False,
                 "components": [{"type": "AudioSource", "clip": SOUNDS["win"]}]},
                finish_bay_ui.canvas(),
            ],
        },
    }
    return pieces


def count_objects(obj):
    if "prefab" in obj:
        return PIECE_SIZES.get(obj["prefab"].rsplit("/", 1)[1][:-5], 1)
    return 1 + sum(count_objects(c) for c in obj.get("children", []))


PIECE_SIZES = {}


def piece_sizes():
    """Objects each track piece adds to a level, its nested pieces counted in."""
    if not PIECE_SIZES:
        pieces = track_pieces()
        for name in sorted(pieces, key=lambda n: "prefab" in json.dumps(pieces[n])):
            PIECE_SIZES[name] = count_objects(pieces[name])
    return PIECE_SIZES


# ------------------------------------------------------------------------------- jump sizing


def launch_speed(kmh, lip):
    """Speed leaving a ramp of height `lip` entered at `kmh`, the engine's help left out."""
    v = kmh / 3.6
    return math.sqrt(max(v * v - 2 * G * lip, 1.0))


def flight_height(v, theta, x):
    c = v * math.cos(theta)
    return x * math.tan(theta) - G * x * x / (2 * c * c)


def descending_crossing(v, theta, h):
    """Distance at which a flight from the lip comes down through height h (h below the apex)."""
    c = v * math.cos(theta)
    a = G / (2 * c * c)
    b = math.tan(theta)
    return (b + math.sqrt(b * b - 4 * a * h)) / (2 * a)


class Landing:
    """The surface past the gap: the lip, then pieces [(degrees down, length)], then flat."""

    def __init__(self, gap, lip_drop, pieces):
        self.gap, self.lip_drop, self.pieces = gap, lip_drop, pieces

    def surface(self, x):
        y = -self.lip_drop
        s = self.gap
        for ang, length in self.pieces:
            t = math.tan(math.radians(ang))
            if x <= s + length:
                return y - (x - s) * t, math.radians(ang)
            y -= length * t
            s += length
        return y, 0.0

    def end(self):
        return self.gap + sum(length for _, length in self.pieces)

    def drop(self):
        """How far the flat behind lies below the takeoff lip."""
        return -self.surface(self.end())[0]

    def touchdown(self, v, theta):
        """Where a flight leaving the lip at v touches down, and the speed into the surface."""
        x = self.gap
        while True:
            y = flight_height(v, theta, x)
            s, slope = self.surface(x)
            if y <= s:
                c = v * math.cos(theta)
                vy = v * math.sin(theta) - G * x / c
                return x, -vy * math.cos(slope) - c * math.sin(slope)
            x += 0.05


def easing(a0, a1, speed):
    """Pieces [(degrees, length)] that bend the road's slope from a0 to a1 (+ up), the angles
    in between only: the caller lays the a1 piece itself."""
    n = math.ceil(abs(a1 - a0) / EASE_STEP - 1e-9)
    if n <= 1:
        return []
    step = (a1 - a0) / n
    v = speed / 3.6
    length = max(2.0, v * v / A_VERTICAL * math.radians(abs(step)))
    return [(a0 + step * k, length) for k in range(1, n)]


def size_jump(speed, theta_deg, lip, gap, lip_drop, angle, after):
    theta = math.radians(theta_deg)
    v_clear = launch_speed(speed * CLEAR_FACTOR, lip)
    v = launch_speed(speed, lip)
    v_over = launch_speed(speed * OVERSHOOT_FACTOR, lip)
    # The car's centre passes half a metre over the landing lip with its rear wheels past it.
    max_gap = descending_crossing(v_clear, theta, -lip_drop + 0.5) - 2.5
    if gap is None:
        gap = math.floor(max_gap)
    if gap > max_gap:
        raise ValueError(f"gap {gap} m is not cleared at {speed * CLEAR_FACTOR:.0f} km/h "
                         f"(at most {max_gap:.1f} m)")
    runout = [(-a, length) for a, length in easing(-angle, 0.0, after)]
    length = 12.0
    while True:
        landing = Landing(gap, lip_drop, [(angle, length)] + runout)
        x, _ = landing.touchdown(v, theta)
        if x <= gap + length - 3 or length >= 90:
            break
        length += 1.0
    x_over, _ = landing.touchdown(v_over, theta)
    _, impact = landing.touchdown(v, theta)
    x_min, _ = landing.touchdown(v_clear, theta)
    return landing, {"gap": gap, "clear_kmh": speed * CLEAR_FACTOR, "touchdown": x,
                     "touchdown_min": x_min, "touchdown_over": x_over, "impact": impact,
                     "landing_length": length}


# ------------------------------------------------------------------------------- track builder


class Track:
    """Lays pieces along a centre line, turtle-fashion, and records the racing line."""

    GROUPS = ("Track", "Volumes", "Obstacles", "Pickups", "Finish", "Scenery")

    def __init__(self, name, width, ramp_piece, start=(0.0, 0.0, 0.0), entry_speed=80.0,
                 accel=2.5):
        self.name = name
        self.width = width
        self.ramp_piece = ramp_piece
        self.x, self.y, self.z = start
        self.h = 0.0
        self.entry_speed = entry_speed
        self.accel = accel
        self.groups = {g: [] for g in self.GROUPS}
        self.counts = collections.Counter()
        self.line = []  # [x, y, z, km/h, airborne]
        self.min_y = self.y
        self.bounds = [self.x, self.x, self.z, self.z]
        self.straight_run = 0.0
        self.behind_slope = 0.0  # the slope of the road just behind the current point
        self.odometer = 0.0
        self.jumps = []
        self.obstacles = 0
        self.turns = 0
        self.ending = None
        self.surfaces = []  # what the turtle drove along, for the fail volumes
        self.fall_volumes = 0

    # -- geometry helpers

    def forward(self, h=None):
        a = math.radians(self.h if h is None else h)
        return math.sin(a), math.cos(a)

    def at(self, ahead=0.0, lat=0.0, up=0.0):
        fx, fz = self.forward()
        # The right-hand direction of heading h is (cos h, 0, -sin h).
        return [self.x + fx * ahead + fz * lat, self.y + up, self.z + fz * ahead - fx * lat]

    def grow(self, p):
        self.bounds = [min(self.bounds[0], p[0]), max(self.bounds[1], p[0]),
                       min(self.bounds[2], p[2]), max(self.bounds[3], p[2])]

    def advance(self, d, dy=0.0, gap=False):
        fx, fz = self.forward()
        self.surfaces.append(fall_volumes.Surface([self.x, self.y, self.z], self.h, d, dy, gap))
        self.x += fx * d
        self.z += fz * d
        self.y += dy
        self.behind_slope = dy / d if d > 0 else 0.0
        self.straight_run += d
        self.odometer += d
        self.grow([self.x, self.y, self.z])

    def place(self, group, piece, label, pos, yaw=0.0, scale=None, exact_name=False, pitch=0.0,
              **extra):
        self.counts[label] += 1
        name = label if exact_name else f"{label}_{self.counts[label]:02d}"
        obj = {"prefab": f"{TRACK_DIR}/{piece}.json", "name": name, "position": vec(pos)}
        if num(yaw % 360) or num(pitch):
            obj["rotation"] = [num(pitch), num(yaw % 360), 0]
        if scale is not None:
            obj["scale"] = vec(scale)
        obj.update(extra)
        self.groups[group].append(obj)
        self.grow(pos)
        return obj

    def mark(self, speed, ahead=0.0, lat=0.0, up=LINE_LIFT, air=False):
        p = self.at(ahead, lat, up)
        if self.line:
            last = self.line[-1]
            if math.dist(p[:3], last[:3]) < 1.0:
                last[3] = min(last[3], speed)
                return
        self.line.append([p[0], p[1], p[2], speed, air])

    def marks_along(self, length, speed, step=20.0, rise=0.0, lat=0.0):
        n = max(1, math.ceil(length / step - 1e-9))
        for i in range(n):
            self.mark(speed, ahead=length * i / n, lat=lat, up=LINE_LIFT + rise * i / n)

    # -- pieces

    def slab(self, length, ahead=0.0, top=None, width=None, thickness=SLAB, piece="road",
             label="Road"):
        top = self.y if top is None else top
        # Reaching back under the piece behind hides the seam, but only where that piece's
        # surface is not lower: a slab edge poking out of a ramp's top stops a car dead.
        reach_back = ahead == 0 and (top < self.y - 1e-6 or self.behind_slope <= 1e-9)
        start = ahead - (OVERLAP if reach_back else 0.0)
        span = length + (OVERLAP if reach_back else 0.0)
        centre = self.at(start + span / 2, up=(top - self.y) - thickness / 2)
        self.place("Track", piece, label, centre, self.h, [width or self.width, thickness, span])
        self.grow(self.at(ahead + length))
        self.min_y = min(self.min_y, top)

    def volume(self, piece, label, ahead, depth=4.0, height=8.0, width=None, lat=0.0):
        pos = self.at(ahead, lat)
        self.place("Volumes", piece, label, pos, self.h,
                   [(width or self.width) + 4, height, depth])

    def coin_row(self, ahead, lat=0.0):
        self.place("Pickups", "coin_row", "CoinRow", self.at(ahead, lat), self.h)

    def coin(self, pos):
        self.place("Pickups", "coin", "CoinPickup", pos, self.h)

    def straight(self, length, speed, coins=False, hurdles=(), boxes=()):
        self.slab(length)
        self.marks_along(length, speed)
        if coins:
            s = 12.0
            while s + 20 <= length - 8:
                self.coin_row(s)
                s += 80.0
        for ahead, lat, kind in hurdles:
            self.hurdle(ahead, lat, kind, line=lambda s: 0.0)
        for ahead, lat in boxes:
            self.place("Pickups", "box", "Box", self.at(ahead, lat), self.h, exact_name=True)
        self.advance(length)

    def ramp(self, length, dy, speed, base=True, label="Ramp", marks=True, easing=False):
        angle = math.degrees(math.atan(abs(dy) / length))
        # Easing pieces lead a car gently onto a steeper ramp; no ramp is steeper than 20.
        if not (EASE_STEP / 2 if easing else 8.0) - 1e-6 <= angle <= 20.0 + 1e-6:
            raise ValueError(f"{self.name}: ramp of {angle:.1f} degrees")
        floor = self.y if dy > 0 else self.y + dy
        self.place("Track", self.ramp_piece, label, self.at(length / 2, up=floor - self.y),
                   self.h if dy > 0 else self.h + 180, [self.width, abs(dy), length])
        if base:
            self.slab(length, top=floor)
        if marks:
            self.marks_along(length, speed, step=20.0, rise=dy)
        self.advance(length, dy)

    def slope(self, length, dy, speed, top_speed=None, bottom_speed=None):
        """A climb or descent of `dy` at the angle of dy over `length`, eased in and out (each
        end for the speed a car has there) and so somewhat longer than `length`."""
        angle = math.degrees(math.atan(dy / length))
        first = top_speed if dy < 0 else bottom_speed
        last = bottom_speed if dy < 0 else top_speed
        ease_in = easing(0.0, angle, first or speed)
        ease_out = easing(angle, 0.0, last or speed)
        eased = sum(l * math.tan(math.radians(a)) for a, l in ease_in + ease_out)
        main = (dy - eased) / math.tan(math.radians(angle))
        if main < 4.0:
            raise ValueError(f"{self.name}: a slope of {dy} m is too short to ease into")
        # The grip aid presses the car down harder the faster it goes; where the road bends up
        # at speed that comes on top of the bend and bottoms out the springs, so it is off.
        self.volume("grip_off", "TireGripOff", ahead=-8)
        self.lay(ease_in + [(angle, main)] + ease_out, speed, "Slope")
        self.volume("grip_on", "TireGripOn", ahead=4)

    def hump(self, rise, angle, top, speed):
        run = rise / math.tan(math.radians(angle))
        self.mark(speed)
        big = run + top > 10  # small bumps need no points of their own
        self.ramp(run, rise, speed, label="Bump", marks=big)
        self.slab(top, thickness=rise + SLAB, piece="deck", label="BumpTop")
        if big:
            self.mark(speed, ahead=top / 2)
        self.advance(top)
        self.ramp(run, -rise, speed, label="Bump", marks=big)

    def washboard(self, count, rise, spacing, speed, angle=8.0):
        run = rise / math.tan(math.radians(angle))
        for i in range(count):
            self.hump(rise, angle, 2.0, speed)
            if i < count - 1:
                self.straight(spacing - 2 * run - 2.0, speed)

    def turn(self, total, pieces, segment, speed):
        step = total / pieces
        if abs(step) > 30:
            raise ValueError(f"{self.name}: turn piece of {step} degrees")
        radius = segment / math.radians(abs(step))
        v = min(speed, 3.6 * math.sqrt(A_LAT * radius))
        joint = self.width * math.sin(math.radians(abs(step)) / 2) + 1.5
        for _ in range(pieces):
            self.place("Track", "deck", "Joint", self.at(up=-SLAB / 2), self.h + step / 2,
                       [self.width, SLAB, joint])
            self.mark(v)
            self.h += step
            self.straight_run = 0.0
            self.slab(segment)
            self.mark(v, ahead=segment / 2)
            self.advance(segment)
        self.turns += 1

    def hurdle(self, ahead, lat, kind, line, size=None):
        if kind == "barrel":
            size = size or (1.2, 1.6, 1.2)
            piece, label = "hurdle_barrel", "Barrel"
        else:
            size = size or (3.0, 1.5, 1.5)
            piece, label = "hurdle_block", "Hurdle"
        if abs(lat) + size[0] / 2 > self.width / 2 + 1e-6:
            raise ValueError(f"{self.name}: obstacle sticks out over the edge")
        lo, hi = lat - size[0] / 2, lat + size[0] / 2
        s = ahead - size[2] / 2 - 2.5
        while s <= ahead + size[2] / 2 + 2.5:
            c = line(s)
            gap = lo - c if c < lo else (c - hi if c > hi else -1.0)
            if gap < 2.3:
                raise ValueError(f"{self.name}: the racing line passes {gap:.1f} m from an "
                                 f"obstacle at {ahead:.0f} m")
            s += 0.5
        self.place("Obstacles", piece, label, self.at(ahead, lat, size[1] / 2), self.h, size)
        self.obstacles += 1

    def weave(self, length, speed, waypoints, obstacles=(), coins=()):
        """A straight stretch whose racing line swerves between obstacles.

        waypoints: (distance, lateral offset) the line passes; it eases between them.
        obstacles: (distance, lateral offset, "block" | "barrel", size or None).
        """
        wps = [(0.0, 0.0)] + sorted(waypoints) + [(length, 0.0)]

        def lateral(s):
            s = min(max(s, 0.0), length)
            for (s0, l0), (s1, l1) in zip(wps, wps[1:]):
                if s0 <= s <= s1:
                    t = 0.0 if s1 == s0 else (s - s0) / (s1 - s0)
                    return l0 + (l1 - l0) * (1 - math.cos(math.pi * t)) / 2
            return 0.0

        self.slab(length)
        for (s0, l0), (s1, l1) in zip(wps, wps[1:]):
            amp = abs(l1 - l0) / 2
            curvature = amp * (math.pi / max(s1 - s0, 1.0)) ** 2
            v = speed if curvature < 1e-9 else min(speed, 3.6 * math.sqrt(A_LAT / curvature))
            n = max(1, math.ceil((s1 - s0) / 10.0))
            for i in range(n):
                s = s0 + (s1 - s0) * i / n
                self.mark(v, ahead=s, lat=lateral(s))
        for ahead, lat, kind, size in obstacles:
            self.hurdle(ahead, lat, kind, lateral, size)
        for s in coins:
            self.coin(self.at(s, lateral(s)))
        if any(abs(l) > self.width / 2 - 2.0 for _, l in wps):
            raise ValueError(f"{self.name}: racing line too close to the edge")
        self.advance(length)

    def kicker_pieces(self, theta, lip, speed):
        """[(degrees, length)] of a takeoff ramp that bends up to theta and then rises at theta
        to at least `lip`; and the height of its lip."""
        pieces = easing(0.0, theta, speed)
        rise = sum(length * math.tan(math.radians(a)) for a, length in pieces)
        last = max(4.0, (lip - rise) / math.tan(math.radians(theta)))
        pieces.append((theta, last))
        return pieces, rise + last * math.tan(math.radians(theta))

    def lay(self, pieces, speed, label, marks=True):
        """Ramps of the given slopes (degrees, + up) one after the other, each on a block that
        reaches down to the road they start from, so nothing hangs in the air under them."""
        base = self.y
        for angle, length in pieces:
            dy = length * math.tan(math.radians(angle))
            floor = min(self.y, self.y + dy)
            depth = min(base, floor)
            self.slab(length, top=floor - BASE_GAP, thickness=floor - depth + SLAB - BASE_GAP,
                      piece="deck", label=f"{label}Base")
            if marks:
                ahead = 0.0
                while ahead < length - 1.0:
                    p = self.at(ahead, up=LINE_LIFT + dy * ahead / length)
                    if not self.line or math.dist(self.line[-1][:3], p) >= 12.0:
                        self.mark(speed, ahead=ahead, up=LINE_LIFT + dy * ahead / length)
                    ahead += 4.0
            self.ramp(length, dy, speed, base=False, label=label, marks=False, easing=True)

    def jump(self, speed, theta=15.0, lip=3.5, gap=None, lip_drop=0.3, angle=None, stunt=True,
             boost=False, arc_coins=False, reset=False, flat=None, after=None):
        """Takeoff ramp (none when theta is 0: the road just ends), gap, landing ramp, flat.

        `lip` is the least height of the takeoff ramp; easing onto its angle may make it taller.
        """
        if self.straight_run < (60.0 if boost else 15.0):
            raise ValueError(f"{self.name}: jump without a straight run-up")
        angle = angle if angle is not None else LANDING_ANGLE
        after = after if after is not None else speed  # no braking asked for on the landing
        kicker = []
        if theta > 0:
            kicker, lip = self.kicker_pieces(theta, lip, speed)
        landing, info = size_jump(speed, theta, lip, gap, lip_drop, angle, after)
        self.volume("grip_off", "TireGripOff", ahead=-8)
        if boost:
            self.volume("boost_start", "BoostStart", ahead=-45)
        self.lay(kicker, speed, "Kicker")
        if stunt:
            self.volume("stunt_start", "StuntStart", ahead=-4, height=12)
        v = launch_speed(speed, lip)
        th = math.radians(theta)
        # The line follows the flight at the line's speed, so its points stay close together.
        self.mark(speed)
        n = max(1, math.ceil(info["touchdown"] / 15.0))
        takeoff_index = len(self.line) - 1
        for i in range(1, n):
            x = info["touchdown"] * i / n
            self.mark(speed, ahead=x, up=flight_height(v, th, x) + LINE_LIFT, air=True)
        if arc_coins:
            apex = v * v * math.sin(2 * th) / (2 * G) if theta > 0 else 0.0
            for k in range(-2, 3):
                x = max(6.0, apex + 7.0 * k)
                self.coin(self.at(x, up=flight_height(v, th, x) - 0.5))
        # On the ground again from the touchdown on.
        x = info["touchdown"]
        while x < landing.end() - 1.0:
            self.mark(after, ahead=x, up=landing.surface(x)[0] + LINE_LIFT)
            x += 15.0
        self.advance(landing.gap, -lip_drop, gap=True)
        self.lay([(-a, length) for a, length in landing.pieces], after, "Landing", marks=False)
        # Volumes tall enough that a car still in the air passes through them.
        self.volume("grip_on", "TireGripOn", ahead=4, height=40)
        if stunt:
            self.volume("stunt_end", "StuntEnd", ahead=4, height=40)
        if boost:
            self.volume("boost_end", "BoostEnd", ahead=4, height=40)
        if reset:
            if num(self.h % 360) != 0:
                raise ValueError(f"{self.name}: rotation reset on a turned stretch")
            self.volume("reset_rotation", "ResetRotation", ahead=10, depth=3, height=6)
        need = max(60.0, info["touchdown_over"] - landing.end() + 50.0)
        flat = max(flat or 0.0, need)
        self.straight_run = 0.0
        self.straight(flat, after)
        info.update(speed=speed, theta=theta, lip=lip, takeoff=takeoff_index, boost=boost,
                    drop=landing.drop())
        self.jumps.append(info)

    def drop_deck(self, speed, drop, gap=None, flat=None):
        """The road ends and the next deck starts lower down: a jump without a kicker."""
        self.jump(speed, theta=0.0, lip=0.0, gap=gap, lip_drop=drop, flat=flat)

    def finish_complete(self, speed):
        self.straight(40, speed, coins=True)
        self.place("Finish", "level_complete", "LevelComplete", self.at(), self.h,
                   exact_name=True)
        self.ending = "LevelComplete"
        self.slab(130)
        # The car rolls out past the volume; the line winds down before the wall.
        for ahead, v in ((0, speed), (20, 80), (40, 60), (60, 45), (80, 30), (100, 20), (115, 10)):
            self.mark(min(speed, v), ahead=ahead)
        self.place("Finish", "end_wall", "EndWall", self.at(128, up=1.25), self.h,
                   [self.width + 2, 2.5, 1.5])
        self.advance(130)

    def finish_bay(self, speed):
        self.straight(60, speed, coins=True)
        self.slab(160)
        # Slow into the bay: it stops the car dead on entry.
        for ahead, v in ((0, speed), (20, 70), (40, 55), (60, 40), (80, 30), (100, 20), (112, 15)):
            self.mark(min(speed, v), ahead=ahead)
        self.volume("finish_slow", "FinishSlow", ahead=105, depth=3, height=6)
        self.place("Finish", "finish_bay", "FinishBay", self.at(125), self.h, exact_name=True)
        self.mark(12, ahead=125)
        self.ending = "FinishBay"
        self.place("Finish", "end_wall", "EndWall", self.at(158, up=1.25), self.h,
                   [self.width + 2, 2.5, 1.5])
        self.advance(160)

    # -- results

    def fail_zone(self, forward_margin=FAIL_MARGIN):
        x0, x1, z0, z1 = self.bounds
        x0, x1 = x0 - FAIL_MARGIN, x1 + FAIL_MARGIN
        z0, z1 = z0 - FAIL_MARGIN, z1 + forward_margin
        self.place("Volumes", "fail_zone", "FailZone",
                   [(x0 + x1) / 2, self.min_y - FAIL_DEPTH, (z0 + z1) / 2], 0.0,
                   [x1 - x0, 4, z1 - z0])

    def fall_cover(self, pad=None, open_end=False):
        """Fail volumes under every stretch of road and gap (see fall_volumes), checked against
        the racing line. `open_end`: the road's end is the level's, where the last volume
        reaches on past it."""
        volumes = fall_volumes.cover(self.surfaces, self.width, pad)
        if open_end:
            fall_volumes.extend_end(volumes)
        fall_volumes.check(self.name, self.line, self.surfaces, volumes, self.width)
        if len(volumes) > MAX_FALL_VOLUMES:
            raise ValueError(f"{self.name} needs {len(volumes)} fail volumes")
        self.fall_volumes = len(volumes)
        for v in volumes:
            position, rotation, scale = v.placement()
            self.place("Volumes", "fail_zone", "FallCatch", position, rotation[1], scale,
                       pitch=rotation[0])

    def speeds(self):
        """The line's speeds with braking room before every slower point, checked for run-up."""
        pts = self.line
        v = [p[3] / 3.6 for p in pts]
        for i in range(len(pts) - 2, -1, -1):
            if pts[i][4] or pts[i + 1][4]:
                continue  # nothing brakes in the air
            d = math.dist(pts[i][:3], pts[i + 1][:3])
            v[i] = min(v[i], math.sqrt(v[i + 1] ** 2 + 2 * A_BRAKE * d))
        reach = [min(self.entry_speed / 3.6, v[0])]
        for i in range(1, len(pts)):
            d = math.dist(pts[i - 1][:3], pts[i][:3])
            if pts[i][4]:
                r = reach[-1]
            elif pts[i - 1][4]:
                r = reach[-1] * LANDING_LOSS
            else:
                grade = (pts[i][1] - pts[i - 1][1]) / max(d, 1e-6)
                r = math.sqrt(max(reach[-1] ** 2 + 2 * (self.accel - G * grade) * d, 4.0))
            reach.append(min(r, v[i]))
        for j in self.jumps:
            i = j["takeoff"]
            if v[i] * 3.6 < j["speed"] - 0.5:
                raise ValueError(f"{self.name}: the line brakes before the jump at "
                                 f"({pts[i][0]:.0f}, {pts[i][2]:.0f})")
            if reach[i] * 3.6 < 0.97 * j["speed"]:
                raise ValueError(f"{self.name}: the run-up to the jump at ({pts[i][0]:.0f}, "
                                 f"{pts[i][2]:.0f}) only reaches {reach[i] * 3.6:.0f} of "
                                 f"{j['speed']} km/h")
        return [round(s * 3.6) for s in v]

    def road_height_at(self, z):
        """The road's height under the racing line where it crosses z (straight stretches)."""
        for a, b in zip(self.line, self.line[1:]):
            if a[2] <= z <= b[2]:
                return a[1] + (b[1] - a[1]) * (z - a[2]) / (b[2] - a[2]) - LINE_LIFT
        raise ValueError(f"{self.name}: no road at z {z}")

    def length(self):
        return sum(math.dist(a[:3], b[:3]) for a, b in zip(self.line, self.line[1:]))

    def check_line(self):
        for a, b in zip(self.line, self.line[1:]):
            d = math.dist(a[:3], b[:3])
            if not 1.0 <= d <= 30.0:
                raise ValueError(f"{self.name}: racing-line points {d:.1f} m apart near "
                                 f"({a[0]:.0f}, {a[1]:.0f}, {a[2]:.0f})")

    def children(self):
        return [{"name": g, "children": objs} for g, objs in self.groups.items() if objs]

    def object_count(self):
        sizes = piece_sizes()
        n = 1 + sum(1 for objs in self.groups.values() if objs)
        for objs in self.groups.values():
            for o in objs:
                piece = o["prefab"].rsplit("/", 1)[1][:-5]
                n += sizes.get(piece, 1)
        return n


# ------------------------------------------------------------------------------- stages

# Per level kind: its stage, road width, ramp colour and the speed (km/h) a car carries out of
# the stage into the level, which the run-up check starts from (the mega ramp's drop gives more).
KINDS = {
    "megaramp": {"stage": "megaramp", "width": 16, "ramp": "ramp", "entry": 130,
                 "title": "MegaRamp"},
    "jimma": {"stage": "jimma", "width": 14, "ramp": "ramp_dirt", "entry": 70, "title": "Jimma"},
    "impossible": {"stage": "impossible", "width": 12, "ramp": "ramp_neon", "entry": 70,
                   "title": "Impossible"},
    "deadly": {"stage": "deadly", "width": 16, "ramp": "ramp_hazard", "entry": 70,
               "title": "Deadly"},
}

LEVEL_KINDS = {
    **{i: "megaramp" for i in (0, 1, 2, 3, 8, 12, 13, 14, 15)},
    **{i: "jimma" for i in (4, 5, 16, 17)},
    **{i: "impossible" for i in (6, 7, 18, 19)},
    **{i: "deadly" for i in (9, 10, 11)},
}

PAD_BEHIND = 15.0  # the start pad's centre lies this far behind the point where the road begins


def stage_megaramp(t):
    # A tall start tower: 48 m straight down one steep pitch, eased in at the top and out at the
    # bottom for the speeds a car has there.
    t.straight(10, 60)
    t.slope(150, -48, 140, top_speed=60, bottom_speed=150)
    t.straight(255 - t.odometer, 140)  # a round length from the pad to the exit


def stage_jimma(t):
    t.straight(50, 60)
    t.hump(0.5, 8.0, 2.0, 60)
    t.straight(30, 70)
    t.hump(0.6, 8.0, 3.0, 70)
    t.straight(161 - t.odometer, 80)  # a round length from the pad to the exit


def stage_impossible(t):
    t.straight(160, 80)


def stage_deadly(t):
    t.straight(160, 80)


STAGE_DESIGNS = {
    "megaramp": (stage_megaramp, 48.0),
    "jimma": (stage_jimma, 0.0),
    "impossible": (stage_impossible, 0.0),
    "deadly": (stage_deadly, 0.0),
}


def build_stage(kind):
    kind_info = KINDS[kind]
    design, start_y = STAGE_DESIGNS[kind]
    # Lay it out once to learn its length, then again from where it must start to end at 0.
    probe = Track("probe", kind_info["width"], kind_info["ramp"], start=(0.0, start_y, 0.0))
    design(probe)
    t = Track(f"Stage_{kind_info['title']}", kind_info["width"], kind_info["ramp"],
              start=(0.0, start_y, -probe.z))
    pad = t.at(-PAD_BEHIND)
    t.place("Track", "start_pad", "StartPad", pad, exact_name=True)
    t.volume("grip_on", "TireGripOn", ahead=-PAD_BEHIND - 10, depth=20, height=8)
    design(t)
    if max(abs(t.x), abs(t.y), abs(t.z)) > 1e-6:
        raise ValueError(f"{t.name} does not end at the exit point")
    if kind == "megaramp":
        # Scenery: a tower under the pad and pillars under the drop, down past the Fail volumes.
        top = start_y - SLAB
        t.place("Scenery", "support", "Support", [0, (top - 30) / 2, pad[2] + 5], 0,
                [22, top + 30, 40])
        for z in range(round(pad[2]) + 45, -60, 35):
            road = t.road_height_at(z)
            if road > 6:
                t.place("Scenery", "support", "Support", [0, (road - 1 - 30) / 2, z], 0,
                        [5, road - 1 + 30, 5])
    elif kind == "impossible":
        for z in (-140, -100, -60, -20):
            t.place("Scenery", "support", "Support", [0, -15.8, z], 0, [3, 30, 3])
    elif kind == "deadly":
        for x in (-10, 10):
            t.place("Scenery", "support", "GatePost", [x, 4.5, -120], 0, [1.2, 9, 1.2])
        t.place("Scenery", "support", "GateBeam", [0, 9.5, -120], 0, [21.2, 1.2, 1.2])
    # Only a short way past the exit: the level lays its own Fail volumes under itself.
    t.fail_zone(forward_margin=5.0)
    t.fall_cover(pad=(pad, 0.0, 20.0, 30.0))
    start = [pad[0], pad[1] + 0.5, pad[2] - 4]
    # Where every level of this kind begins.
    exit_marker = {"name": "Exit", "position": [0, 0, 0]}
    t.check_line()
    # The autopilot drives the stage's line first, then the level's, which starts at the exit.
    line = {"type": "RacingLine", "points": [vec(p[:3]) for p in t.line], "speeds": t.speeds()}
    root = {"name": t.name, "position": [0, 0, 0], "components": [line],
            "children": t.children() + [exit_marker]}
    return root, {"kind": kind, "start": start, "yaw": 0, "width": t.width,
                  "objects": t.object_count()}


# ------------------------------------------------------------------------------- levels
# Difficulty grows with the index inside each kind: longer and more jumps, more turns, more
# obstacles, narrower margins.


def level_00(t):  # mega-ramp: two jumps and one bend
    t.straight(80, 135, coins=True)
    t.jump(135, theta=15, lip=3.5, reset=True)
    t.turn(20, 2, 25, 120)
    t.straight(170, 135, coins=True)
    t.jump(135, theta=15, lip=3.5, arc_coins=True)
    t.finish_complete(110)


def level_01(t):  # mega-ramp: three jumps, the middle one boosted
    t.straight(80, 140, coins=True)
    t.jump(140, theta=15, lip=4, reset=True)
    t.turn(-30, 3, 25, 120)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=4, boost=True, arc_coins=True)
    t.straight(60, 130)
    t.jump(135, theta=15, lip=3.5)
    t.finish_complete(110)


def level_02(t):  # mega-ramp: a climb back up between jumps, an S-bend, kerb-side blocks
    t.straight(80, 140, coins=True)
    t.jump(140, theta=16, lip=4, reset=True)
    t.straight(40, 120, hurdles=[(20, 6.0, "block")])
    t.slope(100, 16, 120)
    t.straight(150, 140, coins=True)
    t.jump(140, theta=15, lip=4, arc_coins=True)
    t.turn(24, 2, 25, 110)
    t.straight(30, 110)
    t.turn(-24, 2, 25, 110)
    t.straight(180, 140, coins=True, hurdles=[(60, -6.0, "barrel"), (110, 6.0, "barrel")])
    t.jump(140, theta=16, lip=4)
    t.finish_complete(110)


def level_03(t):  # mega-ramp: four jumps including a drop onto a lower deck
    t.straight(80, 140, coins=True)
    t.jump(140, theta=16, lip=4, reset=True, arc_coins=True)
    t.straight(40, 120)
    t.drop_deck(120, drop=6)
    t.straight(140, 140, coins=True)
    t.jump(140, theta=15, lip=4)
    t.turn(30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=4.5, boost=True, arc_coins=True)
    t.straight(40, 130)
    t.slope(90, 15, 130)
    t.straight(140, 140)
    t.jump(140, theta=15, lip=4)
    t.finish_complete(110)


def level_08(t):  # mega-ramp: steeper kickers, longer gaps
    t.straight(90, 140, coins=True)
    t.jump(140, theta=16, lip=5, reset=True, arc_coins=True)
    t.turn(-30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5)
    t.slope(100, 17, 125)
    t.straight(160, 140, coins=True, hurdles=[(40, 6.2, "block"), (90, -6.2, "block")])
    t.jump(140, theta=16, lip=5, arc_coins=True)
    t.turn(30, 3, 25, 110)
    t.straight(200, 140)
    t.jump(140, theta=16, lip=4.5, boost=True)
    t.finish_complete(110)


def level_12(t):  # mega-ramp: bends between every jump, barrels along the kerbs
    t.straight(90, 140, coins=True)
    t.jump(140, theta=16, lip=5, reset=True)
    t.turn(-20, 2, 25, 115)
    t.straight(40, 120, hurdles=[(20, 6.0, "barrel")])
    t.turn(20, 2, 25, 115)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5, boost=True, arc_coins=True)
    t.slope(110, 18, 125)
    t.straight(170, 140, hurdles=[(50, -6.0, "barrel"), (100, 6.0, "barrel")])
    t.jump(140, theta=16, lip=4.5)
    t.turn(30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5, arc_coins=True)
    t.finish_complete(110)


def level_13(t):  # mega-ramp: five jumps, a drop deck, two climbs
    t.straight(90, 140, coins=True)
    t.jump(140, theta=16, lip=5, reset=True, arc_coins=True)
    t.straight(30, 120)
    t.drop_deck(125, drop=8)
    t.turn(30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5)
    t.slope(110, 18, 125)
    t.straight(170, 140, coins=True)
    t.jump(140, theta=16, lip=5, boost=True, arc_coins=True)
    t.turn(-30, 3, 25, 110)
    t.straight(200, 140, hurdles=[(60, 6.0, "block"), (120, -6.0, "block")])
    t.jump(140, theta=16, lip=4.5)
    t.slope(110, 18, 125)
    t.straight(170, 140, coins=True)
    t.jump(140, theta=16, lip=5)
    t.finish_complete(110)


def level_14(t):  # mega-ramp: five jumps and a parking finish
    t.straight(90, 140, coins=True)
    t.jump(140, theta=16, lip=5, reset=True)
    t.turn(-30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5, boost=True, arc_coins=True)
    t.slope(110, 18, 125)
    t.straight(170, 140, hurdles=[(40, 6.0, "block"), (100, -6.0, "block")])
    t.jump(140, theta=16, lip=5)
    t.turn(30, 3, 25, 110)
    t.straight(30, 110)
    t.turn(-30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5, arc_coins=True)
    t.slope(110, 18, 125)
    t.straight(170, 140)
    t.jump(140, theta=16, lip=4.5, boost=True)
    t.finish_bay(100)


def level_15(t):  # mega-ramp: the hardest: six jumps, two boosted, S-bends, kerb blocks
    t.straight(90, 140, coins=True)
    t.jump(140, theta=16, lip=5, reset=True, arc_coins=True)
    t.turn(30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5, boost=True)
    t.straight(170, 140, hurdles=[(40, 6.2, "block"), (80, -6.2, "block"), (120, 6.2, "block")])
    t.jump(140, theta=16, lip=5, arc_coins=True)
    t.turn(-30, 3, 25, 110)
    t.straight(30, 110)
    t.turn(30, 3, 25, 110)
    t.straight(200, 140, coins=True)
    t.jump(140, theta=16, lip=5)
    t.straight(30, 120)
    t.drop_deck(125, drop=8)
    t.turn(-30, 3, 25, 110)
    t.straight(200, 140, coins=True, hurdles=[(60, -6.2, "barrel"), (110, 6.2, "barrel")])
    t.jump(140, theta=16, lip=5, boost=True, arc_coins=True)
    t.finish_complete(110)


def level_04(t):  # jimma: bumps, two small jumps, crates, a parking finish
    t.straight(40, 80, coins=True)
    t.washboard(3, 0.5, 20, 80)
    t.straight(60, 100, boxes=[(30, 0)])
    t.jump(100, theta=12, lip=2, stunt=False)
    t.turn(20, 2, 25, 90)
    t.straight(50, 90, coins=True)
    t.hump(1.2, 10, 6, 80)
    t.straight(100, 100, boxes=[(20, 0), (40, 0)])
    t.jump(100, theta=12, lip=2, arc_coins=True)
    t.finish_bay(80)


def level_05(t):  # jimma: a long washboard, two hills, crates and two jumps
    t.straight(40, 80, coins=True)
    t.washboard(5, 0.6, 18, 75)
    t.straight(50, 90)
    t.hump(4, 12, 12, 65)
    t.straight(60, 100, coins=True, boxes=[(40, 0)])
    t.jump(105, theta=13, lip=2.5, reset=True)
    t.turn(-24, 2, 25, 90)
    t.straight(40, 90, boxes=[(15, -2), (25, 2)])
    t.hump(4.5, 12, 10, 65)
    t.straight(50, 90)
    t.washboard(4, 0.8, 20, 75, angle=9)
    t.straight(90, 105, coins=True)
    t.jump(105, theta=13, lip=2.5, arc_coins=True)
    t.finish_complete(90)


def level_16(t):  # jimma: steeper hills, S-bends on the bumps, rocks to drive round
    t.straight(40, 85, coins=True)
    t.washboard(4, 0.8, 20, 80, angle=9)
    t.turn(24, 2, 25, 90)
    t.straight(40, 90, hurdles=[(20, 5.0, "barrel")])
    t.hump(5, 12, 12, 65)
    t.straight(90, 110, coins=True)
    t.jump(110, theta=14, lip=3)
    t.turn(-24, 2, 25, 90)
    t.straight(30, 90)
    t.turn(24, 2, 25, 90)
    t.straight(40, 90, boxes=[(15, 0)], hurdles=[(30, -5.0, "barrel")])
    t.washboard(5, 1.0, 22, 75, angle=10)
    t.straight(60, 100, boxes=[(30, 0)])
    t.hump(5.5, 12, 10, 65)
    t.straight(90, 110, coins=True)
    t.jump(110, theta=14, lip=3, arc_coins=True)
    t.straight(40, 90)
    t.jump(95, theta=12, lip=2, stunt=False)
    t.finish_complete(90)


def level_17(t):  # jimma: the hardest: bumps into jumps, hills on bends, rocks and crates
    t.straight(40, 85, coins=True)
    t.washboard(5, 1.0, 22, 75, angle=10)
    t.straight(80, 110, boxes=[(30, 0)])
    t.jump(110, theta=14, lip=3, reset=True)
    t.turn(30, 3, 25, 90)
    t.straight(40, 90, hurdles=[(20, -5.0, "barrel")])
    t.hump(6, 12, 10, 60)
    t.straight(30, 90)
    t.hump(5, 12, 8, 60)
    t.straight(130, 110, coins=True)
    t.jump(110, theta=14, lip=3, arc_coins=True)
    t.turn(-30, 3, 25, 90)
    t.straight(30, 90, boxes=[(15, 0)])
    t.turn(30, 3, 25, 90)
    t.washboard(6, 1.0, 22, 75, angle=10)
    t.straight(60, 95, hurdles=[(20, 5.0, "barrel"), (40, -5.0, "barrel")])
    t.hump(6, 13, 12, 60)
    t.straight(130, 110, coins=True)
    t.jump(110, theta=14, lip=3)
    t.straight(30, 90, boxes=[(15, 0)])
    t.jump(95, theta=12, lip=2, stunt=False, arc_coins=True)
    t.finish_complete(90)


def level_06(t):  # impossible (heavy car): climbs, a zigzag and a drop onto a lower deck
    t.straight(60, 90, coins=True)
    t.slope(60, 10, 90)
    t.straight(40, 90)
    t.turn(20, 2, 25, 80)
    t.straight(30, 80)
    t.turn(-20, 2, 25, 80)
    t.straight(60, 100, coins=True)
    t.drop_deck(100, drop=5)
    t.slope(70, 12, 90)
    t.straight(100, 110, coins=True)
    t.jump(110, theta=12, lip=2.5)
    t.finish_complete(90)


def level_07(t):  # impossible (heavy car): stepping decks over gaps, a high ridge
    t.straight(60, 90, coins=True)
    t.slope(70, 12, 90)
    t.straight(100, 110)
    t.jump(110, theta=12, lip=2.5)
    t.turn(-24, 2, 25, 80)
    t.straight(100, 110, coins=True)
    t.jump(110, theta=13, lip=2.5, arc_coins=True)
    t.slope(70, 14, 90)
    t.turn(24, 2, 25, 80)
    t.straight(30, 80)
    t.turn(-24, 2, 25, 80)
    t.straight(60, 100)
    t.drop_deck(100, drop=6)
    t.finish_complete(90)


def level_18(t):  # impossible: bends on a narrow ridge, drops, a boosted gap
    t.straight(60, 100, coins=True)
    t.slope(80, 16, 100)
    t.turn(30, 3, 25, 85)
    t.straight(30, 85)
    t.turn(-30, 3, 25, 85)
    t.straight(100, 112, coins=True)
    t.jump(112, theta=14, lip=3, reset=True, flat=120, after=105)
    t.drop_deck(105, drop=6)
    t.turn(-30, 3, 25, 85)
    t.straight(110, 115, coins=True)
    t.jump(115, theta=15, lip=3.5, boost=True, arc_coins=True)
    t.slope(80, 16, 100)
    t.straight(30, 90, hurdles=[(15, 4.0, "barrel")])
    t.turn(30, 3, 25, 85)
    t.straight(100, 112)
    t.jump(112, theta=14, lip=3)
    t.finish_complete(90)


def level_19(t):  # impossible: the hardest: gaps straight out of bends, drops, kerb barrels
    t.straight(60, 100, coins=True)
    t.slope(80, 16, 100)
    t.straight(100, 115)
    t.jump(115, theta=15, lip=3.5, reset=True, arc_coins=True)
    t.turn(-30, 3, 25, 85)
    t.straight(30, 85)
    t.turn(30, 3, 25, 85)
    t.straight(110, 115, coins=True)
    t.jump(115, theta=15, lip=3.5, boost=True, flat=120, after=105)
    t.drop_deck(105, drop=7)
    t.slope(90, 18, 100)
    t.turn(30, 3, 25, 85)
    t.straight(40, 100, hurdles=[(20, -4.0, "barrel")])
    t.turn(-30, 3, 25, 85)
    t.straight(110, 115, coins=True)
    t.jump(115, theta=16, lip=3.5, arc_coins=True, flat=120, after=105)
    t.drop_deck(105, drop=7)
    t.turn(30, 3, 25, 85)
    t.straight(110, 115, hurdles=[(40, 4.0, "barrel"), (70, -4.0, "barrel")])
    t.jump(115, theta=15, lip=3.5)
    t.finish_complete(90)


def slalom(count, spacing, side=1, offset=4.0, block=(8.0, 1.6, 2.0), start=30.0, width=16):
    """Blocks from alternate kerbs reaching the centre; the line swings to the open side."""
    obstacles, waypoints = [], []
    half = width / 2
    for i in range(count):
        s = start + i * spacing
        sign = side if i % 2 == 0 else -side
        lat = sign * (half - block[0] / 2)
        obstacles.append((s, lat, "block", block))
        waypoints.append((s, -sign * offset))
    return obstacles, waypoints, start + (count - 1) * spacing + start


def gates(centres, spacing, opening=7.0, start=30.0, width=16, kind="block"):
    """Pairs of obstacles leaving an opening at the given lateral offsets."""
    obstacles, waypoints = [], []
    half = width / 2
    for i, c in enumerate(centres):
        s = start + i * spacing
        left = half - (c + opening / 2)
        right = half + (c - opening / 2)
        if kind == "barrel":
            lat = c + opening / 2 + 0.6
            while lat + 0.6 <= half:
                obstacles.append((s, lat, "barrel", None))
                lat += 1.8
            lat = c - opening / 2 - 0.6
            while lat - 0.6 >= -half:
                obstacles.append((s, lat, "barrel", None))
                lat -= 1.8
        else:
            if left >= 1.0:
                obstacles.append((s, half - left / 2, "block", (left, 1.6, 2.0)))
            if right >= 1.0:
                obstacles.append((s, -half + right / 2, "block", (right, 1.6, 2.0)))
        waypoints.append((s, c))
    return obstacles, waypoints, start + (len(centres) - 1) * spacing + start


def deadly_section(t, pattern, speed, coins=True):
    obstacles, waypoints, length = pattern
    coin_at = [s for s, _ in waypoints][1::2] if coins else []
    t.weave(length, speed, waypoints, obstacles, coins=coin_at)


def level_09(t):  # deadly: a slalom, a row of gates, a parking finish
    t.straight(40, 80, coins=True)
    deadly_section(t, slalom(5, 45), 70)
    t.straight(40, 80)
    deadly_section(t, gates([0, 3, -3, 0], 40), 70)
    t.turn(20, 2, 25, 80)
    t.straight(60, 80, coins=True)
    deadly_section(t, gates([4, -4, 4], 45, kind="barrel"), 65)
    t.finish_bay(70)


def level_10(t):  # deadly: longer slaloms, barrel gates, a jump over a landing lined with blocks
    t.straight(40, 80, coins=True)
    deadly_section(t, slalom(7, 45), 70)
    t.straight(30, 80)
    deadly_section(t, gates([3, -3, 3, -3, 0], 40, kind="barrel"), 65)
    t.turn(-24, 2, 25, 80)
    t.straight(120, 110, coins=True)
    t.jump(110, theta=14, lip=3, reset=False)
    deadly_section(t, slalom(5, 45, side=-1), 70)
    t.turn(24, 2, 25, 80)
    t.straight(40, 80)
    deadly_section(t, gates([0, 4, -4, 4, -4], 40, opening=6.5), 60)
    t.finish_complete(80)


def level_11(t):  # deadly: the hardest: tight gates, slaloms on bends, a jump, barrels
    t.straight(40, 80, coins=True)
    deadly_section(t, slalom(8, 42), 65)
    t.turn(24, 2, 25, 80)
    t.straight(30, 80)
    deadly_section(t, gates([4, -4, 4, -4, 0, 4], 38, opening=6.5, kind="barrel"), 60)
    t.turn(-24, 2, 25, 80)
    t.straight(120, 110, coins=True)
    t.jump(110, theta=14, lip=3)
    deadly_section(t, slalom(6, 42, side=-1, offset=4.2), 65)
    t.turn(-24, 2, 25, 80)
    t.straight(30, 80)
    deadly_section(t, gates([-4, 4, 0, -4, 4, -4], 38, opening=6.3), 58)
    t.turn(24, 2, 25, 80)
    t.straight(40, 80)
    deadly_section(t, slalom(6, 40, offset=4.2), 60)
    t.finish_complete(80)


LEVEL_DESIGNS = {
    0: level_00, 1: level_01, 2: level_02, 3: level_03, 4: level_04, 5: level_05, 6: level_06,
    7: level_07, 8: level_08, 9: level_09, 10: level_10, 11: level_11, 12: level_12,
    13: level_13, 14: level_14, 15: level_15, 16: level_16, 17: level_17, 18: level_18,
    19: level_19,
}

# Levels 6 and 7 are driven with a heavier, retuned car that picks up speed more slowly.
HEAVY_LEVELS = (6, 7)


def build_level(index):
    kind = LEVEL_KINDS[index]
    kind_info = KINDS[kind]
    t = Track(f"Level_{index:02d}", kind_info["width"], kind_info["ramp"], entry_speed=kind_info["entry"],
              accel=1.8 if index in HEAVY_LEVELS else 2.5)
    t.volume("grip_on", "TireGripOn", ahead=5)
    LEVEL_DESIGNS[index](t)
    if t.ending is None:
        raise ValueError(f"{t.name} has no ending")
    t.check_line()
    speeds = t.speeds()
    t.fail_zone()
    t.fall_cover(open_end=True)
    count = t.object_count() - t.fall_volumes
    if count > MAX_OBJECTS:
        raise ValueError(f"{t.name} has {count} objects")
    line = {"type": "RacingLine", "points": [vec(p[:3]) for p in t.line], "speeds": speeds}
    root = {"name": t.name, "position": [0, 0, 0], "components": [line], "children": t.children()}
    stats = {"index": index, "kind": kind, "length": t.length(), "jumps": t.jumps,
             "obstacles": t.obstacles, "turns": t.turns, "ending": t.ending, "objects": count,
             "min_y": t.min_y, "line_points": len(t.line)}
    return root, stats


# ------------------------------------------------------------------------------- main


def all_files():
    files, stages, levels = {}, {}, {}
    for name, data in track_pieces().items():
        files[f"{TRACK_DIR}/{name}.json"] = data
    for kind in KINDS:
        root, info = build_stage(kind)
        files[f"prefabs/stages/{KINDS[kind]['stage']}.json"] = root
        stages[kind] = info
    for index in range(20):
        root, info = build_level(index)
        files[f"prefabs/levels/level_{index:02d}.json"] = root
        levels[index] = info
    return files, stages, levels


def summary(stages, levels):
    out = ["| Stage | start (x, y, z) | yaw | exit | road width |", "|---|---|---|---|---|"]
    for kind, s in stages.items():
        p = ", ".join(f"{num(v)}" for v in s["start"])
        out.append(f"| {kind} | ({p}) | {s['yaw']} | (0, 0, 0) heading +Z | {s['width']} m |")
    out += ["", "| Level | kind | length | jumps (gap m @ km/h, cleared from) | obstacles | "
            "turns | ending | lowest road | objects |", "|---|---|---|---|---|---|---|---|---|"]
    for i, s in levels.items():
        jumps = "; ".join(f"{j['gap']:.0f}@{j['speed']:.0f}{'B' if j['boost'] else ''}"
                          f"{'/drop' if j['theta'] == 0 else ''}" for j in s["jumps"])
        clear = min((j["clear_kmh"] for j in s["jumps"]), default=0)
        out.append(f"| {i:02d} | {s['kind']} | {s['length']:.0f} m | {len(s['jumps'])}: {jumps}"
                   f"{f' (>= {clear:.0f})' if s['jumps'] else ''} | {s['obstacles']} | "
                   f"{s['turns']} | {s['ending']} | {s['min_y']:.0f} m | {s['objects']} |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the files on disk with what would be written")
    parser.add_argument("--summary", action="store_true", help="print the stage and level table")
    parser.add_argument("--jumps", action="store_true", help="print every jump's sizing")
    args = parser.parse_args()
    try:
        files, stages, levels = all_files()
    except ValueError as e:
        print(f"design error: {e}", file=sys.stderr)
        return 2
    stale = write_or_check(ASSETS, files, args.check)
    if args.summary:
        print(summary(stages, levels))
    if args.jumps:
        for i, s in levels.items():
            for j in s["jumps"]:
                print(f"level {i:02d}: {j['speed']:.0f} km/h theta {j['theta']:.0f} lip "
                      f"{j['lip']:.1f} gap {j['gap']:.0f} m (cleared from {j['clear_kmh']:.0f}); "
                      f"touchdown {j['touchdown_min']:.0f}/{j['touchdown']:.0f}/"
                      f"{j['touchdown_over']:.0f} m, {j['impact']:.1f} m/s into the ramp, "
                      f"landing ramp {j['landing_length']:.0f} m, drop {j['drop']:.1f} m")
    if stale:
        print("out of date (run scripts/levels/generate_levels.py):\n  " + "\n  ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
