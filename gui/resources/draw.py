#!/usr/bin/env python3
"""Draws the program's pictures (toolbar bitmaps, cursors, icon) as XPM files.

Run from this folder after a change: python3 draw.py. The XPM files are committed; the build
only compiles them in.
"""
import math
import os

# The 16 colours of the classic palette; '.' is transparent.
PALETTE = {
    'k': '#000000', 'm': '#800000', 'g': '#008000', 'o': '#808000',
    'n': '#000080', 'p': '#800080', 't': '#008080', 's': '#C0C0C0',
    'd': '#808080', 'r': '#FF0000', 'G': '#00FF00', 'y': '#FFFF00',
    'b': '#0000FF', 'M': '#FF00FF', 'c': '#00FFFF', 'w': '#FFFFFF',
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def mask(self, m, fill, outline='k', width=1):
        """Fills a mask (set of points) and outlines the pixels within width of its edge."""
        near = [(dx, dy) for d in range(1, width + 1) for dx, dy in ((d, 0), (-d, 0), (0, d), (0, -d))]
        for (x, y) in m:
            edge = any((x + dx, y + dy) not in m for dx, dy in near)
            self.set(x, y, outline if (edge and outline) else fill)

    def line(self, x0, y0, x1, y1, c):  # both ends drawn
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def xpm(self, name, hot=None):
        used = sorted({c for row in self.px for c in row})
        values = f'{self.w} {self.h} {len(used)} 1' + (f' {hot[0]} {hot[1]}' if hot else '')
        lines = ['/* XPM */', f'static const char* {name}[] = {{', f'"{values}",']
        for c in used:
            lines.append(f'"{c} c {"None" if c == "." else PALETTE[c]}",')
        for i, row in enumerate(self.px):
            lines.append('"' + ''.join(row) + '"' + (',' if i < self.h - 1 else ''))
        lines.append('};')
        return '\n'.join(lines) + '\n'

    def rgba(self):
        """Rows of (r, g, b, a) tuples, '.' fully transparent."""
        def colour(c):
            if c == '.':
                return (0, 0, 0, 0)
            v = PALETTE[c]
            return (int(v[1:3], 16), int(v[3:5], 16), int(v[5:7], 16), 255)
        return [[colour(c) for c in row] for row in self.px]


def ellipse(x0, y0, x1, y1):
    """Pixels whose centres lie in the ellipse inscribed in the inclusive box."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    a, b = (x1 - x0 + 1) / 2, (y1 - y0 + 1) / 2
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
            if ((x - cx) / a) ** 2 + ((y - cy) / b) ** 2 <= 1.0}


def box(x0, y0, x1, y1):
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}


def polygon(points):
    """Pixels whose centres lie inside the polygon (even-odd rule)."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = set()
    for y in range(int(min(ys)), int(max(ys)) + 1):
        for x in range(int(min(xs)), int(max(xs)) + 1):
            px, py = x + 0.5, y + 0.5
            inside = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    inside = not inside
                j = i
            if inside:
                out.add((x, y))
    return out


def piece(cv, x0, y0, w, face_h, band, top, side, king=False, outline=1):
    """A disc seen slightly from above: a face and a band under it; a king is two stacked."""
    layers = 2 if king else 1
    for level in range(layers):  # the lower disc first
        y = y0 + (layers - 1 - level) * band
        lower = ellipse(x0, y + band, x0 + w - 1, y + band + face_h - 1)
        middle = box(x0, y + face_h // 2, x0 + w - 1, y + band + face_h // 2)
        cv.mask(lower | middle, side, width=outline)
        cv.mask(ellipse(x0, y, x0 + w - 1, y + face_h - 1), top, width=outline)


# Toolbar bitmaps, 20 x 20.

def new_game():
    cv = Canvas(20, 20)
    for j in range(4):
        for i in range(4):
            cv.rect(2 + 3 * i, 6 + 3 * j, 4 + 3 * i, 8 + 3 * j, 't' if (i + j) % 2 else 'w')
    for x in range(1, 16):
        cv.set(x, 5, 'k')
        cv.set(x, 18, 'k')
    for y in range(5, 19):
        cv.set(1, y, 'k')
        cv.set(14, y, 'k')
    # The spark.
    for d in range(-3, 4):
        cv.set(16 + d, 4, 'y')
        cv.set(16, 4 + d, 'y')
    for d in (-1, 1):
        cv.set(16 + d, 4 + d, 'y')
        cv.set(16 + d, 4 - d, 'y')
    cv.set(16, 4, 'w')
    return cv


def open_folder():
    cv = Canvas(20, 20)
    back = polygon([(1, 5), (7, 5), (9, 7), (16, 7), (16, 16), (1, 16)])
    cv.mask(back, 'o')
    flap = polygon([(4, 10), (19, 10), (15.5, 17), (1, 17)])
    cv.mask(flap, 'y')
    # A sheet peeping out.
    cv.rect(5, 3, 12, 3, 'k')
    cv.rect(12, 3, 12, 8, 'k')
    cv.rect(5, 4, 11, 8, 'w')
    cv.rect(5, 4, 5, 8, 'k')
    return cv


def diskette():
    cv = Canvas(20, 20)
    cv.mask(polygon([(2, 2), (16, 2), (18, 4), (18, 18), (2, 18)]), 'n')
    cv.rect(6, 3, 14, 7, 's')
    cv.rect(11, 4, 12, 6, 'n')
    cv.rect(5, 11, 15, 17, 'w')
    for y in (13, 15):
        cv.rect(7, y, 13, y, 'd')
    return cv


def arrow(right):
    cv = Canvas(20, 20)
    pts = [(2, 10), (9, 3), (9, 7), (17, 7), (17, 13), (9, 13), (9, 17)]
    if right:
        pts = [(20 - x, y) for x, y in pts]
    cv.mask(polygon(pts), 'g')
    return cv


def force_move():
    cv = Canvas(20, 20)
    cv.mask(ellipse(2, 2, 17, 17), 'r')
    for d in range(-4, 5):
        for t in (0, 1):
            cv.set(9 + d + t, 9 + d, 'w')
            cv.set(9 + d + t, 10 - d, 'w')
    return cv


def computer_go():
    cv = Canvas(20, 20)
    cv.mask(polygon([(5, 2), (17, 10), (5, 18)]), 'k', outline=None)
    return cv


def invert_board():
    cv = Canvas(20, 20)
    ring = ellipse(2, 2, 17, 17) - ellipse(6, 6, 13, 13)
    gap = polygon([(10, 10), (20, 0), (20, 10)])
    cv.mask(ring - gap, 'b')
    cv.mask(polygon([(11, 2), (19, 2), (19, 10)]), 'b')
    return cv


def pencil():
    cv = Canvas(20, 20)
    body = polygon([(14, 1), (19, 6), (7, 18), (2, 13)])
    cv.mask(body, 'y')
    cv.mask(polygon([(14, 1), (19, 6), (17, 8), (12, 3)]), 'M')
    cv.mask(polygon([(2, 13), (7, 18), (1, 19)]), 'w')
    cv.set(1, 18, 'k')
    cv.set(2, 18, 'k')
    cv.set(1, 17, 'k')
    return cv


def eraser():
    cv = Canvas(20, 20)
    cv.mask(polygon([(9, 3), (19, 3), (11, 15), (1, 15)]), 'M')
    cv.mask(polygon([(5, 9), (15, 9), (11, 15), (1, 15)]), 'w')
    cv.rect(1, 17, 18, 17, 'd')
    return cv


def board_piece(black):
    cv = Canvas(20, 20)
    piece(cv, 2, 4, 16, 9, 4, 'r' if black else 'w', 'm' if black else 'd')
    return cv


BITMAPS = {
    102: new_game, 153: new_game, 103: open_folder, 104: diskette,
    115: lambda: arrow(False), 116: lambda: arrow(True), 123: force_move, 122: computer_go,
    151: invert_board, 152: pencil, 154: eraser,
    155: lambda: board_piece(True), 156: lambda: board_piece(False),
}


# Cursors, 32 x 32, with their hot spots.

def man_cursor(top, side, king):
    cv = Canvas(32, 32)
    if king:
        piece(cv, 4, 7, 24, 13, 5, top, side, king=True)
    else:
        piece(cv, 4, 9, 24, 13, 6, top, side)
    return cv


def hand():
    cv = Canvas(32, 32)
    finger = box(0, 0, 3, 1) | box(0, 2, 4, 13)
    knuckles = box(4, 9, 8, 15) | box(8, 10, 12, 16) | box(12, 11, 16, 17)
    palm = polygon([(0, 12), (16, 12), (17, 24), (13, 30), (3, 30), (0, 24)])
    cv.mask(finger | knuckles | palm, 'w')
    for x in (4, 8, 12):
        cv.line(x, 12, x, 15, 'k')
    return cv


CURSORS = {
    800: (lambda: man_cursor('s', 'd', False), (15, 15)),
    801: (lambda: man_cursor('r', 'm', False), (15, 15)),
    802: (lambda: man_cursor('s', 'd', True), (15, 15)),
    803: (lambda: man_cursor('r', 'm', True), (15, 15)),
    804: (hand, (0, 0)),
}


def icon(size):
    """The program's icon at any size that is a multiple of 16: one design, scaled by eighths."""
    cv = Canvas(size, size)
    half = size // 2
    cv.rect(0, 0, half - 1, half - 1, 'r')
    cv.rect(half, half, size - 1, size - 1, 'r')
    cv.rect(half, 0, size - 1, half - 1, 'b')
    cv.rect(0, half, half - 1, size - 1, 'b')
    e = size // 16  # a sixteenth; from 64 pixels on the outline grows with the icon
    piece(cv, 2 * e, 4 * e, 12 * e, 6 * e, 3 * e, 'w', 's', outline=max(1, size // 32))
    return cv


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for kind in ('bitmap', 'cursor', 'icon'):
        os.makedirs(os.path.join(here, kind), exist_ok=True)
    for rid, draw in BITMAPS.items():
        with open(os.path.join(here, 'bitmap', f'{rid}.xpm'), 'w') as f:
            f.write(draw().xpm(f'bitmap_{rid}'))
    for rid, (draw, hot) in CURSORS.items():
        with open(os.path.join(here, 'cursor', f'{rid}.xpm'), 'w') as f:
            f.write(draw().xpm(f'cursor_{rid}', hot))
    for size in (32, 16):
        with open(os.path.join(here, 'icon', f'IDI_QUORL-{size}.xpm'), 'w') as f:
            f.write(icon(size).xpm(f'IDI_QUORL_{size}'))


if __name__ == '__main__':
    main()
