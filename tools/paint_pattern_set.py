#!/usr/bin/env python3
"""Paints the saver's pattern set and writes it as the text sources in assets/.

    tools/paint_pattern_set.py [--out assets] [--bfnt build/bfnt]

The pictures are drawn here with a few pixel-art primitives (polygons, ellipses, 2x2 dithers,
clumps of foliage, outlines) and some small sprites drawn as text. The text sources it writes are
what the build reads; edit those by hand as you like, but running this script again overwrites
them. `bfnt check` and `bfnt trails` (see tools/README.md) show what the saver makes of them.

Much of the picture is painted twice: in the three colours that every pixel may carry (slate,
green and cream on the sky), and in a richer colour of the palette's other twelve. A pixel of a
landscape column takes its richer colour only where `bfnt check --safe-mask` says that colour's
planes leave no trail there (green: 1, green and intensity: 2); given --bfnt, the script builds
the set once in a temporary folder to ask. Without it, every landscape pixel keeps its plain
colour.
"""

import argparse
import math
import os
import random
import subprocess
import tempfile

# Colours. 1 to 3 carry the picture: they are all that "/S" shows (it leaves out the green and
# intensity planes, so colour c shows as c & 3), and they may go anywhere. Each richer colour is
# painted over a plain one of the same c & 3 where it can, so that "/S" shows the plain picture.
SKY, SLATE, GREEN, CREAM, BROWN, SKY_BLUE, GOLD, VERMILION = range(8)
STONE, BARK, PINE, WHITE, POND, HAZE, SPRING, BLOSSOM = range(8, 16)
PALETTE = [
    "000000",  # 0 sky (the saver rewrites it every frame)
    "3C4C8C",  # 1 slate blue: far mountains, shadows, outlines
    "5AA040",  # 2 green: hills, woods, fields, the ground behind the landscape
    "FFEEBB",  # 3 cream: snow, light, plaster, the sun and the moon, the digits
    "996633",  # 4 brown: wood and fur (wanderers)
    "88BBEE",  # 5 sky blue: wings, water, glazed roof tiles
    "FFCC33",  # 6 gold: ripe rice, rape flowers, a kite's tail
    "EE4422",  # 7 vermilion: red flowers, a crane's crown
    "8C8C8C",  # 8 stone grey
    "5C3D24",  # 9 bark: trunks and beams (shows as slate with "/S")
    "2E6A34",  # 10 pine: the shade of woods and meadows (green with "/S")
    "FFFFFF",  # 11 white: plaster, snow in the sun, blossom
    "3A6EA5",  # 12 pond: deep water
    "7A88C0",  # 13 haze: the light at the foot of far mountains (slate with "/S")
    "A6D65E",  # 14 spring green: sunlit grass and leaves (green with "/S")
    "FFB0C4",  # 15 blossom pink (zav64 keeps 15 as its transparent colour)
]
T = None  # transparent


class Rich(int):
    """A pixel painted twice: as an int it is its plain colour (0 to 3, or any colour that may
    go anywhere), and .rich is the colour it takes where the mask lets it."""
    def __new__(cls, rich, plain):
        self = int.__new__(cls, plain)
        self.rich = rich
        return self


def R(rich, plain):
    return Rich(rich, plain)


def plain_of(c):
    return None if c is None else int(c)


# Plain colours with the richer colour they take where it is safe.
LEAF = R(SPRING, GREEN)       # sunlit grass and leaves
SHADE = R(PINE, GREEN)        # the green of woods and meadows in shadow
MIST = R(HAZE, SLATE)         # far slopes in the haze
WOOD = R(BARK, SLATE)         # trunks, beams, dykes of earth
TILE = R(SKY_BLUE, SLATE)     # glazed roof tiles; water
SNOW = R(WHITE, CREAM)        # snow in the sun; plaster
RIPE = R(GOLD, GREEN)         # ripe rice, rape flowers
PINK = R(BLOSSOM, CREAM)      # cherry blossom and pinks
POPPY = R(VERMILION, CREAM)   # red flowers


# ---------------------------------------------------------------- canvas and primitives

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[T] * w for _ in range(h)]

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get(self, x, y):
        return self.px[y][x] if self.inside(x, y) else T

    def set(self, x, y, c):
        if self.inside(x, y) and c is not None:
            self.px[y][x] = c

    def paint(self, x, y, colour):
        """colour: a number, None, or a function (x, y) -> number or None."""
        c = colour(x, y) if callable(colour) else colour
        self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.paint(x, y, colour)

    def poly(self, points, colour):
        """Fills a polygon by pixel centres."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))) + 1)):
            cy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, int(math.ceil(a - 0.5))), min(self.w, int(math.floor(b - 0.5)) + 1)):
                    self.paint(x, y, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        for y in range(max(0, int(cy - ry - 1)), min(self.h, int(cy + ry + 2))):
            for x in range(max(0, int(cx - rx - 1)), min(self.w, int(cx + rx + 2))):
                dx = (x + 0.5 - cx) / rx
                dy = (y + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    self.paint(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.paint(int(round(x0 + (x1 - x0) * t)), int(round(y0 + (y1 - y0) * t)), colour)

    def outline(self, colour, sides="lrtb"):
        """Paints `colour` on transparent pixels next to opaque ones."""
        add = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] is not T:
                    continue
                near = (("l" in sides and self.get(x + 1, y) is not T) or
                        ("r" in sides and self.get(x - 1, y) is not T) or
                        ("t" in sides and self.get(x, y + 1) is not T) or
                        ("b" in sides and self.get(x, y - 1) is not T))
                if near:
                    add.append((x, y))
        for x, y in add:
            self.px[y][x] = colour

    def edge(self, colour, where=lambda x, y: True):
        """Recolours opaque pixels that touch transparency above or at the sides."""
        hits = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] is T:
                    continue
                if (self.get(x, y - 1) is T or self.get(x - 1, y) is T and x > 0 or
                        self.get(x + 1, y) is T and x < self.w - 1) and where(x, y):
                    hits.append((x, y))
        for x, y in hits:
            self.px[y][x] = colour

    def colour_at(self, x, y, level=0, transparent=0):
        """The colour written for (x, y): a Rich pixel's richer colour where `level` (0, 1 or 2
        from the safe mask) allows its planes, else its plain one."""
        c = self.px[y][x]
        if isinstance(c, Rich):
            need = 2 if c.rich & 8 else 1 if c.rich & 4 else 0
            if need <= level and c.rich != transparent:
                return c.rich
            return int(c)
        return c

    def rows(self, mask=None, transparent=0):
        """The pattern as text; mask: rows of digits 0 to 2, or None (plain colours only)."""
        out = []
        for y in range(self.h):
            line = ""
            for x in range(self.w):
                c = self.colour_at(x, y, int(mask[y][x]) if mask else 0, transparent)
                line += "." if c is T else "0123456789ABCDEF"[c]
            out.append(line)
        return out


# Dithers repeat every 2 pixels: the saver places columns an even number of pixels apart and
# two lines a step, so neighbouring columns of a layer meet without a seam.
def checker(a, b):
    return lambda x, y: a if (x + y) % 2 == 0 else b


def quarter(a, b):
    """Mostly a, one pixel in four b."""
    return lambda x, y: b if (x % 2 == 0 and y % 2 == 0) else a




def mix(a, b, level):
    """level 0..4: how many of each 2x2 block are b."""
    order = [(0, 0), (1, 1), (1, 0), (0, 1)]
    chosen = set(order[:level])
    return lambda x, y: b if (x % 2, y % 2) in chosen else a


# ---------------------------------------------------------------- drawing by hand
#
# Small pictures are easier to draw as text. Letters stand for colours and dithers; a dither
# letter looks at the pixel's place, so a dithered area keeps its pattern wherever it is.

def sprite(rows, key):
    c = Canvas(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        assert len(row) == c.w, (y, row)
        for x, ch in enumerate(row):
            v = key[ch]
            c.set(x, y, v(x, y) if callable(v) else v)
    return c


LAND_KEY = {
    ".": T, "S": lambda x, y: checker(MIST, SLATE)(x, y), "G": GREEN, "C": SNOW,
    "l": lambda x, y: checker(SLATE, CREAM)(x, y),   # slate and light: a lit face
    "s": lambda x, y: quarter(SLATE, CREAM)(x, y),   # slate in haze: a face in shadow
    "h": lambda x, y: checker(CREAM, SLATE)(x, y),   # snow going over into rock
    "m": lambda x, y: checker(SLATE, GREEN)(x, y),   # slate and green: forest at the foot
    "z": lambda x, y: mix(SLATE, CREAM, 1)(x, y),    # the haze at the foot of the range
    "n": lambda x, y: mix(SLATE, GREEN, 1)(x, y),    # mostly slate
    "g": lambda x, y: mix(GREEN, SLATE, 1)(x, y),    # mostly green
    "k": lambda x, y: checker(GREEN, CREAM)(x, y),   # lit grass
    "q": lambda x, y: quarter(GREEN, CREAM)(x, y),   # grass with a little light
}


# ---------------------------------------------------------------- landscape pieces
#
# A landscape column is a piece of terrain: a skyline, and below it a body that is opaque down
# to the bottom row, so that nothing of the sky shows through it. Neighbouring columns of a
# layer overlap by a few pixels; their bodies take their colours from the row and the dither
# only, so the overlaps do not show. The light comes from the upper left; each body darkens
# towards its foot, so that the lit crest of the layer in front stands out against it.

def fill_below(canvas, profile, colour_at):
    """Fills every column from profile[x] down; colour_at(x, y, depth) gives the colour."""
    for x in range(canvas.w):
        top = int(round(profile[x]))
        for y in range(max(0, top), canvas.h):
            canvas.set(x, y, colour_at(x, y, y - top))


def wave_profile(w, base, waves, rng, rough=0.3):
    """A rolling skyline: sums of sines [(amplitude, period, phase)] around `base`."""
    prof = []
    for x in range(w):
        y = base
        for amp, period, phase in waves:
            y += amp * math.sin(2 * math.pi * (x / period) + phase)
        prof.append(y + rng.uniform(-rough, rough))
    return prof


def lit(prof, x):
    """True where the surface faces the light: it rises, or stays level, to the right."""
    return prof[min(len(prof) - 1, x + 1)] <= prof[max(0, x - 1)] + 0.3


def body_ramp(bands, crest=quarter(GREEN, CREAM)):
    """Colours of a body by depth below the skyline: the lit crest, then `bands`, a list of
    (depth, colour) that darkens downwards, so that the lit crest of the layer in front stands
    out against it."""
    def colour(x, y, d, prof, h):
        if d == 0 and lit(prof, x):
            return crest(x, y)
        for depth, fill in bands:
            if d < depth:
                return fill(x, y)
        return bands[-1][1](x, y)
    return colour


def terrain(w, h, prof, ramp):
    c = Canvas(w, h)
    fill_below(c, prof, lambda x, y, d: ramp(x, y, d, prof, h))
    return c


def solid(colour):
    return lambda x, y: colour


SHADE_1 = mix(SHADE, SLATE, 1)
SHADE_2 = checker(SHADE, SLATE)
SHADE_3 = mix(SLATE, SHADE, 1)
# Each group of patterns has a tone of its own, so that the bands of the landscape read apart:
# hazy mountains, slate foothills, teal woods, then the green village and foreground. Each band
# has a lit crest and darkens towards its foot.
TEAL = checker(GREEN, SLATE)
HILL_RAMP = body_ramp([(2, TEAL), (99, mix(SLATE, MIST, 1))], crest=TEAL)
WOOD_RAMP = body_ramp([(5, checker(LEAF, GREEN)), (8, SHADE_1), (11, checker(SHADE, SLATE)),
                       (99, SHADE_3)])
FIELD_RAMP = body_ramp([(8, checker(LEAF, GREEN)), (12, SHADE_1), (16, SHADE_2), (99, SHADE_3)])
MEADOW_RAMP = body_ramp([(14, checker(LEAF, GREEN)), (20, SHADE_1), (26, SHADE_2),
                         (99, SHADE_3)])


# Things that stand on the terrain.

def foliage(c, lumps, body=GREEN, shade=SLATE, light=CREAM, lit=LEAF, dark=SHADE):
    """Leaves in clumps, [(x, y, rx, ry, tone)], drawn from the lowest up so that each clump's
    dark underside lies over the clump below it. Tone 0 is lit (a dotted bright rim on top),
    1 plain, 2 in shadow (dithered with slate)."""
    for lx, ly, rx, ry, tone in sorted(lumps, key=lambda l: -(l[1] + l[3])):
        def inside(x, y, lx=lx, ly=ly, rx=rx, ry=ry):
            u, v = (x + 0.5 - lx) / rx, (y + 0.5 - ly) / ry
            return u * u + v * v <= 1.0

        def colour(x, y, tone=tone, inside=inside, ly=ly, ry=ry):
            if not inside(x, y + 1):
                return shade
            if not inside(x, y - 1):
                if tone == 0:
                    return light if x % 2 == 0 else lit
                return body if tone == 1 else checker(body, shade)(x, y)
            if tone == 2 or (tone == 1 and y + 0.5 > ly + ry * 0.45):
                return checker(dark, shade)(x, y)
            if tone == 0 and not inside(x, y - 2) and x % 2 == 1:
                return light if (x + y) % 4 == 1 else lit
            return lit if tone == 0 and (x + y) % 2 == 0 else body
        c.ellipse(lx, ly, rx, ry, colour)


def crown(c, cx, cy, rx, ry, rng, lumps=5, light=CREAM):
    """A rounded crown of clumps, lit from the upper left."""
    clumps = [(cx, cy, rx * 0.75, ry * 0.7, 1)]
    for k in range(lumps):
        a = 2 * math.pi * k / lumps + rng.uniform(-0.3, 0.3)
        x = cx + math.cos(a) * rx * 0.45
        y = cy + math.sin(a) * ry * 0.4
        tone = 0 if math.sin(a) < 0.1 and math.cos(a) < 0.5 else (2 if math.sin(a) > 0.5 else 1)
        clumps.append((x, y, rx * rng.uniform(0.5, 0.62), ry * rng.uniform(0.5, 0.62), tone))
    foliage(c, clumps, light=light)


def trunk(c, x, top, foot, width=2, lean=0.0):
    for y in range(top, foot + 1):
        off = int(round(lean * (foot - y)))
        for k in range(width):
            c.set(x + off + k, y, CREAM if (k == 0 and width > 2 and y % 2 == 0) else WOOD)


def cedar(c, x, foot, height, lit_edge=GREEN, body=SLATE):
    """A Japanese cedar as a dark spire of tiers with a lit left edge, foot at (x, foot)."""
    top = foot - height + 1
    for y in range(top, foot + 1):
        i = y - top
        half = 0.4 + i * 0.3
        if i > 2 and i % 3 == 0:
            half -= 0.8
        x0, x1 = int(round(x - half)), int(round(x + half))
        for xx in range(x0, x1 + 1):
            c.paint(xx, y, lit_edge if (xx == x0 and i % 3 != 0) or (xx < x and i % 3 == 1) else body)
    c.set(x, foot, WOOD)


def house(c, x, foot, w, wall_h, roof_h, rng, door=True):
    """A farmhouse: plaster walls and dark beams under a heavy tiled roof."""
    wall_top = foot - wall_h + 1
    c.rect(x, wall_top, x + w - 1, foot, SNOW)
    for bx in range(x, x + w, 5):
        c.rect(bx, wall_top, bx, foot, WOOD)
    c.rect(x + w - 1, wall_top, x + w - 1, foot, WOOD)
    c.rect(x, wall_top, x + w - 1, wall_top, WOOD)
    if door:
        dx = x + 2 + rng.randint(0, max(0, w - 8))
        c.rect(dx, foot - 3, dx + 2, foot, WOOD)
    # A hip roof: tiles in rows, a pale ridge, the eaves reaching out over the walls.
    top = wall_top - roof_h
    inset = roof_h * 1.1
    c.poly([(x - 1.5, wall_top + 0.5), (x + w + 0.5, wall_top + 0.5),
            (x + w - inset, top), (x + inset - 1, top)],
           lambda xx, yy: quarter(TILE, CREAM)(xx, yy) if (yy - top) % 2 == 1 else SLATE)
    c.rect(int(round(x + inset - 1)), top, int(round(x + w - inset)), top, CREAM)




def rock(c, cx, foot, w, h, rng):
    """A boulder of slate with lit facets at its upper left and moss on its crown."""
    pts = []
    n = 8
    for k in range(n + 1):
        a = math.pi * k / n
        r = rng.uniform(0.88, 1.02)
        pts.append((cx - math.cos(a) * w / 2 * r, foot - math.sin(a) * h * r))

    def colour(x, y):
        u = (x + 0.5 - cx) / (w / 2)
        v = (foot - y) / h
        facet = u * 0.7 - v * 0.9
        if facet < -0.95:
            return CREAM if (x + y) % 2 == 0 else SLATE
        if facet < -0.55:
            return quarter(SLATE, CREAM)(x, y)
        return SLATE
    c.poly(pts, colour)
    # moss over the crown, and cracks
    for x in range(int(cx - w * 0.3), int(cx + w * 0.15)):
        for y in range(int(foot - h - 1), int(foot - h * 0.8)):
            if c.get(x, y) is not T and c.get(x, y - 2) is T:
                c.set(x, y, LEAF)
    x, y = cx + w * 0.12, foot - h * 0.75
    for k in range(int(h * 0.55)):
        c.set(int(round(x)), int(y), GREEN if k == 0 else SLATE)
        if k > 0:
            c.set(int(round(x)) - 1, int(y), quarter(SLATE, CREAM)(int(x) - 1, int(y)))
        x += rng.choice((-1, 0, 1)) * 0.7
        y += 1


def pampas(c, x, foot, height, rng):
    """A clump of pampas grass: long dark leaves, and pale plumes nodding to the right."""
    for k in range(11):
        a = -1.1 + k * 0.22 + rng.uniform(-0.08, 0.08)
        length = height * rng.uniform(0.5, 0.75)
        for t in range(int(length)):
            u = t / length
            c.set(int(round(x + math.sin(a) * t * 0.9 + u * u * 3)), int(round(foot - t * math.cos(a * 0.6))),
                  SLATE if k % 2 else LEAF)
    for k, (dx, h) in enumerate(((-4, 0.9), (0, 1.0), (4, 0.95), (8, 0.8))):
        top = foot - int(height * h)
        for y in range(top + 6, foot - 6):
            c.set(x + dx + (foot - y) // 12, y, SLATE)  # the stalk
        for t in range(10):  # the plume bends over to the right
            px = x + dx + (foot - top) // 12 + t * 0.7
            py = top + 6 - t * 0.9 + t * t * 0.12
            c.set(int(round(px)), int(round(py)), CREAM)
            c.set(int(round(px)), int(round(py)) + 1, CREAM if t % 2 else SLATE)


def flowers(c, rng, top, kinds, chance):
    """Scatters flowers of `kinds` over the green and the gold from row `top` down."""
    for y in range(top, c.h):
        for x in range(c.w):
            v = c.get(x, y)
            if v is not T and int(v) == GREEN and rng.random() < chance:
                c.set(x, y, rng.choice(kinds))


def grass(c, rng, top, bottom, count):
    """Tufts of grass in the meadow: three dark blades, a few of them catching the light."""
    for _ in range(count):
        x = rng.randrange(1, c.w - 1)
        y = rng.randint(top, bottom)
        if any(c.get(xx, yy) != GREEN for xx, yy in ((x, y), (x, y - 2), (x - 1, y - 1), (x + 1, y - 1))):
            continue
        lit = rng.random() < 0.25
        c.set(x, y, SLATE)
        c.set(x - 1, y - 1, SLATE)
        c.set(x + 1, y - 1, SLATE)
        c.set(x, y - 2, CREAM if lit else SLATE)


# ---------------------------------------------------------------- landscape columns
#
# A green or intensity bit stays on the page until something is drawn over it again, since the
# frame clear resets only the blue and red planes. In the landscape that is safe where some
# layer covers the spot again in every frame, whatever values its columns have: each layer
# covers a band of lines from where the lowest skyline of its values can be down to where the
# shortest of them ends, and those bands only join into one (lines 224 to 395) if every column
# is opaque from a certain row down. A column of value v is drawn in the layer furthest back
# at line 216 - 2v (216 - 2v + 8 and + 16 for the values 16 to 19), in layers in front lower
# down; SOLID_FROM gives the row from which each column must be opaque for the bands to meet.
# Above that row a column may show the sky in its own shape; below it the richer colours may
# go, as far as `bfnt check --safe-mask` allows. Plain colours are 1 to 3 throughout, so that
# "/S" shows the whole landscape, and the richer ones keep each pixel's c & 3 where they can.
SOLID_FROM = {13: 8, 14: 10, 15: 6, 16: 8, 17: 10, 18: 12, 19: 10, 20: 12, 21: 14, 22: 16,
              23: 14, 24: 16, 25: 18, 26: 20, 27: 22, 28: 24, 29: 24, 30: 26, 31: 28, 32: 30}


def widen(c, size):
    """The picture on a taller canvas: its last two rows go on downwards, so that dithers go
    on; the columns added at the right stay transparent (the layers that draw it place their
    columns at most 44 pixels apart)."""
    out = Canvas(size, size)
    for y in range(size):
        src = y if y < c.h else c.h - 2 + (y - c.h) % 2
        out.px[y] = c.px[src][:] + [T] * (size - c.w)
    return out


def settle(c, solid_from, backdrop):
    """Makes the canvas opaque from row solid_from down: lifts the picture as far as its top
    allows (the rows that come in at the bottom repeat the last two, so dithers go on), then
    fills what is left open with `backdrop`, a thicket behind the things that stand there."""
    open_rows = [y for y in range(c.h) if any(v is T for v in c.px[y])]
    if not open_rows or open_rows[-1] < solid_from:
        return c
    first = min(y for y in range(c.h) if any(v is not T for v in c.px[y]))
    lift = min(open_rows[-1] + 1 - solid_from, first)
    old = [row[:] for row in c.px]
    for y in range(c.h):
        src = y + lift
        if src >= c.h:
            src = c.h - 2 + (src - c.h) % 2
        c.px[y] = old[src][:]
    for y in range(solid_from, c.h):
        for x in range(c.w):
            if c.px[y][x] is T:
                c.px[y][x] = backdrop(x, y)
    return c


def far_mountains():
    """16 x 16, layers 0 and 1: a hazy blue range with snow; higher values stand higher."""
    p13 = [
        "................",
        "................",
        "................",
        ".....l..........",
        "....llS.....l...",
        "...lllSS...llS..",
        "..lllssSS.lllsS.",
        "llllsssSSllllssS",
        "lllssssSllllsssS",
        "llsssssllllssssS",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "SSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSS",
    ]
    p14 = [
        "................",
        "................",
        "........C.......",
        ".......CCh......",
        "......CCChs.....",
        ".....lChhss.....",
        "....llhssssS....",
        "..llllsssssSS...",
        ".llllssssssSSS..",
        "llllssssssssSSSS",
        "lllsssssssssssSS",
        "llssssssssssssss",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "SSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSS",
    ]
    p15 = [
        "................",
        "................",
        "...........C....",
        "....C.....CCh...",
        "...CCh...CCCss..",
        "..lChss.lChsss..",
        ".llhssssllhssss.",
        ".llsssslllssssss",
        "lllssssllsssssss",
        "llsssslllsssssss",
        "lsssssllssssssss",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "SSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSS",
    ]
    p16 = [
        ".......C........",
        "......CCh.......",
        "......CCCh......",
        ".....CCChss.....",
        ".....CChhss.....",
        "....lCChssss....",
        "....llhhsssss...",
        "...lllhsssssss..",
        "...llssssssssss.",
        "..lllsssssssssss",
        ".lllssssssssssss",
        "lllsssssssssssss",
        "ssssssssssssssss",
        "ssssssssssssssss",
        "SSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSS",
    ]
    return {13 + i: sprite(p, LAND_KEY) for i, p in enumerate((p13, p14, p15, p16))}


def foothill(seed, base, waves, cedars=()):
    """24 x 24, layers 1 to 3: green hills, some with cedars."""
    rng = random.Random(seed)
    prof = wave_profile(24, base, waves, rng)
    c = terrain(24, 24, prof, HILL_RAMP)
    for x, height in cedars:
        cedar(c, x, int(round(prof[x])) + 1, height, lit_edge=TEAL)
    return c


def forest(seed, base, waves, cedars=(), clumps=()):
    """32 x 32, layers 3 to 5: a hill with woods."""
    rng = random.Random(seed)
    prof = wave_profile(32, base, waves, rng)
    c = terrain(32, 32, prof, WOOD_RAMP)
    if clumps:
        foliage(c, clumps)
    for x, height in sorted(cedars, key=lambda t: -t[1]):
        cedar(c, x, int(round(prof[min(31, max(0, x))])) + 3, height)
    return c


def village(seed):
    rng = random.Random(seed)
    if seed == 25:  # rice fields
        prof = wave_profile(48, 30, [(1.0, 48, 0.4)], rng)
        c = terrain(48, 48, prof, FIELD_RAMP)
    elif seed == 26:  # a farmhouse under its tree
        prof = wave_profile(48, 30, [(1.0, 48, 1.2)], rng)
        c = terrain(48, 48, prof, FIELD_RAMP)
        crown(c, 37, 21, 9, 8, rng)
        house(c, 8, 30, 22, 6, 7, rng)
    elif seed == 27:  # fields and a hedge
        prof = wave_profile(48, 29, [(1.2, 48, 2.0)], rng)
        c = terrain(48, 48, prof, FIELD_RAMP)
        foliage(c, [(12, 29, 9, 3, 0), (24, 30, 7, 3, 1), (36, 29, 8, 3, 0)])
    else:  # a grove with a cherry in bloom
        prof = wave_profile(48, 28, [(1.5, 48, 3.0)], rng)
        c = terrain(48, 48, prof, FIELD_RAMP)
        crown(c, 15, 19, 11, 10, rng, light=PINK)
        crown(c, 33, 22, 10, 8, rng)
    # the dykes between the paddies, water in the rice fields and ripe rice beyond the hedge
    for y in (35, 39):
        for x in range(48):
            if c.get(x, y) == GREEN and (x + y) % 2 == 0:
                c.set(x, y, WOOD)
    for y in range(36, 48):
        for x in range(48):
            v = c.get(x, y)
            if v is T or int(v) != GREEN or y in (39, 43, 47):
                continue
            if seed == 25 and (x + y) % 2 == 0:
                c.set(x, y, R(SKY_BLUE, GREEN))
            elif seed == 27 and (x + 2 * y) % 3 != 0:
                c.set(x, y, RIPE)
    if seed != 25:
        flowers(c, rng, 40, [PINK, SNOW, POPPY], 0.03)
    return c


def foreground(seed):
    rng = random.Random(seed)
    if seed == 29:  # grass
        prof = wave_profile(64, 42, [(2.0, 64, 0.2), (0.8, 21, 1)], rng)
        c = terrain(64, 64, prof, MEADOW_RAMP)
    elif seed == 30:  # pampas grass in the meadow
        prof = wave_profile(64, 42, [(2.0, 64, 1.4)], rng)
        c = terrain(64, 64, prof, MEADOW_RAMP)
        pampas(c, 24, 45, 30, rng)
    elif seed == 31:  # a mossy rock and a bush
        prof = wave_profile(64, 41, [(2.0, 64, 2.6)], rng)
        c = terrain(64, 64, prof, MEADOW_RAMP)
        foliage(c, [(46, 40, 11, 6, 0), (54, 43, 8, 4, 1), (38, 44, 8, 3, 1)])
        rock(c, 22, 46, 26, 14, rng)
    else:  # a broadleaf tree
        prof = wave_profile(64, 40, [(2.0, 64, 3.8)], rng)
        c = terrain(64, 64, prof, MEADOW_RAMP)
        trunk(c, 29, 20, 44, width=4)
        trunk(c, 24, 16, 26, width=2, lean=-0.5)
        trunk(c, 36, 14, 24, width=2, lean=0.6)
        foliage(c, [(30, 12, 14, 8, 0), (16, 18, 10, 7, 0), (45, 17, 11, 7, 1),
                    (22, 25, 11, 6, 1), (40, 27, 12, 6, 2), (31, 22, 12, 7, 1),
                    (10, 27, 7, 5, 1), (52, 27, 8, 5, 2)])
    grass(c, rng, 47, 58, 14)
    # The front layers are the ones whose lower rows are both safe and in sight: an autumn
    # meadow of gold grass, red spider lilies and blue asters there.
    for y in range(26, 64):
        for x in range(64):
            v = c.get(x, y)
            if v is not T and not isinstance(v, Rich) and int(v) == GREEN and (x + 2 * y) % 5:
                c.set(x, y, RIPE)
    flowers(c, rng, 30, [POPPY, POPPY, R(SKY_BLUE, CREAM)], 0.06)
    return c


def landscape():
    pats = far_mountains()
    pats[17] = foothill(17, 14, [(1.2, 24, 0.3)])
    pats[18] = foothill(18, 13, [(1.8, 24, 1.5), (0.6, 8, 0)], cedars=[(7, 6), (11, 7)])
    pats[19] = foothill(19, 12, [(2.0, 24, 2.5)])
    pats[20] = foothill(20, 11, [(2.4, 24, 4.0), (0.6, 6, 1)], cedars=[(4, 6), (8, 8), (12, 5), (17, 7)])
    pats[21] = forest(21, 18, [(1.5, 32, 0.5)])
    pats[22] = forest(22, 17, [(2, 32, 2.0)], [(3, 9), (7, 13), (11, 11), (16, 14), (20, 10), (26, 12)])
    pats[23] = forest(23, 16, [(2, 32, 3.5)], clumps=[(9, 15, 7, 4, 0), (17, 17, 6, 3, 1)])
    pats[24] = forest(24, 15, [(2.5, 32, 1.0)], [(4, 15), (9, 18), (14, 16), (19, 19), (24, 15), (29, 13)])
    for p in range(25, 29):
        pats[p] = settle(village(p), SOLID_FROM[p], SHADE_3)
    # Fields and grove stand in layers 0 to 7 like the foreground: 64 lines tall, they reach the
    # band that layer 7 covers down to line 337, which layer 8 alone would leave open at the
    # right edge of the screen in one frame of thirteen.
    for p in (27, 28):
        pats[p] = widen(pats[p], 64)
    for p in range(29, 33):
        pats[p] = foreground(p)
    haze = LAND_KEY["s"]
    for p, c in pats.items():
        if p not in (27, 28):
            settle(c, SOLID_FROM[p], haze if p < 17 else TEAL if p < 21 else SHADE_3)
    return pats


# ---------------------------------------------------------------- the clock's digits
#
# Gold on a slate shadow, no intensity: the digits stand over the left strip, whose fill clears
# blue, red and green but not intensity. With "/S" the gold shows as green.

DIGITS = [
    ["..######..", ".########.", "###....###", "##......##", "##......##", "##......##",
     "##......##", "##......##", "##......##", "##......##", "##......##", "###....###",
     ".########.", "..######.."],
    ["....##....", "...###....", "..####....", ".##.##....", "....##....", "....##....",
     "....##....", "....##....", "....##....", "....##....", "....##....", "....##....",
     ".########.", ".########."],
    ["..######..", ".########.", "###....###", "##......##", "........##", ".......###",
     "......###.", "....####..", "..####....", ".###......", "###.......", "##........",
     "##########", "##########"],
    ["..######..", ".########.", "###....###", "........##", "........##", ".......###",
     "...#####..", "...######.", ".......###", "........##", "........##", "###....###",
     ".########.", "..######.."],
    ["......###.", ".....####.", "....##.##.", "...##..##.", "..##...##.", ".##....##.",
     "##.....##.", "##########", "##########", ".......##.", ".......##.", ".......##.",
     ".......##.", ".......##."],
    ["##########", "##########", "##........", "##........", "##........", "########..",
     "#########.", ".......###", "........##", "........##", "........##", "###....###",
     ".########.", "..######.."],
    ["...#####..", "..######..", ".###......", "###.......", "##........", "##.#####..",
     "#########.", "###....###", "##......##", "##......##", "##......##", "###....###",
     ".########.", "..######.."],
    ["##########", "##########", "........##", ".......###", "......###.", ".....###..",
     "....###...", "....##....", "...###....", "...##.....", "...##.....", "...##.....",
     "...##.....", "...##....."],
    ["..######..", ".########.", "###....###", "##......##", "##......##", "###....###",
     ".########.", ".########.", "###....###", "##......##", "##......##", "###....###",
     ".########.", "..######.."],
    ["..######..", ".########.", "###....###", "##......##", "##......##", "##......##",
     "###....###", ".#########", "..#####.##", "........##", ".......###", "......###.",
     "..######..", "..#####..."],
]


def digit(n):
    c = Canvas(16, 16)
    glyph = DIGITS[n]
    for y, row in enumerate(glyph):
        for x, ch in enumerate(row):
            if ch == "#":
                c.set(x + 4, y + 2, SLATE)  # the shadow, one pixel down and right
    for y, row in enumerate(glyph):
        for x, ch in enumerate(row):
            if ch == "#":
                c.set(x + 3, y + 1, GOLD)
    return c


def colour_chart():
    """Pattern 10 is never drawn; it holds the colours of the set, two pixels each."""
    c = Canvas(16, 16)
    for i in range(1, 16):
        c.rect(i, 4, i, 11, i)
    return c


# ---------------------------------------------------------------- sun and moon
#
# Colours 0 to 3 only: nothing covers the sky again in the next frames, and the frame clear
# resets only the blue and red planes.

def sun():
    c = Canvas(16, 16)
    cx = cy = 8.0

    def colour(x, y):
        r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if r <= 4.6:
            return CREAM
        if r <= 6.0:
            return CREAM if (x + y) % 2 == 0 else T  # the glow, dithered into the sky
        if r <= 7.6:
            return CREAM if (x % 2 == 0 and y % 2 == 0) else T
        return T
    for y in range(16):
        for x in range(16):
            c.set(x, y, colour(x, y))
    return c


def moon():
    c = Canvas(16, 16)
    cx, cy, r = 8.0, 8.0, 6.6
    sx, sy, sr = 10.6, 6.2, 5.6  # the shadow's disc

    for y in range(16):
        for x in range(16):
            px, py = x + 0.5, y + 0.5
            if math.hypot(px - cx, py - cy) > r:
                continue
            if math.hypot(px - sx, py - sy) > sr:
                lit_edge = math.hypot(px - sx, py - sy) < sr + 1.2
                c.set(x, y, checker(CREAM, SLATE)(x, y) if lit_edge and (x + y) % 4 == 0 else CREAM)
            else:
                c.set(x, y, SLATE if x % 2 == 0 and y % 2 == 0 else T)  # the dark limb, faintly
    # two seas on the crescent
    for x, y in ((4, 9), (5, 11), (6, 12)):
        if c.get(x, y) == CREAM:
            c.set(x, y, checker(CREAM, SLATE)(x, y) if (x + y) % 2 else SLATE)
    return c


# ---------------------------------------------------------------- the title

LETTERS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
}


def title():
    """An emblem in a ring: a snow mountain with the sun rising at its shoulder, hills, and a
    ribbon with the program's name. The sky inside the ring is the sky itself."""
    c = Canvas(64, 64)
    cx, cy = 32.0, 30.0
    inner = 24.0

    def inside(x, y, r):
        return math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r

    # the rising sun behind the mountain's right shoulder
    c.ellipse(41, 22, 7, 7, lambda x, y: CREAM if inside(x, y, inner) else None)
    # the mountain
    peak = (27.0, 11.0)
    for y in range(64):
        for x in range(64):
            if not inside(x, y, inner):
                continue
            px, py = x + 0.5, y + 0.5
            left = peak[1] + (peak[0] - px) * 1.05
            right = peak[1] + (px - peak[0]) * 0.85
            if py < (left if px < peak[0] else right):
                continue
            if py < peak[1] + 7 + (1 if x % 3 == 0 else 0):
                col = CREAM if px < peak[0] + 1 or (x + y) % 2 == 0 else SLATE
            elif px < peak[0] + (py - peak[1]) * 0.15:
                col = checker(SLATE, CREAM)(x, y)
            else:
                col = SLATE if (py - peak[1]) < 22 else quarter(SLATE, CREAM)(x, y)
            c.set(x, y, col)
    # hills in front
    for y in range(64):
        for x in range(64):
            if not inside(x, y, inner):
                continue
            px, py = x + 0.5, y + 0.5
            h1 = 38 + 3 * math.sin(px / 7.0 + 0.5)
            h2 = 44 + 2 * math.sin(px / 5.0 + 2.0)
            if py >= h2:
                c.set(x, y, GREEN if py > h2 + 1 or x % 2 else CREAM)
            elif py >= h1:
                c.set(x, y, checker(GREEN, SLATE)(x, y) if py > h1 + 1 else GREEN)
    # the ring
    for y in range(64):
        for x in range(64):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if inner < r <= inner + 1.2:
                c.set(x, y, SLATE)
            elif inner + 1.2 < r <= inner + 3.4:
                c.set(x, y, CREAM)
            elif inner + 3.4 < r <= inner + 4.6:
                c.set(x, y, SLATE)
    # the ribbon across the bottom, with its folded ends
    top, bottom = 47, 57
    for y in range(top, bottom + 1):
        for x in range(8, 56):
            edge = y in (top, bottom)
            c.set(x, y, SLATE if edge else GREEN)
    for k in range(5):
        c.rect(3 + k, top + 3 + k // 2, 7, bottom + 3 - k // 2, SLATE if k == 0 else GREEN)
        c.rect(56, top + 3 + k // 2, 60 - k, bottom + 3 - k // 2, SLATE if k == 0 else GREEN)
    c.rect(3, top + 3, 3, bottom + 3, SLATE)
    c.rect(60, top + 3, 60, bottom + 3, SLATE)
    for x, ch in zip((20, 29, 38), "ZAV"):
        for yy, row in enumerate(LETTERS[ch]):
            for xx, bit in enumerate(row):
                if bit == "#":
                    c.set(x + xx + 1, 49 + yy + 1, SLATE)
                    c.set(x + xx, 49 + yy, CREAM)
    return c


# ---------------------------------------------------------------- wanderers
#
# Erased every frame with the erase block, so any colour may be used; but intensity would show
# through the left strip while a wanderer passes behind it, so only colours 1 to 7. Every figure
# has a slate outline so that it reads against any sky and any landscape.

def outlined(c, colour=SLATE):
    c.outline(colour)
    return c


def kite():
    """A Japanese kite with a painted face and two tails (kind 1: steady, mid-distance)."""
    c = Canvas(64, 64)
    x0, y0, x1, y1 = 20, 6, 43, 37
    c.rect(x0, y0, x1, y1, CREAM)
    c.rect(x0, y0, x1, y0 + 1, VERMILION)
    c.rect(x0, y1 - 1, x1, y1, VERMILION)
    # the bamboo frame
    c.line(x0, y0, x1, y1, BROWN)
    c.line(x1, y0, x0, y1, BROWN)
    # a bold face: brows, eyes, a stern mouth
    c.rect(24, 12, 29, 13, SLATE)
    c.rect(34, 12, 39, 13, SLATE)
    c.ellipse(27, 18, 3, 3, SLATE)
    c.ellipse(37, 18, 3, 3, SLATE)
    c.set(27, 17, CREAM)
    c.set(37, 17, CREAM)
    c.rect(26, 27, 37, 28, VERMILION)
    c.rect(28, 29, 35, 30, VERMILION)
    c.rect(30, 23, 33, 24, GOLD)
    # two tails of paper, fluttering
    for tx in (26, 37):
        for k in range(22):
            y = y1 + 1 + k
            x = tx + int(round(2.2 * math.sin(k / 3.2 + tx)))
            c.set(x, y, VERMILION if (k // 3) % 2 == 0 else GOLD)
            c.set(x + 1, y, VERMILION if (k // 3) % 2 == 0 else GOLD)
    return outlined(c)


def crane():
    """A crane with its wings spread, seen from the front (kind 2: fast)."""
    c = Canvas(64, 64)
    # wings: long curved feathers, black at the tips
    for side in (-1, 1):
        for k in range(30):
            x = 32 + side * (3 + k)
            lift = int(round(10 * math.sin(k / 30 * math.pi * 0.9) + k * 0.15))
            top = 24 - lift
            depth = 6 + int(4 * math.sin(k / 30 * math.pi))
            for y in range(top, top + depth):
                tip = k > 22
                col = SLATE if tip else CREAM
                if not tip and y >= top + depth - 2 and k % 3 == 0:
                    col = SLATE  # the trailing feathers
                c.set(x, y, col)
            if k > 20 and k % 2 == 0:
                c.set(x, top + depth, SLATE)  # ragged tips
    # body, neck and head
    c.ellipse(32, 28, 4, 8, CREAM)
    c.rect(31, 12, 32, 21, SLATE)  # the black neck
    c.ellipse(32, 11, 2.5, 2.5, CREAM)
    c.rect(31, 8, 32, 9, VERMILION)  # the red crown
    c.set(31, 11, SLATE)
    c.set(33, 11, SLATE)
    c.rect(31, 13, 32, 13, GOLD)  # the bill, seen end on
    # tail and trailing legs
    c.rect(30, 35, 33, 37, SLATE)
    c.rect(31, 38, 31, 46, SLATE)
    c.rect(33, 38, 33, 46, SLATE)
    return outlined(c)


def butterfly():
    """A swallowtail (kind 3: slow and near)."""
    c = Canvas(64, 64)
    for side in (-1, 1):
        # fore wing
        c.poly([(32, 18), (32 + side * 22, 8), (32 + side * 25, 14), (32 + side * 18, 27), (32, 27)],
               lambda x, y: GOLD)
        # hind wing with its tail
        c.poly([(32, 27), (32 + side * 17, 28), (32 + side * 16, 38), (32 + side * 11, 45),
                (32 + side * 9, 52), (32 + side * 7, 44), (32, 36)],
               lambda x, y: GOLD)
        # black veins and borders
        c.line(32, 20, 32 + side * 21, 10, SLATE)
        c.line(32, 24, 32 + side * 19, 20, SLATE)
        c.line(32 + side * 22, 9, 32 + side * 18, 26, SLATE)
        c.line(32 + side * 19, 14, 32 + side * 16, 26, SLATE)
        c.line(32, 30, 32 + side * 14, 34, SLATE)
        c.line(32 + side * 16, 30, 32 + side * 10, 44, SLATE)
        # blue and red eyespots
        c.set(32 + side * 12, 40, SKY_BLUE)
        c.set(32 + side * 13, 38, SKY_BLUE)
        c.set(32 + side * 9, 41, VERMILION)
        c.set(32 + side * 10, 42, VERMILION)
        c.set(32 + side * 20, 13, CREAM)
    c.rect(31, 16, 32, 40, SLATE)  # body
    c.line(31, 16, 27, 9, SLATE)
    c.line(32, 16, 36, 9, SLATE)
    return outlined(c)


def dragonfly():
    """A red dragonfly seen from above (kind 4: darting)."""
    c = Canvas(64, 64)
    wing = lambda x, y: CREAM if (x + y) % 2 == 0 else SKY_BLUE  # clear wings
    for side in (-1, 1):
        c.ellipse(32 + side * 13, 21, 12, 3, wing)
        c.ellipse(32 + side * 12, 28, 11, 3, wing)
        c.line(32 + side * 3, 21, 32 + side * 24, 20, SLATE)
        c.line(32 + side * 3, 28, 32 + side * 22, 28, SLATE)
        c.set(32 + side * 22, 20, SLATE)
        c.set(32 + side * 23, 21, SLATE)
    c.ellipse(32, 16, 3.5, 3, VERMILION)  # head with its big eyes
    c.set(30, 15, SLATE)
    c.set(33, 15, SLATE)
    c.set(30, 14, CREAM)
    c.ellipse(32, 24, 2.5, 5, VERMILION)  # thorax
    for y in range(28, 52):  # the long abdomen in segments
        c.set(31, y, VERMILION if y % 4 else SLATE)
        c.set(32, y, VERMILION if y % 4 else SLATE)
    return outlined(c)


def balloon():
    """A hot-air balloon, small and far (kind 5: slowest, layer 1)."""
    c = Canvas(64, 64)
    cx, cy, rx, ry = 32.0, 16.0, 12.0, 13.0

    def envelope(x, y):
        # gores: stripes that follow the envelope's curve, lit from the left
        half = rx * math.sqrt(max(0.05, 1 - ((y + 0.5 - cy) / ry) ** 2)) if y < cy + ry * 0.6 else 8.0
        u = (x + 0.5 - cx) / max(1.0, half)
        gore = int(math.floor((u + 1) * 3.5))
        col = VERMILION if gore % 2 == 0 else GOLD
        if u > 0.55:
            col = checker(col, VERMILION)(x, y) if col == GOLD else col
        if u < -0.55 and col == GOLD and (x + y) % 2 == 0:
            col = CREAM
        return col
    c.ellipse(cx, cy, rx, ry, envelope)
    c.poly([(cx - 8, 25), (cx + 8, 25), (cx + 3, 33), (cx - 3, 33)], envelope)
    c.rect(int(cx) - 3, 32, int(cx) + 2, 33, VERMILION)
    # ropes and basket
    c.line(cx - 3, 33, cx - 2, 37, SLATE)
    c.line(cx + 2, 33, cx + 1, 37, SLATE)
    c.rect(int(cx) - 3, 38, int(cx) + 2, 42, BROWN)
    c.rect(int(cx) - 3, 38, int(cx) + 2, 38, GOLD)
    return outlined(c)


def flying_squirrel():
    """A flying squirrel gliding, limbs spread (kind 6: the nearest, in front of everything)."""
    c = Canvas(64, 64)
    # the gliding membrane: a rounded square of fur
    c.poly([(14, 14), (24, 17), (40, 17), (50, 14), (52, 22), (47, 34), (50, 40),
            (40, 37), (24, 37), (14, 40), (17, 34), (12, 22)],
           lambda x, y: BROWN if (x < 20 or x > 44 or y < 20 or y > 34) else checker(BROWN, GOLD)(x, y) if (x + y) % 5 == 0 else BROWN)
    # the pale belly
    c.ellipse(32, 27, 8, 9, lambda x, y: CREAM if y > 22 else GOLD)
    # head with big dark eyes and little ears
    c.ellipse(32, 16, 7, 6, BROWN)
    c.ellipse(32, 18, 4, 3, CREAM)
    c.set(26, 10, BROWN)
    c.set(27, 10, BROWN)
    c.set(37, 10, BROWN)
    c.set(38, 10, BROWN)
    for ex in (29, 35):
        c.rect(ex - 1, 14, ex, 16, SLATE)
        c.set(ex - 1, 14, CREAM)
    c.set(32, 18, SLATE)  # the nose
    # paws at the corners, and the flat tail
    for px, py in ((13, 13), (50, 13), (13, 40), (50, 40)):
        c.rect(px, py, px + 1, py + 1, CREAM)
    for k in range(8):
        c.rect(29 + (1 if k > 5 else 0), 38 + k, 35 - (1 if k > 5 else 0), 38 + k,
               GOLD if k % 3 == 1 else BROWN)
    return outlined(c)


def wanderers():
    return {34: kite(), 35: crane(), 36: butterfly(), 37: dragonfly(), 38: balloon(),
            39: flying_squirrel()}


def erase_block():
    c = Canvas(64, 64)
    c.rect(0, 0, 63, 63, SKY)
    return c


def all_patterns():
    pats = {d: digit(d) for d in range(10)}
    pats[10] = colour_chart()
    pats[11] = sun()
    pats[12] = moon()
    pats.update(landscape())
    pats[33] = title()
    pats.update(wanderers())
    pats[40] = erase_block()
    return pats


# ---------------------------------------------------------------- files

# name, pattern size, pattern numbers, transparent colour, what the file holds. The last file
# takes colour 15 (unused) as its transparent colour, so that its erase block can be what it
# is: a block of opaque colour 0.
FILES = [
    ("zav16", 16, range(0, 17), 0, "the clock's digits, the sun, the moon and the far mountains"),
    ("zav24", 24, range(17, 21), 0, "foothills"),
    ("zav32", 32, range(21, 25), 0, "woods"),
    ("zav48", 48, range(25, 27), 0, "the village"),
    ("zav64", 64, range(27, 41), 15,
     "the fields, the foreground, the title, the wanderers and the erase block"),
]

NAMES = {
    0: "digit 0", 1: "digit 1", 2: "digit 2", 3: "digit 3", 4: "digit 4", 5: "digit 5",
    6: "digit 6", 7: "digit 7", 8: "digit 8", 9: "digit 9", 10: "never drawn: the colours",
    11: "sun", 12: "moon",
    13: "far ridge", 14: "snow peak", 15: "twin peaks", 16: "high peak",
    17: "foothill", 18: "foothill with cedars", 19: "round foothill", 20: "cedars on a foothill",
    21: "green hill", 22: "cedar wood", 23: "hill with bushes", 24: "tall cedars",
    25: "rice fields", 26: "farmhouse", 27: "fields and a hedge", 28: "grove",
    29: "grass", 30: "pampas grass", 31: "rock and bush", 32: "broadleaf tree",
    33: "title", 34: "wanderer 1: kite", 35: "wanderer 2: crane", 36: "wanderer 3: swallowtail",
    37: "wanderer 4: red dragonfly", 38: "wanderer 5: hot-air balloon",
    39: "wanderer 6: flying squirrel", 40: "erase block: colour 0 throughout",
}


def name_of(index):
    if 13 <= index <= 32:
        return "%s (landscape column value %d)" % (NAMES[index], index - 13)
    return NAMES[index]


def write_sources(pats, out_dir, masks=None):
    """masks: pattern number -> rows of the safe mask, for the landscape columns."""
    masks = masks or {}
    for name, size, indices, transparent, what in FILES:
        lines = ["# %s.bft: %s." % (name, what),
                 "# Written by tools/paint_pattern_set.py; \".\" is the transparent colour.",
                 "size %d %d" % (size, size),
                 "transparent %X" % transparent]
        if name == "zav16":
            lines.append("palette")
            for i, rgb in enumerate(PALETTE):
                lines.append("  %X %s" % (i, rgb))
        for index in indices:
            c = pats[index]
            assert (c.w, c.h) == (size, size), (index, c.w, c.h)
            assert all(plain_of(v) != transparent for row in c.px for v in row if v is not T), index
            lines.append("")
            lines.append("pattern %d  %s" % (index, name_of(index)))
            lines.extend("  " + r for r in c.rows(masks.get(index), transparent))
        with open(os.path.join(out_dir, name + ".txt"), "w") as f:
            f.write("\n".join(lines) + "\n")


def safe_masks(pats, bfnt):
    """Builds the plain set in a temporary folder and asks `bfnt check` where each landscape
    pixel may carry green (1) or green and intensity (2). Only the opaque pixels decide it, and
    the richer colours change none of them, so the plain set's mask holds for the rich one."""
    with tempfile.TemporaryDirectory() as tmp:
        write_sources(pats, tmp)
        for name, *_ in FILES:
            subprocess.run([bfnt, "build", os.path.join(tmp, name + ".txt"), "-o",
                            os.path.join(tmp, name + ".bft")], check=True)
        mask_file = os.path.join(tmp, "mask.txt")
        subprocess.run([bfnt, "check", tmp, "--safe-mask", mask_file], check=True,
                       stdout=subprocess.DEVNULL)
        masks, current = {}, None
        for line in open(mask_file):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("pattern "):
                current = int(line.split()[1])
                masks[current] = []
            else:
                masks[current].append(line)
    return masks


def check_colours(pats):
    """The colour rules that keep the saver free of trails (see `bfnt check`), for the plain
    colours; the richer ones of the landscape follow the safe mask."""
    def used(index, rich=False):
        return {(v.rich if rich and isinstance(v, Rich) else int(v))
                for row in pats[index].px for v in row if v is not T}
    for index in range(13, 33):
        assert used(index) <= {SLATE, GREEN, CREAM}, ("landscape", index, used(index))
    for index in (11, 12, 33):
        assert used(index, True) <= {SKY, SLATE, GREEN, CREAM}, ("sky", index, used(index))
    for index in list(range(0, 10)) + list(range(34, 40)):
        assert max(used(index, True)) < 8, ("no intensity", index)
    assert used(40) == {SKY}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets"),
                        help="where the text sources go (default: assets/)")
    parser.add_argument("--bfnt", help="the bfnt tool, to find where the richer colours may go")
    args = parser.parse_args()
    pats = all_patterns()
    check_colours(pats)
    write_sources(pats, args.out, safe_masks(pats, args.bfnt) if args.bfnt else None)


if __name__ == "__main__":
    main()
