#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/sounds/ (mono, 16-bit, 44.1 kHz).

coin.wav       a bright two-note chime, for a coin picked up
box_smash.wav  a short noisy crunch, for a crate smashed
win.wav        a short rising fanfare, for a parked finish

Everything is computed here from sines and seeded noise, so the clips are the project's own and
a rerun writes the same bytes. `--check` only compares the files on disk with what the script
would write (for CI). Standard library only.
"""

import argparse
import io
import math
import pathlib
import random
import struct
import sys
import wave

ROOT = pathlib.Path(__file__).resolve().parents[1]
SOUNDS = ROOT / "assets" / "sounds"
RATE = 44100
PEAK = 0.8  # every clip is normalised to this, a little under full scale

LICENSE = """# Sound clips

`coin.wav`, `box_smash.wav` and `win.wav` were synthesised for stuntdrive by
`scripts/generate_sounds.py` (sines and seeded noise; no recording or third-party sample went
into them). Run the script again to rebuild them byte for byte.

They are released under CC0 1.0 Universal, a public-domain dedication:
https://creativecommons.org/publicdomain/zero/1.0/
To the extent possible under law, the stuntdrive developers have waived all copyright and
related or neighbouring rights to these sound clips.
"""


def frames(seconds):
    return int(round(seconds * RATE))


def envelope(t, attack, decay):
    """A quick linear attack, then an exponential fall with time constant `decay`."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def bell(freq, t, decay):
    # Inharmonic upper partials give the metallic ring of a small chime.
    partials = ((1.0, 1.0), (2.76, 0.35), (5.4, 0.12))
    return sum(a * math.sin(2 * math.pi * freq * ratio * t) * math.exp(-t * ratio / decay)
               for ratio, a in partials)


def coin():
    notes = ((0.0, 987.77), (0.075, 1318.51))  # B5, then E6
    length = 0.5
    out = []
    for i in range(frames(length)):
        t = i / RATE
        s = 0.0
        for start, freq in notes:
            if t >= start:
                u = t - start
                s += bell(freq, u, 0.16) * min(1.0, u / 0.002)
        out.append(s)
    return out


def box_smash(rng):
    length = 0.38
    out = []
    low = 0.0
    crackle = 0.0
    for i in range(frames(length)):
        t = i / RATE
        white = rng.uniform(-1.0, 1.0)
        low += (white - low) * 0.18  # darker body of the crunch
        # Splinters: sparse random clicks that die away faster than the body.
        if rng.random() < 0.012 * math.exp(-t / 0.12):
            crackle = rng.uniform(-1.0, 1.0)
        crackle *= 0.93
        thump = math.sin(2 * math.pi * (95 - 60 * t) * t) * math.exp(-t / 0.05)
        body = (2.2 * low + 0.5 * white * math.exp(-t / 0.03)) * envelope(t, 0.003, 0.09)
        out.append(body + 0.6 * crackle + 0.8 * thump)
    return out


def win():
    # C5 E5 G5, then C6 held with a little vibrato.
    steps = ((0.0, 523.25, 0.14), (0.12, 659.25, 0.14), (0.24, 783.99, 0.14), (0.36, 1046.5, 0.5))
    length = 0.9
    out = []
    for i in range(frames(length)):
        t = i / RATE
        s = 0.0
        for start, freq, hold in steps:
            if t < start:
                continue
            u = t - start
            vibrato = 1.0 + (0.004 * math.sin(2 * math.pi * 5.5 * u) if hold > 0.3 else 0.0)
            phase = 2 * math.pi * freq * vibrato * u
            # A brassy tone: odd and even harmonics falling off.
            tone = (math.sin(phase) + 0.5 * math.sin(2 * phase) + 0.3 * math.sin(3 * phase)
                    + 0.15 * math.sin(4 * phase))
            level = min(1.0, u / 0.01)
            if u > hold:
                level *= math.exp(-(u - hold) / 0.06)
            s += tone * level
        out.append(s)
    return out


def finish(samples):
    """Normalised to PEAK, with 3 ms fades so the clip starts and ends at silence."""
    peak = max(abs(s) for s in samples) or 1.0
    fade = frames(0.003)
    n = len(samples)
    out = []
    for i, s in enumerate(samples):
        g = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(s / peak * PEAK * g)
    return out


def wave_bytes(samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
                    for s in samples)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    return buffer.getvalue()


def all_files():
    rng = random.Random(20240611)
    return {
        "coin.wav": wave_bytes(finish(coin())),
        "box_smash.wav": wave_bytes(finish(box_smash(rng))),
        "win.wav": wave_bytes(finish(win())),
        "LICENSE.md": LICENSE.encode(),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the files on disk with what would be written")
    args = parser.parse_args()
    stale = []
    for name, content in all_files().items():
        path = SOUNDS / name
        same = path.exists() and path.read_bytes() == content
        if args.check:
            if not same:
                stale.append(name)
        elif not same:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(content)
    if stale:
        print("out of date (run scripts/generate_sounds.py):\n  " + "\n  ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
