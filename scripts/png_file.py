"""Writes 8-bit RGB PNG files with the standard library only, the same bytes on every run."""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, rows):
    """`rows` gives each row, top first, as bytes of width * 3 channels."""
    # Each row is stored as its difference from the row above (PNG filter "Up"): pictures that
    # change slowly down a column shrink to a fraction.
    lines = []
    above = bytes(width * 3)  # the first row's "above" is all zeros
    for line in rows:
        if len(line) != width * 3:
            raise ValueError(f"a row of {len(line)} bytes in a picture {width} wide")
        lines.append(b"\x02" + bytes((a - b) & 0xFF for a, b in zip(line, above)))
        above = line
    if len(lines) != height:
        raise ValueError(f"{len(lines)} rows in a picture {height} high")
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB, no interlace
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(b"".join(lines), 9)) + _chunk(b"IEND", b""))
