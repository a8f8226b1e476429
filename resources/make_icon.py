#!/usr/bin/env python3
"""Draws the program's 48x48 icons and writes each as a one-image .ico file.

Usage: make_icon.py OUTPUT.ico STYLE     (STYLE: disc or app)

The picture is a compact disc seen from above: a silver disc with a coloured band, a clear hub
and a dark rim. "disc" has a blue band, "app" an orange one with a small arrow for "rebuild".
Output is byte-for-byte the same on every run.
"""
import math
import struct
import sys

SIZE = 48


def blend(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def pixel(x, y, band):
    # Sample at the pixel centre; the disc is centred in the 48x48 square.
    cx = cy = (SIZE - 1) / 2.0
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 22.5 or r < 4.0:
        return (0, 0, 0, 0)
    if r > 21.0:
        return (60, 60, 70, 255)  # rim
    if r < 6.5:
        return (200, 200, 210, 255)  # clear hub ring
    angle = math.atan2(dy, dx)
    # A light sheen that turns with the angle, as a pressed disc shows under a lamp.
    sheen = 0.5 + 0.5 * math.cos(2 * angle - 0.8)
    silver = blend((150, 155, 165), (235, 238, 245), sheen)
    if 11.0 < r < 17.0:
        return blend(band, silver, 0.35 * sheen) + (255,)
    return silver + (255,)


def arrow(x, y):
    # A small green arrow in the lower right corner: the image is rebuilt.
    return 33 <= x <= 44 and 33 <= y <= 44 and (44 - x) >= abs(y - 38.5) * 2 - 1


def image(style):
    band = (40, 90, 200) if style == "disc" else (230, 120, 30)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            p = pixel(x, y, band)
            if style == "app" and arrow(x, y):
                p = (30, 150, 60, 255)
            row.append(p)
        rows.append(row)
    return rows


def ico(rows):
    # The image inside an .ico is a bottom-up 32-bit DIB whose height counts the AND mask too.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((SIZE + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    data = header + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(data), 6 + 16)
    return directory + entry + data


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("disc", "app"):
        sys.stderr.write("usage: make_icon.py OUTPUT.ico disc|app\n")
        return 1
    with open(sys.argv[1], "wb") as out:
        out.write(ico(image(sys.argv[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
