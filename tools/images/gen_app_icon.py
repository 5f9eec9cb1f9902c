#!/usr/bin/env python3
"""The desktop icon: the storm bolt of the game's currency and tournament art over an azure and an ember beam
clashing on a night tile. Drawn as vectors at every hicolor size (no scaling of a bitmap), with the same
rasteriser as the interface icons; small sizes leave out the fine detail.

    python3 tools/images/gen_app_icon.py          # from the repository root

Writes packaging/icons/hicolor/NxN/apps/com.tavro.Kestrix.png (committed; the install puts them under
share/icons/hicolor). Standard library only; the same bytes on every run.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import Canvas, hexrgb, lighten, m_and, m_sub, mix, png_bytes, ribbon, shade, star_pts  # noqa: E402

APP_ID = "com.tavro.Kestrix"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
INK = hexrgb("#15141a")
WHITE = (255, 253, 244)
GOLD = hexrgb("#ffc63a")
AZURE = (58, 156, 246)
EMBER = (246, 112, 44)
NIGHT = (30, 28, 62)


def draw(size):
    """RGBA rows of the icon at `size` pixels; the design is laid out on a 128-unit square."""
    k = size / 128.0
    small = size <= 24
    c = Canvas(size, 4 if size <= 128 else (3 if size <= 256 else 2))

    def P(pts):
        return [(x * k, y * k) for x, y in pts]

    def line(w):
        # outlines stay at least about a pixel wide on the small sizes
        return max(w * k, 0.9)

    tile = c.rrect(6 * k, 6 * k, 122 * k, 122 * k, 26 * k)
    c.paint(c.grow(tile, line(3)), INK)
    c.paint(tile, NIGHT)
    # the two fighters' ki glows, one per side
    for cx, col in ((34, AZURE), (94, EMBER)):
        for r, a in ((52, 0.10), (40, 0.12), (28, 0.16)):
            c.paint(m_and(c.circle(cx * k, 66 * k, r * k), tile), col, a)

    inside = c.shrink(tile, 3 * k)
    if not small:
        # beams meeting in the middle, tapered into the clash
        for pts, col in ((((8, 70), (36, 67), (62, 64)), AZURE), (((120, 58), (92, 61), (66, 64)), EMBER)):
            beam = m_and(c.poly(ribbon(P(pts), (22 * k, 10 * k))), inside)
            c.paint(beam, col)
            core = m_and(c.poly(ribbon(P(pts), (9 * k, 4 * k))), inside)
            c.paint(core, lighten(col, 0.6))
        spark = c.poly(star_pts(64 * k, 64 * k, 26 * k, 6 * k, 8))
        c.paint(spark, WHITE, 0.85)

    # the storm bolt, big, with its cel shadow and a light edge
    bolt_pts = [(70, 28), (45, 66), (61, 66), (53, 100), (82, 56), (66, 56), (77, 28)]
    cx, cy, s = 63.5, 64.0, 1.32
    bolt = c.poly(P([(cx + (x - 63.5) * s, cy + (y - 64) * s) for x, y in bolt_pts]))
    c.paint(c.grow(bolt, line(3.4)), INK)
    c.paint(bolt, GOLD)
    c.paint(m_sub(bolt, c.shift(bolt, -4 * k, -3 * k)), shade(GOLD, 0.72))
    if not small:
        c.paint(m_sub(bolt, c.shift(bolt, 2.2 * k, 2.2 * k)), lighten(GOLD, 0.55))

    # gold rim just inside the tile
    rim = m_sub(inside, c.shrink(tile, 3 * k + line(2.2)))
    c.paint(rim, mix(GOLD, NIGHT, 0.25))
    if size >= 48:
        c.paint(c.poly(star_pts(100 * k, 28 * k, 11 * k, 2.4 * k, 4)), WHITE)
    return c.rgba_rows()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default="packaging/icons/hicolor", help="hicolor folder to write into")
    ap.add_argument("--only", type=int, nargs="*", help="sizes to write (default: all)")
    args = ap.parse_args()
    for size in args.only or SIZES:
        folder = os.path.join(args.out, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, APP_ID + ".png")
        with open(path, "wb") as f:
            f.write(png_bytes(size, size, draw(size)))
        print(path)


if __name__ == "__main__":
    main()
