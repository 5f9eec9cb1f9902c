"""Reward art: the lucky-spin wheel (one picture per 6 degrees of a quarter turn: the wheel's
pattern repeats every 90 degrees, so fifteen pictures show any angle), its pointer and hub, and the
seasonal gift box. Same cel language as the menu pieces: flat base, shadow band, dark outline
grown behind, gold as the one accent.
"""

import math

from raster import Canvas, hexrgb, lighten, m_or, m_sub, shade
import icons
from menus import INK, GOLD, SS, bevel, rows_of

WHEEL = 480
FRAMES = 15
STEP = 90.0 / FRAMES
SEGMENT = (hexrgb("#3b2a6e"), hexrgb("#1d4f63"))   # violet and sea teal, alternating slot by slot


def _wedge(c, cx, cy, r, a0, a1, n=24):
    """Pie slice between screen angles a0..a1 (degrees, counter-clockwise, y up)."""
    pts = [(cx, cy)]
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return c.poly(pts)


def wheel(frame):
    c = Canvas(WHEEL, 2)
    cx = cy = WHEEL / 2
    rot = frame * STEP
    rim_out, rim_in = 236, 206
    disc = c.circle(cx, cy, rim_out)
    c.paint(c.grow(disc, 3), INK)
    # slot k sits at 90 - 45k degrees on the wheel (slot 0 under the pointer at rest)
    for k in range(8):
        mid = 90 - 45 * k + rot
        seg = _wedge(c, cx, cy, rim_in, mid - 22.5, mid + 22.5)
        col = SEGMENT[k % 2]
        c.paint(seg, col)
        # a lighter inner band gives the face some depth
        c.paint(m_sub(seg, c.circle(cx, cy, rim_in - 16)), lighten(col, 0.12))
        c.paint(m_sub(_wedge(c, cx, cy, 120, mid - 22.5, mid + 22.5), c.circle(cx, cy, 70)), shade(col, 0.86))
    # gold dividers between the slots
    for k in range(8):
        a = math.radians(90 - 45 * k + rot - 22.5)
        line = c.stroke([(cx + 40 * math.cos(a), cy - 40 * math.sin(a)),
                         (cx + rim_in * math.cos(a), cy - rim_in * math.sin(a))], 4.5)
        c.paint(c.grow(line, 1.2), INK)
        c.paint(line, GOLD)
    rim = m_sub(disc, c.circle(cx, cy, rim_in))
    bevel(c, rim, hexrgb("#c8962a"), 3)
    c.paint(m_sub(c.circle(cx, cy, rim_in + 3), c.circle(cx, cy, rim_in)), INK)
    # bulbs on the rim turn with the wheel, two per slot
    for k in range(16):
        a = math.radians(rot + 11.25 + 22.5 * k)
        bx, by = cx + 221 * math.cos(a), cy - 221 * math.sin(a)
        bulb = c.circle(bx, by, 6.5)
        c.paint(c.grow(bulb, 1.5), INK)
        c.paint(bulb, hexrgb("#fff1c2") if k % 2 == 0 else hexrgb("#ffb23d"))
    # hub
    hub = c.circle(cx, cy, 46)
    c.paint(c.grow(hub, 2.5), INK)
    bevel(c, hub, GOLD, 3)
    star = c.poly([(cx + r * math.cos(math.radians(90 + 36 * i)), cy - r * math.sin(math.radians(90 + 36 * i)))
                   for i, r in enumerate([26, 11] * 5)])
    c.paint(c.grow(star, 1.6), INK)
    c.paint(star, hexrgb("#fff6d8"))
    return rows_of(c)


def pointer():
    c = Canvas(72, SS, 88)
    tip = c.poly([(8, 10), (64, 10), (36, 80)])
    c.paint(c.grow(tip, 2.8), INK)
    bevel(c, tip, GOLD, 3)
    gem = c.circle(36, 26, 9)
    c.paint(c.grow(gem, 1.6), INK)
    c.paint(gem, hexrgb("#f0482e"))
    c.paint(c.circle(33, 23, 3), hexrgb("#ffffff"), 0.8)
    return rows_of(c)


def gift():
    c = Canvas(128, SS)
    box = c.rrect(18, 52, 110, 116, 8)
    lid = c.rrect(12, 38, 116, 58, 6)
    body = m_or(box, lid)
    c.paint(c.grow(body, 3), INK)
    bevel(c, box, hexrgb("#2a9a8a"), 3)
    bevel(c, lid, lighten(hexrgb("#2a9a8a"), 0.15), 3)
    ribbon_v = c.rect(56, 38, 72, 116)
    c.paint(ribbon_v, GOLD)
    c.paint(m_sub(ribbon_v, c.shift(ribbon_v, -2, 0)), shade(GOLD, 0.75))
    bow = m_or(c.ellipse(46, 28, 18, 11, 0.5), c.ellipse(82, 28, 18, 11, -0.5))
    c.paint(c.grow(bow, 2.4), INK)
    bevel(c, bow, GOLD, 2.5)
    knot = c.circle(64, 34, 8)
    c.paint(c.grow(knot, 1.6), INK)
    c.paint(knot, lighten(GOLD, 0.2))
    icons.sparkle(c, 108, 22, 9)
    icons.sparkle(c, 20, 30, 6)
    return rows_of(c)


ITEMS = {"wheel_%02d" % f: ("Casino", (lambda f=f: wheel(f))) for f in range(FRAMES)}
ITEMS["wheel_pointer"] = ("Casino", pointer)
ITEMS["gift"] = ("Icons", gift)
