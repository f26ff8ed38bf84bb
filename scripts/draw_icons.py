#!/usr/bin/env python3
"""Draws the brand mark (an open ring around three vertical bars) into the two PNGs in resources/.

Run it again after changing the shape: python3 scripts/draw_icons.py
Uses only the standard library, so it runs anywhere Python 3 does.
"""
import math
import os
import struct
import zlib

SUPERSAMPLE = 6


def inside_mark(x, y, cx, cy, radius):
    """True when the point lies on the mark centred at (cx, cy) with outer ring radius `radius`."""
    dx, dy = x - cx, y - cy
    dist = math.hypot(dx, dy)
    thickness = radius * 0.16
    # Ring, open at the top: a gap of 70 degrees centred straight up, with round ends.
    angle = math.degrees(math.atan2(dx, -dy))  # 0 is up, clockwise positive
    gap = 35.0
    mid = radius - thickness / 2
    if radius - thickness <= dist <= radius and abs(angle) >= gap:
        return True
    for side in (-1, 1):
        ex = cx + side * mid * math.sin(math.radians(gap))
        ey = cy - mid * math.cos(math.radians(gap))
        if math.hypot(x - ex, y - ey) <= thickness / 2:
            return True
    # Three vertical bars with rounded ends, like a level meter: short, tall, medium.
    bar_w = radius * 0.17
    pitch = radius * 0.31
    for i, height in enumerate((0.62, 1.0, 0.78)):
        bx = cx + (i - 1) * pitch
        half = radius * 0.5 * height
        top, bottom = cy - half + bar_w / 2, cy + half - bar_w / 2
        if abs(x - bx) <= bar_w / 2 and top <= y <= bottom:
            return True
        for ey in (top, bottom):
            if math.hypot(x - bx, y - ey) <= bar_w / 2:
                return True
    return False


def coverage(width, height, cx, cy, radius):
    rows = []
    n = SUPERSAMPLE
    for py in range(height):
        row = []
        for px in range(width):
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    if inside_mark(px + (sx + 0.5) / n, py + (sy + 0.5) / n, cx, cy, radius):
                        hits += 1
            row.append(round(255 * hits / (n * n)))
        rows.append(row)
    return rows


def write_png(path, width, height, rows, rgba):
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for a in row:
            raw += bytes((255, 255, 255, a)) if rgba else bytes((a, a, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if rgba else 2
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    # Logo: white on transparent, 57 x 64, the mark filling the width.
    write_png(os.path.join(out, "mirelund_logo.png"), 57, 64, coverage(57, 64, 28.5, 32.0, 27.5), rgba=True)
    # Icon: white on black, 256 x 256, with a margin around the mark.
    write_png(os.path.join(out, "icon256.png"), 256, 256, coverage(256, 256, 128.0, 128.0, 100.0), rgba=False)


if __name__ == "__main__":
    main()
