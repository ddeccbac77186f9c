#!/usr/bin/env python3
"""Draws the chevron buttons of the collapsible title panel.

Writes four 18 x 18, 24-bit BMP files into images/chevrons/, with the standard
library only; commit what it writes. The output is deterministic.

    iconup.bmp        chevrons up,   dark blue  (4, 62, 164)
    iconmoveup.bmp    chevrons up,   light blue (42, 142, 255)   pointer over the title
    icondown.bmp      chevrons down, dark blue
    iconmovedown.bmp  chevrons down, light blue                  pointer over the title

Each is a round light button (white at the top shading to pale blue, with a
grey-blue rim) carrying two stacked chevrons, on a magenta background
(252, 2, 252). The panel treats the colour of the bottom-left pixel as
transparent, so no pixel outside the button may be anything but magenta, and no
pixel of the button may be magenta: the rim is drawn without blending into the
background.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images", "chevrons")

SIZE = 18
MAGENTA = (252, 2, 252)
DARK_BLUE = (4, 62, 164)
LIGHT_BLUE = (42, 142, 255)
FILL_TOP = (255, 255, 255)
FILL_BOTTOM = (196, 216, 246)
RIM = (122, 146, 186)

CENTRE = SIZE / 2.0          # 9.0: the button is centred on the picture
OUTER_RADIUS = 8.6           # pixels whose centre lies within belong to the button
RIM_WIDTH = 1.2
STROKE = 0.95                # half the thickness of a chevron's arms
SUPERSAMPLE = 4


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def chevron_segments(pointing_up):
    """Two stacked chevrons, as line segments in picture coordinates."""
    segments = []
    for apex in (4.6, 8.9):
        tip, feet = apex, apex + 3.6
        if not pointing_up:
            tip, feet = SIZE - apex, SIZE - apex - 3.6
        segments.append((CENTRE - 3.9, feet, CENTRE, tip))
        segments.append((CENTRE, tip, CENTRE + 3.9, feet))
    return segments


def chevron_coverage(x, y, segments):
    hits = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            px = x + (sx + 0.5) / SUPERSAMPLE
            py = y + (sy + 0.5) / SUPERSAMPLE
            if any(segment_distance(px, py, *s) <= STROKE for s in segments):
                hits += 1
    return hits / (SUPERSAMPLE * SUPERSAMPLE)


def draw(pointing_up, ink):
    segments = chevron_segments(pointing_up)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r = math.hypot(x + 0.5 - CENTRE, y + 0.5 - CENTRE)
            if r > OUTER_RADIUS:
                row.append(MAGENTA)
                continue
            if r > OUTER_RADIUS - RIM_WIDTH:
                row.append(RIM)
                continue
            base = lerp(FILL_TOP, FILL_BOTTOM, max(0.0, min(1.0, (y - 2) / (SIZE - 5))))
            row.append(lerp(base, ink, chevron_coverage(x, y, segments)))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    """A bottom-up 24-bit BMP with rows padded to four bytes."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(file_header + info_header + pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "iconup.bmp": (True, DARK_BLUE),
        "iconmoveup.bmp": (True, LIGHT_BLUE),
        "icondown.bmp": (False, DARK_BLUE),
        "iconmovedown.bmp": (False, LIGHT_BLUE),
    }
    for name, (pointing_up, ink) in pictures.items():
        write_bmp(os.path.join(OUT, name), draw(pointing_up, ink))


if __name__ == "__main__":
    main()
