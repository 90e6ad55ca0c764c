#!/usr/bin/env python3
"""Writes the garage's showroom stage and its twelve display cars under assets/prefabs/showroom/.

The JSON written here is what the garage streams in. Change a design in this file and run it
again instead of editing the files by hand; `--check` only compares the files on disk with what
the script would write (for CI), `--summary` prints the car table.

Layout: +Y is up, +Z forward. The stage's turntable is centred on the origin with its top at
y = 0; every car stands on it with its wheels touching y = 0, centred on the origin and facing +Z.
The cars are pictures only: no physics and no game components, so a dozen of them cost the menu
nothing but their draw calls.

Names other code relies on (the paint and door/light options find parts by name):
  "Body*"                      body-coloured parts, repainted by the paint picker
  "WheelFL" ... "WheelRR"      tyres, each with a child "Rim" (the wheel paint)
  "DoorL", "DoorR"             hinge pivots at the front edge of each door, closed at rotation 0;
                               the body-coloured panel hangs behind as "BodyDoorPanel"; DoorL
                               swings outward on a positive turn about its local Y, DoorR on a
                               negative one
  "HeadlampL/R", "TaillampL/R" lamp glass, always shown
  "LightsOn"                   inactive group of glows and beams, shown when the lights are on
"""

import argparse
import math
import pathlib
import sys

from json_style import num, vec, write_or_check

ROOT = pathlib.Path(__file__).resolve().parents[1]
ASSETS = ROOT / "assets"
OUT_DIR = "prefabs/showroom"

MIN_OBJECTS, MAX_OBJECTS = 20, 40  # per car: twelve of them load while the menu opens
MIN_LENGTH, MAX_LENGTH = 3.5, 5.2
BEAM_REACH = 2.1  # half the length of a headlamp beam, m
BEAM_DIP = 6.0  # degrees below level
LAMP_INSET = 0.01  # how deep a lamp sits in the body face it is mounted on, m

# Colours above 1 saturate under any light, which is how a lamp that is on looks lit.
COLORS = {
    "glass": [0.09, 0.12, 0.16, 1],
    "trim": [0.07, 0.07, 0.08, 1],
    "chrome": [0.8, 0.82, 0.85, 1],
    "tyre": [0.06, 0.06, 0.06, 1],
    "white": [0.95, 0.95, 0.95, 1],
    "headlamp": [0.9, 0.9, 0.82, 1],
    "taillamp": [0.5, 0.03, 0.03, 1],
    "glow_head": [6, 6, 4.8, 1],
    "beam": [3, 3, 2.4, 0.22],
    "glow_tail": [6, 0.25, 0.15, 1],
    "spot": [1.0, 0.85, 0.35, 1],
}
RIMS = {
    "silver": [0.78, 0.8, 0.84, 1],
    "chrome": [0.9, 0.92, 0.95, 1],
    "black": [0.16, 0.16, 0.18, 1],
    "white": [0.97, 0.97, 0.97, 1],
    "gold": [0.92, 0.74, 0.25, 1],
    "bronze": [0.72, 0.45, 0.2, 1],
    "amber": [0.95, 0.5, 0.08, 1],
    "red": [0.85, 0.1, 0.08, 1],
    "orange": [1.0, 0.45, 0.05, 1],
    "steel": [0.55, 0.57, 0.6, 1],
}

# ------------------------------------------------------------------------------- objects


def colour(c):
    return vec(COLORS[c] if isinstance(c, str) else c)


def obj(name, mesh=None, pos=(0, 0, 0), scale=None, color=None, rot=None, children=None,
        active=True, shadows=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["position"] = vec(pos)
    if rot is not None and any(rot):
        o["rotation"] = vec(rot)
    if scale is not None:
        o["scale"] = vec(scale)
    if mesh:
        r = {"type": "MeshRenderer", "color": colour(color)}
        if not shadows:
            r["castShadows"] = False
        o["components"] = [{"type": "MeshFilter", "mesh": mesh}, r]
    if children:
        o["children"] = children
    return o


def box(name, hw, y0, y1, z0, z1, color, x=0.0):
    """A cube spanning x-hw..x+hw, y0..y1, z0..z1."""
    return obj(name, "cube", (x, (y0 + y1) / 2, (z0 + z1) / 2),
               (2 * hw, y1 - y0, z1 - z0), color)


def wedge(name, hw, y0, y1, z0, z1, color, high="rear", x=0.0):
    """A ramp spanning the box given, its tall end at the front or the rear."""
    # The wedge mesh stands on its floor and rises towards +Z.
    rot = (0, 180, 0) if high == "rear" else None
    return obj(name, "wedge", (x, y0, (z0 + z1) / 2), (2 * hw, y1 - y0, z1 - z0), color, rot)


def cyl(name, pos, diameter, length, color, axis="x", children=None):
    rot = {"x": (0, 0, 90), "y": None, "z": (90, 0, 0)}[axis]
    return obj(name, "cylinder", pos, (diameter, length, diameter), color, rot, children)


def ball(name, pos, size, color, shadows=True):
    return obj(name, "sphere", pos, size, color, shadows=shadows)


def beam_between(name, a, b, thickness, color):
    """A square bar from point a to point b in the car's side plane (same x)."""
    dy, dz = b[1] - a[1], b[2] - a[2]
    length = math.hypot(dy, dz)
    tilt = -math.degrees(math.atan2(dy, dz))  # about X: +Z tips down under a positive angle
    mid = [(a[i] + b[i]) / 2 for i in range(3)]
    return obj(name, "cube", mid, (thickness, thickness, length), color, (tilt, 0, 0))


# ------------------------------------------------------------------------------- car parts


class Car:
    """Collects one car's parts; the shared pieces (wheels, doors, lamps, lights) are built
    from a few numbers so every car follows the same naming."""

    def __init__(self, index, name, kind, body):
        self.index, self.name, self.kind, self.body = index, name, kind, body
        self.parts = []
        self.wheels = []
        self.doors = []
        self.lamps = []
        self.glows = []

    def add(self, *parts):
        self.parts.extend(parts)

    def wheel_pair(self, z, diameter, width, x, rim, rim_size=0.62):
        front = z > 0
        for side, sx in (("L", -1), ("R", 1)):
            name = f"Wheel{'F' if front else 'R'}{side}"
            # The rim sits inside the tyre's own (scaled) space: a fraction of its diameter,
            # a little wider so it shows on both faces.
            rim_obj = obj("Rim", "cylinder", (0, 0, 0), (rim_size, 1.06, rim_size), RIMS[rim])
            self.wheels.append(cyl(name, (sx * x, diameter / 2, z), diameter, width, "tyre",
                                   children=[rim_obj]))

    def door_pair(self, hw, y0, y1, z_front, length, extra=None):
        """Doors on both sides of a body of half-width hw, hinged at z_front; `extra` adds
        children to each pivot (handles, decals) that swing with the door."""
        thick = 0.05
        for side, sx in (("L", -1), ("R", 1)):
            panel = obj("BodyDoorPanel", "cube", (sx * thick / 2, 0, -length / 2),
                        (thick, y1 - y0, length), self.body)
            children = [panel]
            if extra:
                children += extra(sx, thick, y0, y1, length)
            self.doors.append(obj(f"Door{side}", pos=(sx * hw, (y0 + y1) / 2, z_front),
                                  children=children))

    def lamps_at(self, head, tail, head_size, tail_size, head_mesh="cube", tail_mesh="cube"):
        """head = (x, y, z): where the right headlamp meets the body's front face; tail likewise
        on the rear face. The left lamps mirror them."""
        for side, sx in (("L", -1), ("R", 1)):
            hx, hy, hz = head
            tx, ty, tz = tail
            # Each lamp stands a little proud of the body face given, so the two faces never
            # fight over the same pixels.
            hz_c = hz + head_size[2] / 2 - LAMP_INSET
            tz_c = tz - tail_size[2] / 2 + LAMP_INSET
            if head_mesh == "cylinder":
                self.lamps.append(cyl(f"Headlamp{side}", (sx * hx, hy, hz_c), head_size[0],
                                      head_size[2], "headlamp", axis="z"))
            else:
                self.lamps.append(obj(f"Headlamp{side}", "cube", (sx * hx, hy, hz_c),
                                      head_size, "headlamp"))
            self.lamps.append(obj(f"Taillamp{side}", tail_mesh, (sx * tx, ty, tz_c),
                                  tail_size, "taillamp"))
            self.glows.append(ball(f"HeadGlow{side}", (sx * hx, hy, hz + head_size[2] - 0.02),
                                   (head_size[0] * 1.25, head_size[1] * 1.4, 0.12), "glow_head",
                                   False))
            # The beam dips a little so it meets the floor ahead of the car.
            dip = math.radians(BEAM_DIP)
            self.glows.append(obj(f"Beam{side}", "sphere",
                                  (sx * hx, hy - BEAM_REACH * math.sin(dip),
                                   hz + BEAM_REACH * math.cos(dip)),
                                  (0.9, 0.45, 2 * BEAM_REACH), "beam", (BEAM_DIP, 0, 0),
                                  shadows=False))
            self.glows.append(ball(f"TailGlow{side}", (sx * tx, ty, tz - tail_size[2] + 0.02),
                                   (tail_size[0] * 1.15, tail_size[1] * 1.25, 0.1), "glow_tail",
                                   False))

    def shell(self):
        """Everything but the wheels and the lit lamps: what the gameplay car wears."""
        return self.parts + self.doors + self.lamps

    def root(self):
        lights = obj("LightsOn", pos=(0, 0, 0), children=self.glows, active=False)
        children = self.parts + self.wheels + self.doors + self.lamps + [lights]
        return {"name": f"ShowroomCar{self.index:02d}", "position": [0, 0, 0],
                "children": children}


def handles(color="trim"):
    def extra(sx, thick, y0, y1, length):
        return [obj("DoorHandle", "cube", (sx * (thick + 0.01), (y1 - y0) * 0.22, -length * 0.78),
                    (0.03, 0.05, 0.2), color)]
    return extra


def roundels(number_color="white"):
    """A rally car's start-number disc on each door."""
    def extra(sx, thick, y0, y1, length):
        return [cyl("DoorRoundel", (sx * (thick + 0.005), 0, -length * 0.5),
                    min(0.48, (y1 - y0) * 0.85), 0.02, number_color)]
    return extra


# ------------------------------------------------------------------------------- the twelve


def hatchback(c):
    # A small city car: wheels at the corners, a tall glasshouse under a white roof, round eyes.
    c.add(box("Body", 0.78, 0.28, 0.86, -1.75, 1.75, c.body),
          box("BodyHood", 0.76, 0.86, 0.93, 0.85, 1.72, c.body),
          box("Cabin", 0.72, 0.86, 1.42, -1.65, 0.85, "glass"),
          wedge("Glass", 0.72, 0.86, 1.42, 0.85, 1.1, "glass"),
          box("Roof", 0.76, 1.42, 1.5, -1.72, 0.95, "white"),
          box("Grille", 0.3, 0.48, 0.7, 1.75, 1.78, "chrome"),
          box("BumperF", 0.8, 0.26, 0.38, 1.72, 1.84, "chrome"),
          box("BumperR", 0.8, 0.26, 0.38, -1.84, -1.72, "chrome"))
    c.wheel_pair(1.2, 0.56, 0.22, 0.84, "white", 0.6)
    c.wheel_pair(-1.2, 0.56, 0.22, 0.84, "white", 0.6)
    c.door_pair(0.78, 0.32, 0.84, 0.8, 1.1, handles("chrome"))
    c.lamps_at((0.52, 0.68, 1.75), (0.6, 0.7, -1.75), (0.26, 0.26, 0.05), (0.16, 0.24, 0.05),
               head_mesh="cylinder")


def sedan(c):
    # Three boxes: long hood, cabin in the middle, a proper boot.
    c.add(box("Body", 0.86, 0.32, 0.9, -2.3, 2.3, c.body),
          wedge("BodyHood", 0.84, 0.9, 1.0, 0.95, 2.25, c.body),
          box("BodyTrunk", 0.84, 0.9, 1.02, -2.28, -1.45, c.body),
          box("Cabin", 0.76, 0.9, 1.45, -1.0, 0.45, "glass"),
          wedge("Glass", 0.76, 0.9, 1.45, 0.45, 1.1, "glass"),
          wedge("GlassRear", 0.76, 0.9, 1.45, -1.5, -1.0, "glass", high="front"),
          box("BodyRoof", 0.78, 1.45, 1.51, -1.05, 0.5, c.body),
          box("Grille", 0.5, 0.55, 0.8, 2.3, 2.33, "chrome"),
          box("BumperF", 0.88, 0.3, 0.48, 2.26, 2.4, "chrome"),
          box("BumperR", 0.88, 0.3, 0.48, -2.4, -2.26, "chrome"))
    c.wheel_pair(1.45, 0.66, 0.24, 0.94, "chrome")
    c.wheel_pair(-1.45, 0.66, 0.24, 0.94, "chrome")
    c.door_pair(0.86, 0.38, 0.88, 0.55, 1.25, handles("chrome"))
    c.lamps_at((0.62, 0.78, 2.3), (0.62, 0.8, -2.3), (0.36, 0.16, 0.05), (0.34, 0.16, 0.05))


def buggy(c):
    # Open tub, sloping nose, roll cage, bare engine, small front and big rear wheels.
    frame = "trim"
    c.add(box("Body", 0.6, 0.36, 0.76, -1.3, 0.95, c.body),
          wedge("BodyNose", 0.56, 0.36, 0.76, 0.95, 1.75, c.body),
          box("Seat", 0.34, 0.5, 1.15, -0.85, -0.6, "trim"),
          box("RollHoopL", 0.04, 0.76, 1.62, -0.72, -0.64, frame, x=-0.52),
          box("RollHoopR", 0.04, 0.76, 1.62, -0.72, -0.64, frame, x=0.52),
          box("RollHoopTop", 0.56, 1.56, 1.64, -0.72, -0.64, frame),
          beam_between("RollBarL", (-0.52, 1.6, -0.68), (-0.5, 0.78, 0.7), 0.07, frame),
          beam_between("RollBarR", (0.52, 1.6, -0.68), (0.5, 0.78, 0.7), 0.07, frame),
          box("Engine", 0.36, 0.55, 1.0, -1.75, -1.15, "chrome"),
          cyl("Exhaust", (0.2, 1.0, -1.6), 0.1, 0.5, "trim", axis="y"),
          box("NerfBarF", 0.7, 0.4, 0.48, 1.8, 1.88, frame))
    c.wheel_pair(1.2, 0.62, 0.28, 0.86, "orange", 0.55)
    c.wheel_pair(-1.2, 0.84, 0.42, 0.9, "orange", 0.55)
    c.door_pair(0.6, 0.4, 0.74, 0.6, 0.95)
    c.lamps_at((0.32, 0.7, 1.2), (0.3, 0.72, -1.3), (0.2, 0.2, 0.08), (0.16, 0.1, 0.04),
               head_mesh="cylinder")


def offroader(c):
    # Boxy and high: upright glass, flat hood, flares over big tyres, spare wheel at the back.
    c.add(box("Body", 0.86, 0.58, 1.25, -1.95, 1.85, c.body),
          box("BodyHood", 0.84, 1.25, 1.33, 0.65, 1.82, c.body),
          box("Cabin", 0.82, 1.25, 1.95, -1.9, 0.55, "glass"),
          box("BodyRoof", 0.86, 1.95, 2.03, -1.95, 0.62, c.body),
          box("RoofRack", 0.72, 2.03, 2.14, -1.6, 0.35, "trim"),
          box("Grille", 0.55, 0.72, 1.2, 1.85, 1.9, "trim"),
          box("FlareF", 1.06, 0.98, 1.08, 0.72, 1.88, "trim"),
          box("FlareR", 1.06, 0.98, 1.08, -1.88, -0.72, "trim"),
          box("BumperF", 0.98, 0.5, 0.74, 1.85, 2.05, "trim"),
          box("BumperR", 0.98, 0.5, 0.72, -2.05, -1.95, "trim"),
          cyl("SpareWheel", (0, 1.15, -2.18), 0.84, 0.26, "tyre", axis="z",
              children=[obj("SpareHub", "cylinder", (0, 0, 0), (0.55, 1.06, 0.55),
                            RIMS["steel"])]))
    c.wheel_pair(1.3, 0.9, 0.34, 1.0, "steel", 0.56)
    c.wheel_pair(-1.3, 0.9, 0.34, 1.0, "steel", 0.56)
    c.door_pair(0.86, 0.62, 1.22, 0.55, 1.15, handles())
    c.lamps_at((0.7, 1.0, 1.85), (0.78, 1.05, -1.95), (0.24, 0.24, 0.06), (0.14, 0.3, 0.05),
               head_mesh="cylinder")


def van(c):
    # One tall box with a short raked nose and a band of side windows.
    c.add(box("Body", 0.9, 0.35, 1.22, -2.4, 2.4, c.body),
          box("BodyUpper", 0.9, 1.22, 2.16, -2.4, 1.3, c.body),
          wedge("Glass", 0.86, 1.22, 2.06, 1.3, 2.05, "glass"),
          box("BodyRoof", 0.92, 2.16, 2.24, -2.42, 1.36, c.body),
          box("Windows", 0.905, 1.42, 1.88, -2.1, 1.15, "glass"),
          box("WindowRear", 0.7, 1.42, 2.0, -2.42, -2.39, "glass"),
          box("Stripe", 0.905, 0.95, 1.05, -2.41, 2.41, "white"),
          box("Grille", 0.5, 0.55, 0.9, 2.4, 2.43, "trim"),
          box("BumperF", 0.92, 0.3, 0.5, 2.36, 2.5, "trim"),
          box("BumperR", 0.92, 0.3, 0.5, -2.5, -2.36, "trim"))
    c.wheel_pair(1.6, 0.72, 0.26, 0.96, "white", 0.58)
    c.wheel_pair(-1.65, 0.72, 0.26, 0.96, "white", 0.58)
    c.door_pair(0.9, 0.4, 1.2, 1.25, 0.95, handles())
    c.lamps_at((0.64, 0.95, 2.4), (0.78, 1.2, -2.4), (0.34, 0.2, 0.05), (0.16, 0.5, 0.05))


def muscle(c):
    # Long, low and wide: a hood with a scoop and stripes, fastback, fat rear tyres.
    c.add(box("Body", 0.9, 0.3, 0.88, -2.35, 2.35, c.body),
          box("BodyHood", 0.88, 0.88, 0.95, 0.3, 2.3, c.body),
          box("BodyScoop", 0.3, 0.95, 1.12, 0.95, 1.6, c.body),
          box("ScoopMouth", 0.24, 0.98, 1.09, 1.6, 1.62, "trim"),
          box("StripeL", 0.1, 0.95, 0.965, 0.3, 2.3, "white", x=-0.42),
          box("StripeR", 0.1, 0.95, 0.965, 0.3, 2.3, "white", x=0.42),
          box("Cabin", 0.78, 0.88, 1.36, -1.0, 0.3, "glass"),
          wedge("Glass", 0.78, 0.88, 1.36, 0.3, 0.9, "glass"),
          wedge("BodyFastback", 0.8, 0.88, 1.36, -2.1, -1.0, c.body, high="front"),
          box("BodyRoof", 0.8, 1.36, 1.42, -1.05, 0.35, c.body),
          box("BodySpoiler", 0.86, 0.88, 1.0, -2.35, -2.2, c.body),
          box("Grille", 0.7, 0.45, 0.8, 2.35, 2.38, "trim"),
          box("BumperF", 0.92, 0.28, 0.44, 2.3, 2.44, "chrome"),
          box("BumperR", 0.92, 0.28, 0.44, -2.44, -2.3, "chrome"))
    c.wheel_pair(1.5, 0.66, 0.28, 0.98, "chrome", 0.6)
    c.wheel_pair(-1.45, 0.76, 0.4, 1.04, "chrome", 0.6)
    c.door_pair(0.9, 0.34, 0.86, 0.35, 1.25, handles("chrome"))
    c.lamps_at((0.56, 0.66, 2.35), (0.55, 0.72, -2.35), (0.2, 0.2, 0.05), (0.5, 0.14, 0.05),
               head_mesh="cylinder")


def coupe(c):
    # Low with a long raked screen and a tall rear wing on struts.
    c.add(box("Body", 0.88, 0.26, 0.72, -2.2, 2.2, c.body),
          wedge("BodyNose", 0.86, 0.72, 0.86, 0.6, 2.15, c.body),
          box("Cabin", 0.72, 0.72, 1.15, -0.9, 0.2, "glass"),
          wedge("Glass", 0.72, 0.72, 1.15, 0.2, 1.05, "glass"),
          wedge("BodyFastback", 0.74, 0.72, 1.15, -1.9, -0.9, c.body, high="front"),
          box("BodyRoof", 0.74, 1.15, 1.2, -0.95, 0.25, c.body),
          box("BodySpoiler", 0.86, 1.22, 1.28, -2.22, -1.86, c.body),
          box("SpoilerStrutL", 0.03, 0.72, 1.22, -2.1, -1.98, "trim", x=-0.55),
          box("SpoilerStrutR", 0.03, 0.72, 1.22, -2.1, -1.98, "trim", x=0.55),
          box("Splitter", 0.9, 0.22, 0.3, 2.05, 2.3, "trim"),
          box("Diffuser", 0.84, 0.24, 0.4, -2.3, -2.18, "trim"),
          box("SideSkirt", 0.895, 0.26, 0.34, -1.1, 1.1, "trim"))
    c.wheel_pair(1.4, 0.66, 0.28, 0.95, "bronze", 0.64)
    c.wheel_pair(-1.35, 0.68, 0.3, 0.96, "bronze", 0.64)
    c.door_pair(0.88, 0.34, 0.7, 0.25, 1.2, handles())
    c.lamps_at((0.6, 0.66, 2.2), (0.62, 0.62, -2.2), (0.36, 0.1, 0.05), (0.4, 0.1, 0.05))


def police(c):
    # A sedan in black and white with a light bar and a push bar.
    c.add(box("Body", 0.87, 0.32, 0.9, -2.35, 2.35, c.body),
          box("Skirt", 0.875, 0.32, 0.52, -2.36, 2.36, "trim"),
          wedge("TrimHood", 0.85, 0.9, 1.0, 0.95, 2.3, "trim"),
          box("TrimTrunk", 0.85, 0.9, 1.02, -2.32, -1.45, "trim"),
          box("Cabin", 0.78, 0.9, 1.46, -1.0, 0.45, "glass"),
          wedge("Glass", 0.78, 0.9, 1.46, 0.45, 1.1, "glass"),
          wedge("GlassRear", 0.78, 0.9, 1.46, -1.5, -1.0, "glass", high="front"),
          box("BodyRoof", 0.8, 1.46, 1.52, -1.05, 0.5, c.body),
          box("LightBarBase", 0.6, 1.52, 1.57, -0.45, -0.15, "trim"),
          box("LightBarRed", 0.27, 1.57, 1.7, -0.42, -0.18, [0.95, 0.06, 0.05, 1], x=-0.3),
          box("LightBarBlue", 0.27, 1.57, 1.7, -0.42, -0.18, [0.08, 0.25, 1.0, 1], x=0.3),
          box("PushBar", 0.6, 0.34, 0.86, 2.42, 2.52, "trim"))
    c.wheel_pair(1.45, 0.66, 0.24, 0.95, "black", 0.6)
    c.wheel_pair(-1.45, 0.66, 0.24, 0.95, "black", 0.6)
    c.door_pair(0.87, 0.54, 0.88, 0.55, 1.25, handles())
    c.lamps_at((0.62, 0.76, 2.35), (0.62, 0.8, -2.35), (0.34, 0.16, 0.05), (0.34, 0.18, 0.05))


def pickup(c):
    # A cab up front and an open bed behind, on tall tyres.
    c.add(box("Body", 0.9, 0.48, 1.1, -2.45, 2.45, c.body),
          box("BodyHood", 0.88, 1.1, 1.22, 0.95, 2.4, c.body),
          box("Cabin", 0.84, 1.1, 1.76, -0.35, 0.65, "glass"),
          wedge("Glass", 0.84, 1.1, 1.76, 0.65, 1.05, "glass"),
          box("BodyRoof", 0.86, 1.76, 1.84, -0.4, 0.7, c.body),
          box("BodyBedL", 0.06, 1.1, 1.5, -2.45, -0.4, c.body, x=-0.84),
          box("BodyBedR", 0.06, 1.1, 1.5, -2.45, -0.4, c.body, x=0.84),
          box("BodyTailgate", 0.9, 1.1, 1.5, -2.45, -2.37, c.body),
          box("BedLiner", 0.78, 1.1, 1.14, -2.37, -0.4, "trim"),
          box("BedBar", 0.84, 1.5, 1.9, -0.5, -0.42, "chrome"),
          box("Grille", 0.6, 0.62, 1.1, 2.45, 2.49, "chrome"),
          box("BumperF", 0.94, 0.42, 0.64, 2.42, 2.58, "chrome"),
          box("BumperR", 0.94, 0.42, 0.62, -2.56, -2.45, "chrome"))
    c.wheel_pair(1.6, 0.84, 0.32, 1.04, "amber", 0.58)
    c.wheel_pair(-1.6, 0.84, 0.32, 1.04, "amber", 0.58)
    c.door_pair(0.9, 0.52, 1.08, 0.65, 1.0, handles("chrome"))
    c.lamps_at((0.72, 0.98, 2.45), (0.84, 1.2, -2.45), (0.26, 0.22, 0.05), (0.12, 0.36, 0.05))


def rally(c):
    # A hot hatch in rally dress: flared arches, a wing on struts, roof vent, spot lamps,
    # start numbers on the doors and white wheels.
    c.add(box("Body", 0.84, 0.38, 0.94, -2.0, 2.0, c.body),
          wedge("BodyHood", 0.82, 0.94, 1.04, 0.85, 1.95, c.body),
          box("Cabin", 0.76, 0.94, 1.48, -1.7, 0.4, "glass"),
          wedge("Glass", 0.76, 0.94, 1.48, 0.4, 1.0, "glass"),
          box("BodyRoof", 0.78, 1.48, 1.55, -1.75, 0.45, c.body),
          box("RoofVent", 0.16, 1.55, 1.66, -0.1, 0.3, "white"),
          box("BodySpoiler", 0.86, 1.72, 1.78, -2.12, -1.78, c.body),
          box("SpoilerStrutL", 0.03, 1.5, 1.72, -2.0, -1.9, "trim", x=-0.5),
          box("SpoilerStrutR", 0.03, 1.5, 1.72, -2.0, -1.9, "trim", x=0.5),
          box("FlareF", 1.04, 0.72, 0.8, 0.88, 1.68, "trim"),
          box("FlareR", 1.04, 0.72, 0.8, -1.68, -0.88, "trim"),
          cyl("SpotL", (-0.34, 0.74, 2.06), 0.26, 0.1, "spot", axis="z"),
          cyl("SpotR", (0.34, 0.74, 2.06), 0.26, 0.1, "spot", axis="z"),
          box("BumperF", 0.86, 0.32, 0.52, 1.95, 2.05, "trim"))
    c.wheel_pair(1.28, 0.66, 0.26, 0.9, "white", 0.62)
    c.wheel_pair(-1.28, 0.66, 0.26, 0.9, "white", 0.62)
    c.door_pair(0.84, 0.42, 0.92, 0.6, 1.2, roundels())
    c.lamps_at((0.56, 0.84, 2.0), (0.6, 0.84, -2.0), (0.3, 0.14, 0.05), (0.22, 0.22, 0.05))


def monster(c):
    # A small truck body high on a bare frame between huge tyres.
    c.add(box("Frame", 0.5, 0.62, 0.92, -2.0, 2.0, "trim"),
          cyl("AxleF", (0, 0.75, 1.45), 0.18, 2.2, "trim"),
          cyl("AxleR", (0, 0.75, -1.45), 0.18, 2.2, "trim"),
          box("ShockFL", 0.06, 0.8, 1.42, 1.4, 1.52, RIMS["red"], x=-0.62),
          box("ShockFR", 0.06, 0.8, 1.42, 1.4, 1.52, RIMS["red"], x=0.62),
          box("ShockRL", 0.06, 0.8, 1.42, -1.52, -1.4, RIMS["red"], x=-0.62),
          box("ShockRR", 0.06, 0.8, 1.42, -1.52, -1.4, RIMS["red"], x=0.62),
          box("Body", 0.84, 1.38, 1.98, -2.1, 2.1, c.body),
          box("BodyHood", 0.82, 1.98, 2.06, 0.8, 2.05, c.body),
          box("Cabin", 0.78, 1.98, 2.5, -0.8, 0.45, "glass"),
          wedge("Glass", 0.78, 1.98, 2.5, 0.45, 0.9, "glass"),
          box("BodyRoof", 0.8, 2.5, 2.57, -0.85, 0.5, c.body),
          box("RoofLamps", 0.6, 2.57, 2.7, 0.2, 0.36, COLORS["spot"]),
          box("BumperF", 0.95, 0.9, 1.2, 2.0, 2.14, "chrome"))
    c.wheel_pair(1.45, 1.5, 0.72, 1.22, "chrome", 0.55)
    c.wheel_pair(-1.45, 1.5, 0.72, 1.22, "chrome", 0.55)
    c.door_pair(0.84, 1.44, 1.96, 0.45, 1.15)
    c.lamps_at((0.6, 1.75, 2.1), (0.62, 1.75, -2.1), (0.3, 0.16, 0.05), (0.24, 0.2, 0.05))


def supercar(c):
    # A wedge: knife-edge nose, cab forward, engine cover sloping to a low wing, wide stance.
    c.add(box("Body", 0.98, 0.22, 0.6, -2.3, 1.0, c.body),
          wedge("BodyNose", 0.96, 0.22, 0.6, 1.0, 2.35, c.body),
          box("Cabin", 0.7, 0.6, 1.08, -0.5, 0.2, "glass"),
          wedge("Glass", 0.7, 0.6, 1.08, 0.2, 1.25, "glass"),
          wedge("BodyEngineCover", 0.8, 0.6, 1.08, -2.0, -0.5, c.body, high="front"),
          box("BodyRoof", 0.72, 1.08, 1.12, -0.55, 0.25, c.body),
          box("IntakeL", 0.02, 0.3, 0.56, -1.35, -0.7, "trim", x=-0.985),
          box("IntakeR", 0.02, 0.3, 0.56, -1.35, -0.7, "trim", x=0.985),
          box("BodySpoiler", 0.96, 0.9, 0.96, -2.38, -2.05, c.body),
          box("SpoilerStrutL", 0.03, 0.6, 0.9, -2.3, -2.15, "trim", x=-0.6),
          box("SpoilerStrutR", 0.03, 0.6, 0.9, -2.3, -2.15, "trim", x=0.6),
          box("Diffuser", 0.9, 0.2, 0.38, -2.36, -2.28, "trim"))
    c.wheel_pair(1.45, 0.68, 0.3, 1.05, "gold", 0.66)
    c.wheel_pair(-1.45, 0.72, 0.36, 1.08, "gold", 0.66)
    c.door_pair(0.98, 0.26, 0.58, 0.95, 1.15, handles())
    # The headlamps sit in the nose's slope; the tail is one wide band split in two.
    c.lamps_at((0.62, 0.34, 2.05), (0.5, 0.48, -2.3), (0.4, 0.06, 0.12), (0.7, 0.08, 0.05))


# index: (display name, shape, body colour, builder). The colour is the car's factory paint both
# here and on the gameplay car (scripts/generate_car_bodies.py builds its body from the same
# design), so the car bought in the garage is the colour it drives in.
CARS = [
    ("Hopscotch", "hatchback", [0.85, 0.12, 0.1, 1], hatchback),
    ("Marigold", "sedan", [0.95, 0.55, 0.1, 1], sedan),
    ("Sandhopper", "buggy", [0.95, 0.85, 0.15, 1], buggy),
    ("Mudlark", "off-roader", [0.25, 0.7, 0.25, 1], offroader),
    ("Packhorse", "van", [0.15, 0.65, 0.75, 1], van),
    ("Bullhorn", "muscle car", [0.15, 0.3, 0.85, 1], muscle),
    ("Nightjar", "sports coupe", [0.45, 0.2, 0.75, 1], coupe),
    ("Warden", "patrol car", [0.9, 0.9, 0.92, 1], police),
    ("Haymaker", "pickup", [0.2, 0.2, 0.22, 1], pickup),
    ("Dustdevil", "rally car", [0.6, 0.05, 0.25, 1], rally),
    ("Thunderhoof", "monster truck", [0.75, 0.6, 0.2, 1], monster),
    ("Arrowhead", "supercar", [0.05, 0.85, 0.65, 1], supercar),
]


def design(index):
    """Car `index` with all its parts built."""
    name, kind, body, builder = CARS[index]
    car = Car(index, name, kind, body)
    builder(car)
    return car


# ------------------------------------------------------------------------------- the stage


STAGE = {
    "floor": [0.16, 0.17, 0.2, 1],
    "apron": [0.26, 0.27, 0.31, 1],
    "deck": [0.62, 0.63, 0.67, 1],
    "deck_top": [0.42, 0.43, 0.47, 1],
    "accent": [0.2, 1.6, 2.4, 1],  # bright: a lit band
    "post": [0.12, 0.12, 0.14, 1],
    "lamp": [5, 4.8, 4.2, 1],
    "wall": [0.3, 0.32, 0.4, 1],
}
POSTS = 8
POST_RADIUS = 9.5
WALL_RADIUS = 12.0


def stage():
    def c(name):
        return STAGE[name]
    children = [
        obj("Floor", "cylinder", (0, -0.35, 0), (60, 0.1, 60), c("floor")),
        obj("Apron", "cylinder", (0, -0.29, 0), (11, 0.04, 11), c("apron")),
        obj("AccentRing", "cylinder", (0, -0.2, 0), (7.3, 0.1, 7.3), c("accent")),
        # The top disc stands proud of the turntable so the two tops never fight for a pixel.
        obj("Turntable", "cylinder", (0, -0.17, 0), (7, 0.3, 7), c("deck")),
        obj("TurntableTop", "cylinder", (0, -0.015, 0), (6.4, 0.03, 6.4), c("deck_top")),
    ]
    # A curved back wall behind the car's usual view, in three panels with a lit band each.
    for i, yaw in enumerate((-40, 0, 40)):
        a = math.radians(yaw)
        for name, r, y, size, col in ((f"Wall{i}", WALL_RADIUS, 2.6, (8.6, 5.8, 0.3), "wall"),
                                      (f"WallBand{i}", WALL_RADIUS - 0.2, 3.9, (8.6, 0.12, 0.1),
                                       "accent")):
            children.append(obj(name, "cube", (-r * math.sin(a), y, -r * math.cos(a)), size,
                                c(col), (0, yaw, 0), shadows=col != "accent"))
    for i in range(POSTS):
        a = 2 * math.pi * (i + 0.5) / POSTS
        x, z = POST_RADIUS * math.sin(a), POST_RADIUS * math.cos(a)
        children.append(obj(f"Post{i}", "cylinder", (x, 1.65, z), (0.22, 4, 0.22), c("post"),
                            children=[obj("Lamp", "sphere", (0, 0.55, 0), (2.6, 0.1, 2.6),
                                          c("lamp"), shadows=False)]))
    return {"name": "ShowroomStage", "position": [0, 0, 0], "children": children}


# ------------------------------------------------------------------------------- checks


def walk(o):
    yield o
    for child in o.get("children", []):
        yield from walk(child)


def count(o):
    return 1 + sum(count(ch) for ch in o.get("children", []))


def car_length(root):
    zs = []
    for o in root["children"]:
        if o["name"] == "LightsOn" or "components" not in o:
            continue
        z, sz = o["position"][2], o.get("scale", [1, 1, 1])
        mesh = o["components"][0]["mesh"]
        rot = o.get("rotation", [0, 0, 0])
        half = sz[1] / 2 if (mesh == "cylinder" and rot[0] == 90) else sz[2] / 2
        zs += [z - half, z + half]
    return max(zs) - min(zs)


def build_cars():
    cars = []
    for index in range(len(CARS)):
        car = design(index)
        root = car.root()
        kind = car.kind
        n = count(root)
        if not MIN_OBJECTS <= n <= MAX_OBJECTS:
            raise ValueError(f"car {index} ({kind}) has {n} objects, "
                             f"not {MIN_OBJECTS} to {MAX_OBJECTS}")
        length = car_length(root)
        if not MIN_LENGTH <= length <= MAX_LENGTH:
            raise ValueError(f"car {index} ({kind}) is {length:.2f} m long")
        names = [o["name"] for o in walk(root)]
        if len(set(w for w in names if w.startswith("Wheel"))) != 4:
            raise ValueError(f"car {index} ({kind}) needs exactly four wheels")
        cars.append((car, root, n, length))
    return cars


# ------------------------------------------------------------------------------- main


def all_files():
    files = {f"{OUT_DIR}/stage.json": stage()}
    cars = build_cars()
    for car, root, _, _ in cars:
        files[f"{OUT_DIR}/car_{car.index:02d}.json"] = root
    files[f"{OUT_DIR}/names.json"] = {"names": [car.name for car, _, _, _ in cars]}
    return files, cars


def summary(cars):
    out = ["| Car | name | shape | objects | length |", "|---|---|---|---|---|"]
    for car, _, n, length in cars:
        out.append(f"| {car.index:02d} | {car.name} | {car.kind} | {n} | {length:.2f} m |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the files on disk with what would be written")
    parser.add_argument("--summary", action="store_true", help="print the car table")
    args = parser.parse_args()
    try:
        files, cars = all_files()
    except ValueError as e:
        print(f"design error: {e}", file=sys.stderr)
        return 2
    stale = write_or_check(ASSETS, files, args.check)
    if args.summary:
        print(summary(cars))
    if stale:
        print("out of date (run scripts/generate_showroom.py):\n  " + "\n  ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
