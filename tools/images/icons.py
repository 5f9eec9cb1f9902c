"""Interface icons (currencies, lock, video, star) and the stick-figure avatar.

Same cel language as the fighters: flat base, darker shadow side, dark outline
grown behind, a few hard highlights. Transparent backgrounds.
"""

import math

from raster import (Canvas, chain, hexrgb, lighten, m_and, m_or, m_sub, mix, quad, ribbon, shade, star_pts)

INK = hexrgb("#15141a")
WHITE = (255, 253, 244)
SS = 4


def sparkle(c, x, y, r, col=WHITE, alpha=1.0):
    m = c.poly(star_pts(x, y, r, r * 0.22, 4))
    c.paint(m, col, alpha)


def outlined(c, m, w=2.6):
    c.paint(c.grow(m, w), INK)


def zeni():
    size = 128
    c = Canvas(size, SS)
    gold = (242, 192, 58)
    rim = (190, 128, 30)
    cx, cy, R = 64.0, 64.0, 55.0
    body = c.circle(cx, cy + 2, R)
    outlined(c, body, 3.2)
    c.paint(body, rim)
    face = c.circle(cx - 1, cy - 1.5, R - 6)
    c.paint(m_sub(body, c.shift(body, -4, -4)), shade(rim, 0.8))
    c.paint(c.grow(face, 1.5), shade(rim, 0.75))
    c.paint(face, gold)
    c.paint(m_sub(face, c.shift(face, -7, -7)), shade(gold, 0.86))
    # raised inner ring
    ring = m_sub(c.circle(cx - 1, cy - 1.5, 41.5), c.circle(cx - 1, cy - 1.5, 37.5))
    c.paint(c.shift(ring, 1.6, 1.6), shade(gold, 0.66))
    c.paint(c.shift(ring, -1.0, -1.0), lighten(gold, 0.55))
    c.paint(ring, lighten(gold, 0.14))
    # the storm bolt, embossed
    bolt_pts = [(70, 28), (45, 66), (61, 66), (53, 100), (82, 56), (66, 56), (77, 28)]
    bolt = c.poly([(x - 1, y - 1.5) for x, y in bolt_pts])
    c.paint(c.shift(bolt, 2.4, 2.4), shade(gold, 0.6))
    c.paint(c.shift(bolt, -1.2, -1.2), lighten(gold, 0.65))
    c.paint(bolt, lighten(gold, 0.2))
    c.paint(m_sub(bolt, c.shift(bolt, -3, 0)), mix(gold, lighten(gold, 0.2), 0.5))
    # shine across the upper left of the face
    shine = m_and(c.poly(ribbon([(20, 52), (52, 18)], (9, 9))), face)
    c.paint(shine, WHITE, 0.45)
    c.paint(m_and(c.poly(ribbon([(30, 64), (64, 28)], (3.5, 3.5))), face), WHITE, 0.3)
    sparkle(c, 100, 26, 13)
    return size, c.rgba_rows()


def diamond():
    size = 128
    c = Canvas(size, SS)
    base = (52, 214, 240)
    tones = {
        "hi": (226, 253, 255), "light": (150, 238, 252), "base": base,
        "mid": (30, 170, 214), "dark": (18, 118, 172), "deep": (12, 84, 134),
    }
    G = [(8, 50), (44, 50), (84, 50), (120, 50)]
    T = [(34, 22), (64, 22), (94, 22)]
    tip = (64, 118)
    gem = c.poly([G[0], T[0], T[2], G[3], tip])
    outlined(c, gem, 3.2)
    facets = [
        ([G[0], T[0], G[1]], "light"),
        ([T[0], T[1], G[1]], "hi"),
        ([T[1], G[2], G[1]], "base"),
        ([T[1], T[2], G[2]], "light"),
        ([T[2], G[3], G[2]], "mid"),
        ([G[0], G[1], tip], "base"),
        ([G[1], G[2], tip], "mid"),
        ([G[2], G[3], tip], "deep"),
    ]
    for pts, tone in facets:
        c.paint(m_and(c.poly(pts), gem), tones[tone])
    # facet edges catch the light
    edges = [(G[0], G[3]), (T[0], G[1]), (G[1], T[1]), (T[1], G[2]), (G[2], T[2]), (G[1], tip), (G[2], tip)]
    for a, b in edges:
        c.paint(m_and(c.poly(ribbon([a, b], (1.6, 1.6))), gem), WHITE, 0.45)
    c.paint(m_and(c.poly([(G[0][0] + 6, 56), (G[1][0] + 2, 56), (60, 104)]), gem), lighten(base, 0.35), 0.35)
    c.paint(m_and(c.poly(ribbon([(40, 28), (30, 44)], (4.5, 3.0))), gem), WHITE, 0.9)
    sparkle(c, 98, 20, 14)
    sparkle(c, 30, 96, 7, alpha=0.85)
    return size, c.rgba_rows()


def lock():
    size = 96
    c = Canvas(size, SS)
    steel = (176, 188, 204)
    gold = (240, 184, 56)
    arc = [(48 + 19 * math.cos(t), 42 + 19 * math.sin(t)) for t in [math.pi + math.pi * i / 24 for i in range(25)]]
    path = chain([(29, 52)], arc, [(67, 52)])
    shackle = c.poly(ribbon(path, (11, 11)))
    outlined(c, shackle, 2.6)
    c.paint(shackle, steel)
    c.paint(m_sub(shackle, c.shift(shackle, -3, -3)), shade(steel, 0.7))
    c.paint(m_and(c.poly(ribbon([(p[0] - 2.2, p[1]) for p in arc[2:12]], (2.4, 2.4))), shackle), WHITE, 0.7)
    body = c.rrect(16, 44, 80, 90, 11)
    outlined(c, body, 2.8)
    c.paint(body, gold)
    c.paint(m_sub(body, c.shift(body, -8, -7)), shade(gold, 0.78))
    c.paint(m_and(c.rect(16, 44, 80, 51), c.shrink(body, 3)), lighten(gold, 0.45))
    hole = m_or(c.circle(48, 62, 6.5), c.poly([(44.5, 64), (51.5, 64), (53.5, 79), (42.5, 79)]))
    c.paint(c.grow(hole, 1.4), shade(gold, 0.55))
    c.paint(hole, INK)
    for x in (24, 72):
        c.paint(c.circle(x, 82, 2.2), shade(gold, 0.6))
    sparkle(c, 24, 54, 5, alpha=0.9)
    return size, c.rgba_rows()


def video():
    size = 96
    c = Canvas(size, SS)
    card_col = (54, 120, 226)
    gold = (255, 206, 52)
    card = c.rrect(6, 16, 90, 82, 12)
    outlined(c, card, 2.8)
    c.paint(card, card_col)
    c.paint(m_sub(card, c.shift(card, 0, -9)), shade(card_col, 0.72))
    screen = c.rrect(13, 29, 83, 69, 6)
    c.paint(c.grow(screen, 1.2), shade(card_col, 0.5))
    c.paint(screen, shade(card_col, 0.62))
    c.paint(m_and(c.poly(ribbon([(10, 60), (60, 10)], (22, 22))), screen), lighten(card_col, 0.25), 0.35)
    # film perforations along the top and bottom edges
    for k in range(7):
        x = 16 + k * 10.7
        c.paint(c.rrect(x - 2.6, 20, x + 2.6, 25, 1.4), lighten(card_col, 0.55))
        c.paint(c.rrect(x - 2.6, 73, x + 2.6, 78, 1.4), shade(card_col, 0.45))
    button = c.circle(48, 49, 17)
    c.paint(c.grow(button, 2.2), INK)
    c.paint(button, gold)
    c.paint(m_sub(button, c.shift(button, -4, -4)), shade(gold, 0.8))
    c.paint(m_sub(button, c.shift(button, 2.5, 2.5)), lighten(gold, 0.5))
    tri = c.poly(chain(quad((43, 40), (41, 38.5), (41, 42)), [(41, 56)], quad((41, 56), (41, 59.5), (43, 58)),
                       [(56, 50.5)], quad((56, 50.5), (58, 49), (56, 47.5)), [(43.5, 40.2)]))
    c.paint(tri, INK)
    sparkle(c, 80, 14, 8)
    return size, c.rgba_rows()


def star():
    size = 96
    c = Canvas(size, SS)
    gold = (255, 206, 52)
    cx, cy = 48.0, 51.0
    ro, ri = 44.0, 19.0
    pts = star_pts(cx, cy, ro, ri, 5)
    s = c.poly(pts)
    outlined(c, s, 2.8)
    c.paint(s, gold)
    light = (-0.6, -0.8)
    for i in range(0, 10, 2):
        tipp = pts[i]
        for j in (i - 1, i + 1):
            inner = pts[j % 10]
            tri = [(cx, cy), tipp, inner]
            # facet normal faces the light or not
            mx = (tipp[0] + inner[0]) / 2 - cx
            my = (tipp[1] + inner[1]) / 2 - cy
            ex, ey = tipp[0] - inner[0], tipp[1] - inner[1]
            nx, ny = -ey, ex
            if nx * mx + ny * my < 0:
                nx, ny = -nx, -ny
            lit = nx * light[0] + ny * light[1]
            col = lighten(gold, 0.45) if lit > 0 else shade(gold, 0.8)
            c.paint(m_and(c.poly(tri), s), col)
    c.paint(m_and(c.poly(ribbon([(36, 28), (44, 14)], (3, 1.5))), s), WHITE, 0.85)
    sparkle(c, 82, 18, 9)
    return size, c.rgba_rows()


def stickman_avatar(colors):
    """The random-pick fighter's own portrait: a stick figure."""
    size = 256
    c = Canvas(size, 3)
    accent = hexrgb(colors.get("accent", "#9a9aa6"))
    skin = hexrgb(colors.get("skin", "#4a4a52"))
    ink = hexrgb(colors.get("outline", "#15141a"))
    bg = mix((16, 16, 24), accent, 0.22)
    edge = mix((6, 6, 10), accent, 0.08)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = min(1.0, math.hypot(x + 0.5 - 128, y + 0.5 - 104) / (size * 0.78))
            t = d * d * (3 - 2 * d)
            row.append(mix(bg, edge, t))
        rows.append(row)
    c.set_background(rows)
    line = lighten(accent, 0.35)
    head = c.circle(128, 104, 54)
    ring = m_sub(head, c.circle(128, 104, 44))
    limbs = m_or(c.stroke([(128, 158), (128, 270)], 11),
                 c.stroke([(128, 196), (70, 240), (48, 270)], 11),
                 c.stroke([(128, 196), (186, 240), (208, 270)], 11))
    c.paint(c.grow(m_or(head, limbs), 4), ink)
    c.paint(limbs, line)
    c.paint(m_sub(limbs, c.shift(limbs, -4, 0)), shade(line, 0.8))
    c.paint(head, skin)
    c.paint(m_sub(head, c.shift(head, -10, -4)), shade(skin, 0.8))
    c.paint(ring, line)
    c.paint(m_sub(ring, c.shift(ring, -4, -2)), shade(line, 0.8))
    for x in (108, 148):
        c.paint(c.ellipse(x, 98, 6, 8), line)
    c.paint(c.poly(ribbon([(104, 124), (116, 132), (128, 134), (140, 132), (152, 124)], (5, 5))), line)
    return c.rgba_rows()


ICONS = {"zeni": zeni, "diamond": diamond, "lock": lock, "video": video, "star": star}
