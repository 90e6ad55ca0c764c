"""Fail volumes that follow the road, so a car that leaves it is noticed at once.

A car that drives off the side of a road, or drops short into a jump's gap, should see the
revive countdown start within FALL_TIME of leaving the track. So every stretch of road, every
gap and every start pad has a volume of its own a little under its surface, as wide as the road
and SIDE_REACH more on each side, tilted with the road where the road climbs or drops. Its top
lies DEPTH under the surface: a car on the road never reaches it (the road is solid and its
body rides above the wheels), one beside the road falls into it after less than a metre.

`cover` turns the turtle's record of what it laid into those volumes; `check` proves, from the
racing line alone, that a fall from any of its points is noticed in time and that no volume
reaches up into the line.
"""

import math

G = 9.81
FALL_TIME = 0.5  # s from leaving the track to the countdown, at most
# The time check leaves this much to the engine: the physics step after the car reaches the
# volume, and the frame that hands the contact to the car.
STEP_ALLOWANCE = 2.0 / 60
DEPTH = 0.3  # m from the road's surface down to the top of its volume
THICKNESS = 6.0  # m from a volume's top to its bottom
SIDE_REACH = 10.0  # m beyond each edge of the road
END_REACH = 10.0  # m beyond the last road of a level and behind a start pad
# Stretches of one heading share a volume as long as its flat top keeps within this of the road
# (the easing pieces of a ramp bend the road a few degrees at a time).
TOLERANCE = 0.25
# How far the car's body rides above the road: the template's box collider starts 0.47 m over
# the car's origin, which sits on the road.
BODY_CLEARANCE = 0.47
BODY_HEIGHT = 0.62


class Surface:
    """One straight piece the turtle advanced along: road (tilted by dy) or a gap to fly over."""

    def __init__(self, start, heading, length, dy, gap):
        self.start, self.heading, self.length, self.dy, self.gap = start, heading, length, dy, gap

    def end(self):
        fx, fz = forward(self.heading)
        x, y, z = self.start
        return [x + fx * self.length, y + self.dy, z + fz * self.length]


class Volume:
    """A box whose top face starts at `start` (its back edge's middle), runs `length` forward
    (measured flat) along `heading` while rising `dy`, and is `width` across."""

    def __init__(self, start, heading, length, dy, width, label):
        self.start, self.heading, self.length, self.dy = list(start), heading, length, dy
        self.width, self.label = width, label

    def top_at(self, x, z):
        """Height of the top face over the column (x, z), or None when it is not over it."""
        fx, fz = forward(self.heading)
        dx, dz = x - self.start[0], z - self.start[2]
        f = dx * fx + dz * fz
        lateral = dx * fz - dz * fx
        if not (-1e-6 <= f <= self.length + 1e-6) or abs(lateral) > self.width / 2 + 1e-6:
            return None
        return self.start[1] + self.dy * f / self.length

    def placement(self):
        """Position, rotation (degrees) and scale of the volume piece, whose box rises from its
        position along its own up."""
        slope = math.atan2(self.dy, self.length)
        fx, fz = forward(self.heading)
        # The piece's up once pitched (a positive pitch tips its front down) and turned.
        up = [-math.sin(slope) * fx, math.cos(slope), -math.sin(slope) * fz]
        top = [self.start[0] + fx * self.length / 2, self.start[1] + self.dy / 2,
               self.start[2] + fz * self.length / 2]
        bottom = [t - u * THICKNESS for t, u in zip(top, up)]
        rotation = [-math.degrees(slope), self.heading % 360, 0.0]
        scale = [self.width, THICKNESS, math.hypot(self.length, self.dy)]
        return bottom, rotation, scale


def forward(heading):
    a = math.radians(heading)
    return math.sin(a), math.cos(a)


def _along(start, heading, d):
    fx, fz = forward(heading)
    return [start[0] + fx * d, start[1], start[2] + fz * d]


def _merge_road(run, width):
    """Volumes under consecutive road pieces of one heading: as few as keep within TOLERANCE."""
    volumes = []
    i = 0
    while i < len(run):
        heading = run[i].heading
        base = run[i].start
        j = i
        while j + 1 < len(run):
            pieces = run[i:j + 2]
            if _spread(pieces)[0] > TOLERANCE:
                break
            j += 1
        pieces = run[i:j + 1]
        spread, lowest, length, rise = _spread(pieces)
        top = [base[0], base[1] - DEPTH + lowest, base[2]]
        volumes.append(Volume(top, heading, length, rise, width, "road"))
        i = j + 1
    return volumes


def _spread(pieces):
    """How far the road over `pieces` strays above and below the straight line from their start
    to their end: (the two added, the most it dips under that line (<= 0), length, rise)."""
    length = sum(p.length for p in pieces)
    rise = sum(p.dy for p in pieces)
    s = y = 0.0
    low = high = 0.0
    for p in pieces[:-1]:
        s += p.length
        y += p.dy
        off = y - rise * s / length
        low, high = min(low, off), max(high, off)
    return high - low, low, length, rise


def cover(surfaces, road_width, pad=None):
    """The fail volumes for what the turtle laid. `pad`: (centre, heading, width, length) of a
    start pad the road leads away from."""
    width = road_width + 2 * SIDE_REACH
    volumes = []
    run = []

    def flush():
        if run:
            volumes.extend(_merge_road(run, width))
            run.clear()

    previous = None
    for s in surfaces:
        if s.length <= 0:
            continue
        if s.gap:
            flush()
            floor = min(s.start[1], s.start[1] + s.dy) - DEPTH
            volumes.append(Volume([s.start[0], floor, s.start[2]], s.heading, s.length, 0.0,
                                  width, "gap"))
        else:
            if run and abs(run[-1].heading - s.heading) > 1e-6:
                flush()
            if previous and not previous.gap and abs(previous.heading - s.heading) > 1e-6:
                # The road turns here: the volumes on either side leave a wedge open on the
                # outside of the bend, which a volume across the joint closes.
                turn = math.radians(abs(s.heading - previous.heading))
                reach = width * math.tan(turn / 2) + 2.0
                mid = (s.heading + previous.heading) / 2
                corner = _along(s.start, mid, -reach / 2)
                corner[1] = s.start[1] - DEPTH
                volumes.append(Volume(corner, mid, reach, 0.0, width, "joint"))
            run.append(s)
        previous = s
    flush()
    if pad is not None:
        centre, heading, pad_width, pad_length = pad
        back = _along(centre, heading, -pad_length / 2 - END_REACH)
        back[1] = centre[1] - DEPTH
        volumes.append(Volume(back, heading, pad_length + END_REACH, 0.0,
                              pad_width + 2 * SIDE_REACH, "pad"))
    return volumes


def extend_end(volumes, reach=END_REACH):
    """Lengthens the last road volume past the road's end, where a car might still leave."""
    last = next(v for v in reversed(volumes) if v.label == "road")
    last.dy *= (last.length + reach) / last.length
    last.length += reach


def _surface_under(surfaces, x, z):
    """The highest road or gap floor over the column (x, z), or None."""
    best = None
    for s in surfaces:
        probe = Volume(s.start, s.heading, s.length, 0.0 if s.gap else s.dy, 0.5, "")
        y = probe.top_at(x, z)
        if y is None:
            continue
        if s.gap:
            y = min(s.start[1], s.start[1] + s.dy)
        best = y if best is None else max(best, y)
    return best


def _road_across(surfaces, road_width, x, z):
    """The middle of the road (or gap) the column (x, z) lies on and its right-hand direction,
    or None off the road."""
    for s in surfaces:
        probe = Volume(s.start, s.heading, s.length, s.dy, road_width + 0.5, "")
        if s.length > 0 and probe.top_at(x, z) is not None:
            fx, fz = forward(s.heading)
            dx, dz = x - s.start[0], z - s.start[2]
            lateral = dx * fz - dz * fx
            return x - fz * lateral, z + fx * lateral, fz, -fx
    return None


def check(name, line, surfaces, volumes, road_width):
    """Raises ValueError unless a car leaving the road anywhere along `line` ([x, y, z, km/h,
    airborne] points half a metre over the road) meets a volume in time, and no volume reaches
    into the space the car takes on the line."""
    lift = 0.5
    allowed = FALL_TIME - STEP_ALLOWANCE
    for p in line:
        across = _road_across(surfaces, road_width, p[0], p[2])
        if across is None:
            raise ValueError(f"{name}: the racing line leaves the road at "
                             f"({p[0]:.0f}, {p[1]:.0f}, {p[2]:.0f})")
        cx, cz, rx, rz = across
        road = p[1] - lift
        if p[4]:
            under = _surface_under(surfaces, p[0], p[2])
            road = road if under is None else min(road, under)
        offsets = [road_width / 2 + 1.0, road_width / 2 + SIDE_REACH - 1.0]
        columns = [(cx + rx * side * off, cz + rz * side * off) for off in offsets
                   for side in (-1, 1)]
        if p[4]:
            columns.append((p[0], p[2]))
        for x, z in columns:
            tops = [t for t in (v.top_at(x, z) for v in volumes) if t is not None and t < road]
            where = f"({p[0]:.0f}, {p[1]:.0f}, {p[2]:.0f}) at ({x:.0f}, {z:.0f})"
            if not tops:
                raise ValueError(f"{name}: no fail volume under a fall from {where}")
            drop = road + BODY_CLEARANCE - max(tops)
            seconds = math.sqrt(2 * drop / G)
            if seconds > allowed:
                raise ValueError(f"{name}: a fall from {where} takes {seconds:.2f} s to notice")
        # The car's body on the line stays clear of every volume.
        body = p[1] - lift + BODY_CLEARANCE
        for lateral in (-1.0, 0.0, 1.0):
            x, z = p[0] + rx * lateral, p[2] + rz * lateral
            for v in volumes:
                top = v.top_at(x, z)
                if top is not None and top > body - 0.1 and top - THICKNESS < body + BODY_HEIGHT:
                    raise ValueError(f"{name}: the fail volume under ({v.start[0]:.0f}, "
                                     f"{v.start[2]:.0f}) reaches into the racing line at "
                                     f"({p[0]:.0f}, {p[1]:.0f}, {p[2]:.0f})")
