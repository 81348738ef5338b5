#!/usr/bin/env python3
"""Draws the icons installed into the hicolor theme, as PNG files in icons/.

quorl's icon comes from the same drawing as its window icon (gui/resources/draw.py); Tixo's
repeats its window: nine white cells on dark grid lines, with its crosses and rings. Run from
any folder after a change: python3 packaging/icons.py. The PNG files are committed.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'gui', 'resources'))
import draw  # noqa: E402

SIZES = (16, 32, 48, 128)


def png(rows):
    """A PNG file of 8-bit RGBA pixels; rows of (r, g, b, a)."""
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


# Tixo's colours: the grid in the button-text colour, cells in the window colour, and the
# marks as the game draws them.
GRID = (0, 0, 0)
CELL = (255, 255, 255)
CROSS = (0x1b, 0x3f, 0x8b)
RING = (0xa3, 0x1f, 0x1f)
# A game the first player has won along the diagonal.
MARKS = {0: 'x', 2: 'o', 4: 'x', 6: 'o', 8: 'x'}
# Cell and grid line widths in pixels, so that 3 cells and 4 lines fill the icon exactly.
LAYOUT = {16: (4, 1), 32: (8, 2), 48: (12, 3), 128: (36, 5)}


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def tixo_colour(x, y, size):
    """The colour at a point of the icon (pixel units)."""
    cell, gap = LAYOUT[size]
    step = cell + gap
    col, row = int((x - gap) // step), int((y - gap) // step)
    cx, cy = x - gap - col * step, y - gap - row * step
    if not (0 <= col < 3 and 0 <= row < 3) or cx >= cell or cy >= cell:
        return GRID
    mark = MARKS.get(row * 3 + col)
    pen = max(1.3, cell / 6.5) / 2
    if mark == 'x':
        low, high = cell * 0.2, cell * 0.8
        if min(segment_distance(cx, cy, low, low, high, high),
               segment_distance(cx, cy, high, low, low, high)) <= pen:
            return CROSS
    elif mark == 'o':
        radius = cell * 0.3
        if abs(math.hypot(cx - cell / 2, cy - cell / 2) - radius) <= pen:
            return RING
    return CELL


def tixo(size, samples=6):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0]
            for j in range(samples):
                for i in range(samples):
                    c = tixo_colour(x + (i + 0.5) / samples, y + (j + 0.5) / samples, size)
                    acc = [a + v for a, v in zip(acc, c)]
            row.append(tuple(round(a / samples ** 2) for a in acc) + (255,))
        rows.append(row)
    return rows


def main():
    out = os.path.join(HERE, 'icons')
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(out, f'quorl-{size}.png'), 'wb') as f:
            f.write(png(draw.icon(size).rgba()))
        with open(os.path.join(out, f'tixo-{size}.png'), 'wb') as f:
            f.write(png(tixo(size)))


if __name__ == '__main__':
    main()
