"""Bust portraits of the fighters for menus and the battle HUD.

Front-facing head and shoulders, cel-shaded: every part is a base fill, a
shadow at 0.72 lightness on the side away from the key light (upper left),
and a dark outline grown behind it. The accent (ki) colour rims the whole
silhouette on the shadow side and glows in the background.
"""

import math
import zlib

from raster import (Canvas, chain, cubic, cdist, hexrgb, lighten, luma, m_and, m_or,
                    m_sub, mirror, mix, quad, resample, ribbon, shade, star_pts)

SIZE = 256
SS = 3
OUTLINE_W = 3.0      # main outline, output pixels
DETAIL_W = 1.5       # inner lines (collars, plates, trims)

LAYERS = ["back", "neck", "torso", "torso_detail", "torso_front", "ears", "head", "hair", "front"]

# Head placement per body: half-width, half-height, centre y, neck half-width,
# shoulder half-width, shoulder-line drop below the chin, trapezius rise.
BODY = {
    "slim":     dict(rx=44.0, ry=55.0, cy=113.0, nw=14.5, sw=88.0, drop=15.0, trap=5.0, jaw=0.62, chin=0.20),
    "standard": dict(rx=46.0, ry=55.0, cy=115.0, nw=18.0, sw=104.0, drop=13.0, trap=7.0, jaw=0.70, chin=0.26),
    "heavy":    dict(rx=48.0, ry=54.0, cy=119.0, nw=28.0, sw=128.0, drop=5.0, trap=18.0, jaw=0.86, chin=0.40),
}

# Hair that rises high pushes the whole bust down so it stays in frame.
HAIR_DROP = {"spikes_up": 14, "crest": 13, "mohawk": 12, "topknot": 8, "hood": 8, "crown": 10, "horns": 6,
             "spikes_back": 4}

BONE = (232, 222, 196)
GOLD = (236, 190, 74)
WHITE = (255, 253, 244)
SCLERA = (246, 242, 236)


# Sclera outlines in eye units (+u towards the temple, +v down): keen, open, narrowed.
EYE_SHAPES = [
    [(-1.0, 0.25), (-0.7, -0.45), (-0.1, -0.82), (0.55, -0.72), (1.0, -0.4), (0.85, 0.2), (0.25, 0.62), (-0.5, 0.6)],
    [(-1.0, 0.2), (-0.75, -0.6), (-0.1, -0.98), (0.6, -0.88), (1.0, -0.45), (0.9, 0.28), (0.3, 0.78), (-0.5, 0.72)],
    [(-1.0, 0.12), (-0.6, -0.3), (0.1, -0.56), (0.7, -0.6), (1.06, -0.5), (0.9, 0.12), (0.3, 0.48), (-0.5, 0.42)],
]


class Part:
    __slots__ = ("layer", "mask", "color", "shadow", "outline", "figure", "details", "shade", "energy")

    def __init__(self, layer, mask, color, shadow=None, outline=OUTLINE_W, figure=True, shade_col=None):
        self.layer = layer
        self.mask = mask
        self.color = color
        self.shadow = shadow          # (dx, dy) band offset, a mask, or None
        self.outline = outline
        self.figure = figure
        self.details = []             # (mask, colour, alpha) drawn over the part
        self.shade = shade_col or shade(color)
        self.energy = None            # (core, glow) masks: drawn as light, not as cloth


class Bust:
    def __init__(self, av, look, variant, sub):
        self.av = av
        self.look = look or {}
        self.variant = variant
        self.sub = sub
        self.seed = zlib.crc32(av["image"].encode("utf-8"))
        self.c = Canvas(SIZE, SS)
        self.parts = []
        self.silhouette = av.get("style") == "silhouette"
        self.outline = hexrgb(av["outline"])
        self.rim = hexrgb(av["rim"])
        self.primary = hexrgb(av["primary"])
        self.secondary = hexrgb(av["secondary"])
        self.skin = hexrgb(av["skinTone"])
        self.hair_col = hexrgb(av["hairColor"])
        self.eyes = hexrgb(av["eyes"])
        self.hair = av["hair"]
        self.extras = list(self.look.get("extras", []))
        self.body = self.look.get("body", "standard")
        g = BODY.get(self.body, BODY["standard"])
        self.rx, self.ry = g["rx"], g["ry"]
        self.cx = 128.0
        self.cy = g["cy"] + HAIR_DROP.get(self.hair, 0)
        self.nw, self.sw = g["nw"], g["sw"]
        self.trap = g["trap"]
        self.jaw, self.chin = g["jaw"], g["chin"]
        self.ty = self.cy + self.ry + g["drop"]
        if self.silhouette:
            dark = hexrgb(av["primary"])
            self.primary = self.secondary = self.skin = self.hair_col = dark

    # -- coordinates: a, b in head half-widths / half-heights from the head centre
    def P(self, a, b):
        return (self.cx + a * self.rx, self.cy + b * self.ry)

    def pts(self, lst):
        return [self.P(a, b) for a, b in lst]

    def mp(self, lst):
        return self.c.poly(self.pts(lst))

    def mp_sym(self, lst):
        """A shape and its mirror image about the face's centre line."""
        return m_or(self.mp(lst), self.mp([(-a, b) for a, b in lst]))

    def E(self, a, b, ea, eb, rot=0.0):
        x, y = self.P(a, b)
        return self.c.ellipse(x, y, ea * self.rx, eb * self.ry, rot)

    def band(self, pts_ab, w0, w1=None):
        """Tapered ribbon along a curve given in head units; widths in head half-widths."""
        pts = self.pts(pts_ab)
        return self.c.poly(ribbon(pts, (w0 * self.rx, (w1 if w1 is not None else w0) * self.rx)))

    def curve_band(self, ctrl, widths, n=24):
        """Ribbon along a cubic given by four head-unit points; widths per sample (list of 3+ keys)."""
        pts = resample(cubic(*self.pts(ctrl), n=60), n)
        ws = _interp(widths, len(pts))
        return self.c.poly(ribbon(pts, [w * self.rx for w in ws])), pts, ws

    def add(self, layer, mask, color, **kw):
        p = Part(layer, mask, color, **kw)
        self.parts.append(p)
        return p

    def pick_cloth(self, *avoid):
        """Secondary unless it vanishes against the colours it sits on."""
        for cand in (self.secondary, self.primary, mix(self.rim, self.outline, 0.35)):
            if all(cdist(cand, a) > 0.12 for a in avoid):
                return cand
        return self.secondary

    # ------------------------------------------------------------ build
    def build(self):
        c = self.c
        self.head = self.head_mask()
        self.build_torso()
        self.build_head()
        style = HAIR_STYLES.get(self.hair, hair_short)
        style(self)
        self.build_extras_front()
        if self.silhouette:
            for p in self.parts:
                p.color = self.primary
                p.shade = self.primary
                p.details = []
        return self

    def head_mask(self):
        j, ch = self.jaw, self.chin
        top = [(math.cos(t), -math.sin(t) * 1.0) for t in [math.pi * i / 40 for i in range(41)]]  # left -> right over the top
        lower = cubic((1.0, 0.0), (1.02, 0.52), (j + 0.12, 0.86), (ch, 1.0), n=24)
        lower = chain(lower, [(0.0, 1.03)])
        right_lower = lower
        left_lower = [(-a, b) for a, b in reversed(lower)]
        pts = chain([(a, b) for a, b in reversed(top)], right_lower, left_lower)
        return self.mp(pts)

    def build_torso(self):
        c, cx, ty, nw, sw, tr = self.c, self.cx, self.ty, self.nw, self.sw, self.trap
        # neck
        neck = c.poly([(cx - nw, self.cy + 0.3 * self.ry), (cx + nw, self.cy + 0.3 * self.ry),
                       (cx + nw * 1.12, ty + 12), (cx - nw * 1.12, ty + 12)])
        self.neck = neck
        nk = self.add("neck", neck, self.skin, shadow=(nw * 0.55, 0))
        nk.details.append((m_and(neck, c.shift(self.head, 2.5, self.ry * 0.2)), shade(self.skin), 1.0))

        N = (cx - nw * 1.3, ty - tr)
        T = (cx - sw * 0.62, ty + 3)
        S = (cx - sw, ty + 32)
        B = (cx - sw * 1.04, SIZE + 8)
        left = chain(quad(N, (cx - sw * 0.34, ty - tr * 0.15), T), quad(T, (cx - sw * 0.98, ty + 5), S), [B])
        torso_pts = list(reversed(left)) + mirror(left, cx)
        torso = c.poly(torso_pts)
        self.torso = torso
        sleeveless = "sleeveless" in self.extras
        base = self.skin if sleeveless else self.primary
        tp = self.add("torso", torso, base, shadow=(sw * 0.26, 2))
        tp.details.append((m_and(torso, c.shift(m_or(self.head, neck), 4, 12)), shade(base), 1.0))
        self.torso_part = tp

        if sleeveless:
            # tank top over bare shoulders
            top = c.poly([(cx - sw * 0.55, SIZE + 8), (cx - sw * 0.5, ty + 30), (cx - nw * 2.2, ty - 2),
                          (cx - nw * 1.5, ty - 2), (cx, ty + 26), (cx + nw * 1.5, ty - 2), (cx + nw * 2.2, ty - 2),
                          (cx + sw * 0.5, ty + 30), (cx + sw * 0.55, SIZE + 8)])
            top = m_and(top, torso)
            self.add("torso_detail", top, self.primary, shadow=(sw * 0.14, 0), outline=DETAIL_W)
        elif "long_coat" in self.extras:
            inner = m_and(c.poly([(cx - nw * 0.9, ty - tr - 4), (cx + nw * 0.9, ty - tr - 4),
                                  (cx + nw * 0.75, SIZE + 8), (cx - nw * 0.75, SIZE + 8)]), torso)
            self.add("torso_detail", inner, self.secondary, shadow=(nw * 0.5, 0), outline=DETAIL_W)
            for s in (-1, 1):
                collar = c.poly([(cx + s * nw * 0.95, ty + 30), (cx + s * nw * 1.05, ty - tr - 6),
                                 (cx + s * nw * 2.1, self.cy + self.ry * 0.62), (cx + s * nw * 3.1, ty - 6),
                                 (cx + s * nw * 2.4, ty + 18)])
                self.add("torso_front", collar, self.primary, shadow=(nw * 0.5 * max(0, s) + 1.5, 2),
                         outline=DETAIL_W + 0.6)
            for k in range(3):
                y = ty + 36 + k * 15
                self.add("torso_front", c.circle(cx + nw * 1.25, y, 3.2), self.rim, shadow=None,
                         outline=DETAIL_W)
        elif "armor_plate" not in self.extras:
            vee = m_and(c.poly([(cx - nw * 1.45, ty - tr - 3), (cx + nw * 1.45, ty - tr - 3),
                                (cx + 5, ty + 44), (cx - 5, ty + 44)]), torso)
            self.add("torso_detail", vee, self.secondary, shadow=(nw * 0.6, 0), outline=DETAIL_W)
            # lapel seams
            for s in (-1, 1):
                seam = c.poly(ribbon([(cx + s * nw * 1.45, ty - tr - 1), (cx + s * 4, ty + 46), (cx + s * 2, SIZE + 8)],
                                     (2.4, 2.4)))
                tp.details.append((m_and(seam, torso), shade(self.primary, 0.55), 1.0))

        if "armor_plate" in self.extras:
            metal = self.secondary
            plate = m_and(c.poly(chain([(cx - sw * 0.66, SIZE + 8), (cx - sw * 0.7, ty + 26)],
                                       quad((cx - sw * 0.62, ty + 12), (cx, ty - 2), (cx + sw * 0.62, ty + 12)),
                                       [(cx + sw * 0.7, ty + 26), (cx + sw * 0.66, SIZE + 8)])), torso)
            pp = self.add("torso_detail", plate, metal, shadow=(sw * 0.3, 4), outline=DETAIL_W + 0.8)
            ridge = c.poly([(cx - 3.5, ty + 6), (cx + 3.5, ty + 6), (cx + 2.5, SIZE + 8), (cx - 2.5, SIZE + 8)])
            pp.details.append((m_and(ridge, plate), lighten(metal, 0.35), 1.0))
            for s in (-1, 1):
                for k in range(2):
                    x, y = cx + s * sw * 0.5, ty + 24 + k * 22
                    pp.details.append((c.circle(x, y, 2.6), shade(metal, 0.5), 1.0))
            gorget = c.poly([(cx - nw * 1.5, ty - tr - 2), (cx + nw * 1.5, ty - tr - 2),
                             (cx + nw * 1.9, ty + 10), (cx - nw * 1.9, ty + 10)])
            self.add("torso_detail", m_and(gorget, torso), shade(metal, 0.85), shadow=(nw * 0.6, 0), outline=DETAIL_W)

        if "sash" in self.extras:
            sash_col = self.pick_cloth(self.primary, base)
            s = c.poly(ribbon([(cx - sw * 0.78, ty + 10), (cx, ty + 46), (cx + sw * 0.9, SIZE + 10)], (21, 24)))
            s = m_and(s, torso)
            self.add("torso_front", s, sash_col, shadow=(0, 6), outline=DETAIL_W)

        if "shoulder_pads" in self.extras:
            pad_col = self.secondary if cdist(self.secondary, self.primary) > 0.12 else lighten(self.primary, 0.3)
            for s in (-1, 1):
                x = cx + s * sw * 0.8
                y = ty + 6
                lame = c.poly([(x - s * sw * 0.3, y + 14), (x + s * sw * 0.36, y + 10), (x + s * sw * 0.4, y + 40),
                               (x + s * sw * 0.1, y + 44), (x - s * sw * 0.24, y + 34)])
                lp = self.add("torso_front", lame, pad_col, shadow=(sw * 0.12, 5))
                lp.details.append((m_sub(lame, c.shift(lame, 0, -4)), shade(pad_col, 0.6), 1.0))
                dome = m_and(c.ellipse(x, y + 10, sw * 0.36, 28, s * 0.3), c.above(y + 24))
                pp = self.add("torso_front", dome, pad_col, shadow=(sw * 0.16, 6))
                pp.details.append((m_sub(dome, c.shift(dome, 5, 5)), lighten(pad_col, 0.3), 1.0))
                trim = m_sub(dome, c.shift(dome, 0, -4.5))
                pp.details.append((trim, self.rim if luma(self.rim) > 0.3 else shade(pad_col, 0.6), 1.0))
                for k in (-1, 1):
                    pp.details.append((c.circle(x + k * sw * 0.17, y + 14 - k * s * 4, 2.4), shade(pad_col, 0.5), 1.0))

        if "cape" in self.extras:
            cape_col = self.pick_cloth(self.primary)
            back = c.poly([(cx - sw * 1.18, SIZE + 8), (cx - sw * 0.95, ty + 4), (cx - nw * 2.6, self.cy + self.ry * 0.45),
                           (cx - nw * 1.4, self.cy + self.ry * 0.62), (cx + nw * 1.4, self.cy + self.ry * 0.62),
                           (cx + nw * 2.6, self.cy + self.ry * 0.45), (cx + sw * 0.95, ty + 4), (cx + sw * 1.18, SIZE + 8)])
            cp = self.add("back", back, shade(cape_col, 0.78), shadow=(sw * 0.2, 0))
            # mantle draped over the shoulders, clasped at the chest
            mantle = c.poly(chain(
                [(cx - sw * 1.02, ty + 44)],
                quad((cx - sw * 1.0, ty + 8), (cx - sw * 0.6, ty - tr - 4), (cx - nw * 1.35, ty - tr - 4)),
                [(cx - nw * 1.1, ty + 16), (cx + nw * 1.1, ty + 16)],
                quad((cx + nw * 1.35, ty - tr - 4), (cx + sw * 0.6, ty - tr - 4), (cx + sw * 1.0, ty + 8)),
                [(cx + sw * 1.02, ty + 44), (cx + sw * 0.6, ty + 30), (cx, ty + 30), (cx - sw * 0.6, ty + 30)]))
            mantle = m_sub(mantle, c.poly([(cx - nw * 1.1, ty - 40), (cx + nw * 1.1, ty - 40),
                                           (cx + nw * 1.1, ty + 12), (cx - nw * 1.1, ty + 12)]))
            if "shoulder_pads" not in self.extras:
                self.add("torso_front", mantle, cape_col, shadow=(sw * 0.2, 5))
            for s in (-1, 1):
                self.add("torso_front", c.circle(cx + s * nw * 1.5, ty + 22, 6.0), GOLD, shadow=(2.5, 2.5),
                         outline=DETAIL_W + 0.5).details.append((c.circle(cx + s * nw * 1.5, ty + 22, 3.0), self.rim, 1.0))

        if "scarf" in self.extras:
            sc = self.pick_cloth(self.primary, self.skin)
            if "sleeveless" in self.extras:
                sc = mix(self.rim, self.outline, 0.3)
            wrap = c.poly(chain(quad((cx - nw * 2.3, ty - tr + 4), (cx, ty + 22), (cx + nw * 2.3, ty - tr + 4)),
                                quad((cx + nw * 1.9, ty - tr - 14), (cx, ty - tr - 4), (cx - nw * 1.9, ty - tr - 14))))
            tail = c.poly(ribbon(resample(cubic((cx - nw * 0.8, ty + 4), (cx - nw * 1.3, ty + 26),
                                                (cx - sw * 0.5, ty + 30), (cx - sw * 0.62, SIZE + 10), n=40), 20),
                                 (17, 13)))
            self.add("torso_front", tail, shade(sc, 0.86), shadow=(5, 0))
            self.add("torso_front", wrap, sc, shadow=(nw * 0.8, 4))

        if "tail" in self.extras:
            tc = self.hair_col
            m, pts, ws = self.curve_band([(1.0, 2.6), (2.1, 2.3), (2.6, 1.0), (2.05, 0.05)], [0.5, 0.46, 0.34, 0.06])
            tip = m_and(m, self.c.above(pts[-7][1]))
            tpart = self.add("back", m, tc, shadow=(5, 2))
            tpart.details.append((tip, lighten(tc, 0.35) if luma(tc) < 0.6 else shade(tc, 0.85), 1.0))

        if "wings_small" in self.extras:
            for s in (-1, 1):
                w = c.poly([(cx + s * sw * 0.55, ty + 10), (cx + s * sw * 1.2, ty - 48),
                            (cx + s * sw * 1.05, ty - 18), (cx + s * sw * 1.25, ty - 26), (cx + s * sw * 0.9, ty + 20)])
                self.add("back", w, self.secondary, shadow=(6, 4))

        if "blade_hand" in self.extras:
            # the ki blade rises from a hand just out of frame, in front of the far shoulder
            spine = resample(quad((196, SIZE + 20), (236, 150), (246, 22), n=40), 24)
            ws = _interp([20, 22, 20, 16, 11, 6, 0.5], len(spine))
            core = c.poly(ribbon(spine, ws))
            p = self.add("torso_front", c.grow(core, 13), self.rim, outline=0, figure=False)
            p.energy = (c.shrink(core, 3.5), c.grow(core, 5))

    def build_head(self):
        c = self.c
        skin = self.skin
        # ears
        ears = m_or(self.E(-0.98, 0.14, 0.17, 0.24, -0.15), self.E(0.98, 0.14, 0.17, 0.24, 0.15))
        ep = self.add("ears", ears, skin, shadow=(2, 2))
        ep.details.append((m_or(self.E(-0.99, 0.16, 0.07, 0.12), self.E(0.99, 0.16, 0.07, 0.12)), shade(skin, 0.8), 1.0))
        self.ears = ears
        hp = self.add("head", self.head, skin, shadow=(self.rx * 0.2, self.ry * 0.04))
        self.head_part = hp
        self.face_features(hp)

    def face_features(self, hp):
        c = self.c
        skin = self.skin
        d = hp.details
        ink = mix(self.outline, shade(skin, 0.5), 0.25)
        # nose: shadow side only
        d.append((self.mp([(0.02, 0.28), (0.12, 0.46), (0.0, 0.5), (-0.05, 0.47)]), shade(skin, 0.78), 1.0))
        # mouth
        mv = self.variant_face()
        if mv == 1:
            mouth = self.band([(-0.2, 0.7), (0.05, 0.7), (0.24, 0.63)], 0.055, 0.04)
        elif mv == 2:
            mouth = self.band([(-0.22, 0.69), (0.22, 0.69)], 0.05)
            teeth = self.mp([(-0.17, 0.66), (0.17, 0.66), (0.15, 0.73), (-0.15, 0.73)])
            d.append((c.grow(teeth, 1.2), ink, 1.0))
            d.append((teeth, SCLERA, 1.0))
            mouth = None
        else:
            mouth = self.band([(-0.18, 0.69), (0.18, 0.68)], 0.05, 0.045)
        if mouth:
            d.append((mouth, ink, 1.0))
        if self.hair == "helm":
            return
        big = {"slim": 1.1, "standard": 1.0, "heavy": 0.92}.get(self.body, 1.0)
        tall = {"slim": 1.1, "standard": 1.0, "heavy": 0.86}.get(self.body, 1.0)
        brow_col = mix(self.hair_col, self.outline, 0.55)
        es = self.seed % 3
        brow_in = (-1.25, -1.05, -0.95)[es]
        for s in (-1, 1):
            ex, ey = self.cx + s * 0.41 * self.rx, self.cy + 0.1 * self.ry
            ew, eh = 0.22 * self.rx * big, 0.125 * self.ry * tall

            def L(u, v):
                return (ex + s * u * ew, ey + v * eh)

            sclera_pts = [L(*p) for p in EYE_SHAPES[es]]
            sclera = c.poly(sclera_pts)
            d.append((sclera, SCLERA, 1.0))
            iris = m_and(c.ellipse(*L(0.02, 0.02), 0.46 * ew, 0.9 * eh), sclera)
            d.append((iris, self.eyes, 1.0))
            d.append((m_and(iris, c.above(ey - eh * 0.15)), shade(self.eyes, 0.62), 1.0))
            d.append((m_and(c.ellipse(*L(0.02, 0.08), 0.2 * ew, 0.46 * eh), sclera), self.outline, 1.0))
            d.append((c.circle(*L(-0.14, -0.28), 0.15 * ew), WHITE, 1.0))
            lash = c.poly(ribbon(resample(chain(quad(L(-1.08, 0.3), L(-0.6, -0.95), L(0.3, -0.86)),
                                                quad(L(0.3, -0.86), L(0.95, -0.75), L(1.35, -0.15))), 16),
                                 [eh * w for w in _interp([0.3, 0.5, 0.55, 0.5, 0.12], 17)]))
            d.append((lash, self.outline, 1.0))
            d.append((c.poly(ribbon([L(-0.4, 0.62), L(0.3, 0.64), L(0.8, 0.3)], (eh * 0.14, eh * 0.1))),
                      mix(self.outline, skin, 0.45), 1.0))
            bw = (0.62, 0.5, 0.2) if self.body != "slim" else (0.46, 0.38, 0.14)
            if self.body == "heavy":
                bw = (0.8, 0.7, 0.3)
            brow = c.poly(ribbon(resample(quad(L(-1.05, brow_in), L(0.0, -2.05), L(1.2, -1.75)), 14),
                                 [eh * w for w in _interp(list(bw), 15)]))
            d.append((brow, brow_col, 1.0))

    def variant_face(self):
        return (self.seed // 3) % 3

    def build_extras_front(self):
        if "gauntlets" in self.extras:
            self.fist()

    def fist(self):
        """An armoured fist raised in the near corner."""
        c = self.c
        metal = self.secondary if cdist(self.secondary, self.primary) > 0.1 else lighten(self.primary, 0.3)
        x0, y0 = 34.0, 206.0
        rot = -0.18
        cr, sr = math.cos(rot), math.sin(rot)

        def R(x, y):
            return (x0 + x * cr - y * sr, y0 + x * sr + y * cr)

        cuff = c.poly([R(-30, 26), R(32, 26), R(38, 80), R(-36, 80)])
        self.add("front", cuff, shade(metal, 0.85), shadow=(9, 0))
        fingers = c.empty()
        for k in range(4):
            fx = -24 + k * 14.5
            fingers = m_or(fingers, c.poly([R(fx - 7.2, -24), R(fx + 7.2, -24), R(fx + 7.8, 6), R(fx - 7.8, 6)]),
                           c.ellipse(*R(fx, -23), 7.2, 5.5, rot))
        palm = c.poly([R(-32, -6), R(34, -6), R(36, 30), R(-33, 30)])
        fist = m_or(fingers, palm)
        fp = self.add("front", fist, metal, shadow=(10, 6))
        for k in range(1, 4):
            fx = -24 + k * 14.5 - 7.25
            fp.details.append((c.poly(ribbon([R(fx, -22), R(fx, 4)], (2.2, 2.2))), shade(metal, 0.55), 1.0))
        for k in range(4):
            fx = -24 + k * 14.5
            fp.details.append((c.ellipse(*R(fx - 1.5, -22), 3.6, 2.4, rot), lighten(metal, 0.4), 1.0))
        thumb = c.poly(chain(quad(R(-30, 8), R(-36, 26), R(-14, 26)), [R(16, 22), R(18, 12), R(-10, 6)]))
        self.add("front", thumb, metal, shadow=(0, 5), outline=DETAIL_W + 0.6).details.append(
            (c.circle(*R(6, 16), 3.0), self.rim, 1.0))
        band = c.poly([R(-31, 30), R(35, 30), R(35.5, 38), R(-31.5, 38)])
        self.add("front", band, self.rim if luma(self.rim) > 0.3 else lighten(metal, 0.3), shadow=(8, 0),
                 outline=DETAIL_W)

    # ------------------------------------------------------------ render
    def render(self):
        c = self.c
        c.set_background(background(self))
        rays(self)
        order = {name: i for i, name in enumerate(LAYERS)}
        parts = sorted(self.parts, key=lambda p: order[p.layer])
        sil = c.empty()
        for p in parts:
            if p.figure:
                sil = m_or(sil, p.mask)
        glow = self.look.get("glowOutline") and self.look.get("glowColor")
        if glow:
            c.paint(c.grow(sil, OUTLINE_W + 4.5), hexrgb(self.look["glowColor"]), 0.85)
        if self.silhouette:
            c.paint(c.grow(sil, OUTLINE_W + 5), self.rim, 0.25)
        if self.silhouette:
            c.paint(c.grow(sil, OUTLINE_W), self.outline)
        for p in parts:
            if p.outline and not self.silhouette:
                c.paint(c.grow(p.mask, p.outline), self.outline)
            if p.energy:
                core, g = p.energy
                c.paint(p.mask, self.rim, 0.3)
                c.paint(c.shrink(p.mask, 6), self.rim, 0.45)
                c.paint(g, lighten(self.rim, 0.2))
                c.paint(core, WHITE)
                continue
            c.paint(p.mask, p.color)
            if p.shadow is not None:
                if isinstance(p.shadow, tuple):
                    dx, dy = p.shadow
                    sm = m_sub(p.mask, c.shift(p.mask, -dx, -dy))
                else:
                    sm = p.shadow
                c.paint(sm, p.shade)
            for m, col, a in p.details:
                c.paint(m_and(m, p.mask) if p.layer != "back" else m, col, a)
        # rim light along the shadow side of the whole figure
        w = 4.5
        band = m_sub(sil, c.shift(sil, -w, w * 0.55))
        inner = m_sub(sil, c.shift(sil, -w * 0.5, w * 0.3))
        c.paint(band, self.rim, 0.55)
        c.paint(inner, lighten(self.rim, 0.25), 0.95)
        mark = self.av.get("mark", "")
        if mark:
            draw_mark(self, mark)
        return c.rgba_rows()


def _interp(keys, n):
    if n == 1:
        return [keys[0]]
    out = []
    for i in range(n):
        t = i / (n - 1) * (len(keys) - 1)
        k = min(int(t), len(keys) - 2)
        f = t - k
        out.append(keys[k] + (keys[k + 1] - keys[k]) * f)
    return out


# ---------------------------------------------------------------- background

def background(b):
    bg, edge, rim = hexrgb(b.av["background"]), hexrgb(b.av["backgroundEdge"]), b.rim
    hx, hy = b.cx, b.cy - 8
    rows = []
    rad = SIZE * 0.78
    glow_r = 96.0
    strength = 0.12 if b.silhouette else 0.34
    for y in range(SIZE):
        yy = y + 0.5
        row = []
        dy = yy - hy
        # storm light from above: a faint vertical lift towards the top
        lift = max(0.0, 1.0 - yy / SIZE) * 0.10
        for x in range(SIZE):
            dx = x + 0.5 - hx
            d2 = dx * dx + dy * dy
            d = math.sqrt(d2) / rad
            t = min(1.0, d)
            t = t * t * (3 - 2 * t)
            g = strength * math.exp(-d2 / (glow_r * glow_r))
            r0 = bg[0] + (edge[0] - bg[0]) * t
            g0 = bg[1] + (edge[1] - bg[1]) * t
            b0 = bg[2] + (edge[2] - bg[2]) * t
            r0 += (rim[0] - r0) * g + (255 - r0) * lift * 0.25
            g0 += (rim[1] - g0) * g + (255 - g0) * lift * 0.25
            b0 += (rim[2] - b0) * g + (255 - b0) * lift * 0.25
            row.append((int(r0 + 0.5), int(g0 + 0.5), int(b0 + 0.5)))
        rows.append(row)
    return rows


def rays(b):
    """Faint burst of light wedges behind the fighter."""
    c = b.c
    ox, oy = b.cx, b.cy - 10
    m = c.empty()
    n = 18
    for i in range(n):
        a0 = 2 * math.pi * (i + 0.15) / n - 0.08
        a1 = a0 + 2 * math.pi / n * 0.42
        m = m_or(m, c.poly([(ox, oy), (ox + 400 * math.cos(a0), oy + 400 * math.sin(a0)),
                            (ox + 400 * math.cos(a1), oy + 400 * math.sin(a1))]))
    col = lighten(b.rim, 0.3)
    c.paint(m_sub(m, c.circle(ox, oy, 30)), col, 0.05 if b.silhouette else 0.075)
    # storm streaks: a few diagonal slashes at the edges
    for (x, y, l) in ((18, 40, 60), (226, 60, 44), (30, 200, 40), (236, 214, 52)):
        s = c.poly(ribbon([(x - l * 0.35, y + l * 0.5), (x + l * 0.35, y - l * 0.5)], (3.0, 0.3)))
        c.paint(s, col, 0.12)


def draw_mark(b, mark):
    c = b.c
    if mark == "?":
        cx, cy = b.cx, b.cy + 0.02 * b.ry
        s = b.ry * 0.9
        hook = resample(chain([(math.cos(t) * 0.34, -0.38 + math.sin(t) * 0.34)
                               for t in [math.radians(a) for a in range(200, 361, 8)]],
                              quad((0.34, -0.38), (0.32, -0.12), (0.06, -0.02)), [(0.0, 0.04), (0.0, 0.2)]), 30)
        pts = [(cx + x * s, cy + y * s) for x, y in hook]
        glyph = m_or(c.stroke(pts, 0.2 * s), c.circle(cx, cy + 0.45 * s, 0.13 * s))
        col = lighten(b.rim, 0.55)
        c.paint(c.grow(glyph, 5), b.rim, 0.35)
        c.paint(c.grow(glyph, 2.5), b.outline)
        c.paint(glyph, col)
        c.paint(m_sub(glyph, c.shift(glyph, -3, -3)), b.rim)
    else:
        # any other mark: a small diamond emblem on the chest
        x, y = b.cx, b.ty + 34
        gem = c.poly([(x, y - 11), (x + 9, y), (x, y + 11), (x - 9, y)])
        c.paint(c.grow(gem, 2), b.outline)
        c.paint(gem, b.rim)
        c.paint(m_sub(gem, c.shift(gem, -3, 0)), lighten(b.rim, 0.5))


# ---------------------------------------------------------------- hair

def cap(b, scale=1.1, yoff=-0.04):
    return b.E(0.0, yoff, scale, scale)


def hair_part(b, mask, layer="hair", col=None, shadow=None, outline=OUTLINE_W):
    col = col or b.hair_col
    p = b.add(layer, mask, col, shadow=shadow or (b.rx * 0.22, b.ry * 0.08), outline=outline)
    if layer == "hair":
        # cast shadow of the hair onto the brow and the shine on the crown
        b.head_part.details.append((m_sub(b.c.shift(mask, 2.5, 5.0), mask), shade(b.skin), 1.0))
        hl = m_sub(m_and(mask, b.c.shift(mask, 4.5, 5.0)), b.c.shift(mask, 9.0, 9.5))
        p.details.append((m_and(hl, b.c.above(b.cy - 0.1 * b.ry)), lighten(col, 0.28) if luma(col) < 0.75 else WHITE, 0.7))
    return p


def sideburns(b, bottom=0.3, width=0.2):
    """Tapered locks in front of the ears, kept on the head's own edge."""
    return m_and(b.mp_sym([(-1.08, -0.5), (-1.08 + width * 1.2, -0.5), (-0.9, bottom - 0.12), (-1.0, bottom)]),
                 b.c.grow(b.head, 0.5))


def fringe(b, tips, base=-0.55):
    """Downward locks over the brow: tips are (a, b) points, bases span between them."""
    m = b.c.empty()
    xs = [-1.0] + [t[0] for t in tips] + [1.0]
    for i, (a, bb) in enumerate(tips):
        l = (xs[i] + a) / 2 - 0.05
        r = (a + xs[i + 2]) / 2 + 0.05
        m = m_or(m, b.mp([(l, base), (r, base), (a, bb)]))
    return m


def spikes(b, origin, specs, base_w):
    """Triangular spikes from origin (head units): specs of (angle deg, length in ry), base width in rx."""
    ox, oy = b.P(*origin)
    m = b.c.empty()
    for ang, ln in specs:
        t = math.radians(ang)
        ux, uy = math.cos(t), -math.sin(t)
        tip = (ox + ux * ln * b.ry, oy + uy * ln * b.ry)
        bx, by = ox + ux * 0.25 * b.ry, oy + uy * 0.25 * b.ry
        w = base_w * b.rx / 2
        m = m_or(m, b.c.poly([(bx - uy * w, by + ux * w), tip, (bx + uy * w, by - ux * w),
                              (ox - ux * 0.1 * b.ry, oy - uy * 0.1 * b.ry)]))
    return m


def hair_spikes_up(b):
    v = b.variant
    if v % 2 == 0:
        specs = [(166, 1.0), (138, 1.35), (108, 1.55), (80, 1.5), (52, 1.3), (24, 1.0)]
        lean = -5
    else:
        specs = [(170, 0.95), (144, 1.3), (117, 1.5), (92, 1.4), (66, 1.45), (40, 1.2), (14, 0.95)]
        lean = 6
    specs = [(a + lean, l) for a, l in specs]
    m = m_or(spikes(b, (0.0, -0.5), specs, 0.9 if v % 2 == 0 else 0.78),
             m_and(cap(b, 1.12), b.c.above(b.cy - 0.4 * b.ry)),
             fringe(b, [(-0.6, -0.2), (-0.14, -0.14), (0.34, -0.22), (0.72, -0.3)], base=-0.62),
             sideburns(b, 0.28))
    hair_part(b, m)


def hair_spikes_back(b):
    v = b.variant
    right = [(38, 1.55), (16, 1.9), (-6, 1.95), (-28, 1.62)]
    if v == 1:
        right = [(30, 1.7), (4, 2.0), (-22, 1.85), (-44, 1.5)]
    elif v == 2:
        right = [(46, 1.45), (24, 1.85), (2, 2.05), (-20, 1.8), (-40, 1.4)]
    left = [(180 - a, l * (0.92 if v == 2 else 1.0)) for a, l in right]
    m = m_or(spikes(b, (0.35, -0.55), right, 0.72), spikes(b, (-0.35, -0.55), left, 0.72),
             spikes(b, (0.0, -0.5), [(70, 1.0), (110, 1.0)], 0.8),
             m_and(cap(b, 1.1), b.c.above(b.cy - 0.52 * b.ry)),
             b.mp([(-0.3, -0.7), (0.3, -0.7), (0.0, -0.4)]),
             sideburns(b, 0.22, 0.16))
    hair_part(b, m)


def hair_crest(b):
    v = b.variant
    s = -1 if v == 1 else 1
    base = m_or(m_and(cap(b, 1.08), b.c.above(b.cy - 0.5 * b.ry)), sideburns(b, 0.25))
    if v == 2:
        # swept straight back: a long blade of hair over the crown
        crest = [(-0.55, -0.45), (-0.75, -1.0), (-0.2, -1.5), (0.8, -1.75), (1.7, -1.55), (0.95, -1.25),
                 (1.25, -1.1), (0.7, -0.85), (0.6, -0.55)]
    else:
        crest = [(-0.7, -0.4), (-0.95, -0.95), (-0.7, -1.55), (0.05, -1.98), (0.62, -1.92), (0.25, -1.62),
                 (0.55, -1.45), (0.85, -0.95), (0.62, -0.5)]
    crest = [(a * s, bb) for a, bb in crest]
    m = m_or(base, b.mp(crest), fringe(b, [(-0.5 * s, -0.25), (0.05 * s, -0.4)], base=-0.6))
    if v == 1:
        m = m_or(m, b.mp([(0.5, -0.6), (1.25, -0.9), (1.15, -0.2), (0.95, -0.35)]))
    hair_part(b, m)


def hair_mohawk(b):
    v = b.variant
    stub = mix(b.skin, b.hair_col, 0.35)
    b.head_part.details.append((m_and(cap(b, 1.0), b.c.above(b.cy - 0.3 * b.ry)), stub, 1.0))
    if v == 0:
        ridge = [(-0.24, -0.62), (-0.3, -1.2), (-0.18, -1.7), (0.02, -1.98), (0.2, -1.7), (0.3, -1.2), (0.24, -0.62)]
        m = b.mp(ridge)
    else:
        m = m_or(b.mp([(-0.26, -0.6), (-0.3, -1.1), (0.3, -1.1), (0.26, -0.6)]),
                 spikes(b, (0.0, -0.95), [(130, 0.85), (105, 1.0), (85, 1.05), (62, 0.9)], 0.36))
    hair_part(b, m, shadow=(b.rx * 0.16, 0))


def hair_ponytail(b):
    v = b.variant
    s = -1 if v == 1 else 1
    base = m_or(m_and(cap(b, 1.09), b.c.above(b.cy - 0.3 * b.ry)), sideburns(b, 0.45, 0.22))
    fr = b.mp([(a * s, bb) for a, bb in [(-1.0, -0.35), (-0.95, 0.05), (-0.55, -0.2), (-0.05, -0.4),
                                          (0.5, -0.55), (1.0, -0.45), (0.6, -0.8)]])
    m = m_or(base, fr)
    if v == 2:
        ctrl = [(0.7, 0.25), (1.35, 0.35), (1.55, 0.9), (1.3, 1.55)]
        ws = [0.34, 0.4, 0.3, 0.05]
        tie_at = (0.82, 0.27)
    elif v == 3:
        ctrl = [(0.1, -1.0), (1.1, -1.9), (2.05, -0.8), (1.75, 1.1)]
        ws = [0.42, 0.55, 0.46, 0.06]
        tie_at = (0.1, -1.02)
    else:
        ctrl = [(0.55, -0.85), (1.65, -1.0), (1.85, 0.45), (1.35, 1.55)]
        ws = [0.4, 0.52, 0.4, 0.05]
        tie_at = (0.6, -0.86)
    ctrl = [(a * s, bb) for a, bb in ctrl]
    tail, _, _ = b.curve_band(ctrl, ws)
    hair_part(b, tail, layer="back")
    hair_part(b, m)
    tx, ty = b.P(tie_at[0] * s, tie_at[1])
    b.add("back" if v == 2 else "hair", b.c.ellipse(tx, ty, 0.16 * b.rx, 0.12 * b.ry, 0.6 * s), b.pick_cloth(b.hair_col), shadow=(2, 2),
          outline=DETAIL_W + 0.5)


def hair_topknot(b):
    stub = mix(b.skin, b.hair_col, 0.45)
    b.head_part.details.append((m_and(cap(b, 1.0), b.c.above(b.cy - 0.35 * b.ry)), stub, 1.0))
    top = m_or(m_and(cap(b, 1.06), b.c.above(b.cy - 0.62 * b.ry)), b.mp([(-0.5, -0.66), (0.5, -0.66), (0.0, -0.48)]))
    knot = b.E(0.0, -1.25, 0.36, 0.32)
    hair_part(b, m_or(top, knot))
    b.add("hair", b.mp([(-0.24, -1.0), (0.24, -1.0), (0.2, -0.88), (-0.2, -0.88)]), b.pick_cloth(b.hair_col),
          shadow=(2, 1), outline=DETAIL_W)


def hair_long_flow(b):
    v = b.variant
    back = m_or(cap(b, 1.16, -0.06), b.mp([(-1.15, -0.2), (-1.5, 1.3), (-1.62, 2.5), (1.62, 2.5), (1.5, 1.3), (1.15, -0.2)]))
    hair_part(b, back, layer="back", shadow=(b.rx * 0.3, 0))
    base = m_and(cap(b, 1.1), b.c.above(b.cy - 0.4 * b.ry))
    if v == 1:
        fr = b.mp([(-1.02, -0.45), (-0.9, 0.0), (-0.5, -0.3), (0.1, -0.18), (0.7, -0.3), (1.0, 0.05), (1.02, -0.6)])
    elif v == 2:
        fr = b.mp([(-1.0, -0.5), (1.0, -0.5), (0.95, -0.22), (-0.95, -0.22)])
    else:
        fr = m_and(b.mp([(-1.3, -0.7), (1.3, -0.7), (1.3, 0.1), (0.9, 0.05), (0.55, -0.32), (0.0, -0.6), (-0.55, -0.32),
                         (-0.9, 0.05), (-1.3, 0.1)]), cap(b, 1.1))
    locks = b.c.empty()
    for s in (-1, 1):
        lock = b.curve_band([(s * 0.86, -0.45), (s * 1.22, 0.4), (s * 1.0, 1.3), (s * 1.4, 2.5)],
                            [0.3, 0.5, 0.52, 0.42, 0.1])[0]
        locks = m_or(locks, lock)
    locks = m_sub(locks, m_and(b.c.shrink(b.head, 0.5), b.c.below(b.cy - 0.1 * b.ry)))
    hair_part(b, m_or(base, fr, locks))
    if v == 2:
        for s in (-1, 1):
            x, y = b.P(s * 0.78, -0.42)
            b.add("front", b.c.poly(star_pts(x, y, 6.5, 2.6, 4)), lighten(b.rim, 0.3), shadow=None, outline=DETAIL_W)


def hair_bob(b):
    v = b.variant
    outer = m_or(cap(b, 1.18, -0.05), b.mp([(-1.18, -0.1), (1.18, -0.1), (1.16, 0.72), (0.9, 0.86), (-0.9, 0.86),
                                           (-1.16, 0.72)]))
    if v == 1:
        window = b.mp([(-0.84, -0.5), (0.0, -0.3), (0.84, -0.05), (0.86, 0.5), (0.6, 1.2), (-0.6, 1.2), (-0.86, 0.5)])
    else:
        window = b.mp([(-0.84, -0.3), (0.84, -0.3), (0.86, 0.5), (0.6, 1.2), (-0.6, 1.2), (-0.86, 0.5)])
    m = m_sub(outer, window)
    hair_part(b, m, shadow=(b.rx * 0.26, b.ry * 0.05))


def hair_braids(b):
    base = m_or(m_and(cap(b, 1.09), b.c.above(b.cy - 0.42 * b.ry)), sideburns(b, 0.3, 0.18),
                b.mp([(-1.0, -0.5), (-0.05, -0.62), (-0.7, -0.2)]), b.mp([(1.0, -0.5), (0.05, -0.62), (0.7, -0.2)]))
    hair_part(b, base)
    tie = b.pick_cloth(b.hair_col)
    for s in (-1, 1):
        links = b.c.empty()
        for k in range(6):
            a = s * (0.98 + 0.05 * k + (0.05 if k % 2 else 0.0))
            links = m_or(links, b.E(a, 0.42 + 0.3 * k, 0.23, 0.19, s * 0.5))
        hair_part(b, links, layer="front", shadow=(b.rx * 0.1, b.ry * 0.05))
        b.add("front", b.E(s * 1.26, 2.18, 0.16, 0.08), tie, shadow=(2, 1), outline=DETAIL_W)
        b.add("front", b.mp([(s * 1.15, 2.25), (s * 1.38, 2.25), (s * 1.32, 2.6), (s * 1.22, 2.5), (s * 1.12, 2.6)]),
              b.hair_col, shadow=(2, 0), outline=DETAIL_W + 0.5)


def hair_hood(b):
    v = b.variant
    hood = b.primary if cdist(b.primary, b.rim) > 0.0 else b.secondary
    if v == 1:
        outer = [(-1.5, 2.2), (-1.38, 0.3), (-1.12, -0.9), (-0.95, -1.75), (-0.4, -1.15), (0.4, -1.15),
                 (0.95, -1.75), (1.12, -0.9), (1.38, 0.3), (1.5, 2.2)]
    elif v == 2:
        outer = [(-1.5, 2.2), (-1.38, 0.3), (-1.1, -0.85), (-0.5, -1.4), (0.0, -1.95), (0.5, -1.4), (1.1, -0.85),
                 (1.38, 0.3), (1.5, 2.2)]
    else:
        outer = [(-1.5, 2.2), (-1.38, 0.3), (-1.1, -0.8), (-0.45, -1.35), (0.45, -1.55), (1.15, -1.95),
                 (1.1, -1.2), (1.38, 0.3), (1.5, 2.2)]
    om = b.mp(outer)
    opening = m_or(b.E(0.0, 0.15, 0.94, 0.98), b.mp([(-0.94, 0.15), (0.94, 0.15), (0.7, 1.6), (-0.7, 1.6)]))
    opening = m_and(opening, b.c.above(b.ty + 16))
    b.add("back", om, shade(hood, 0.42), shadow=None)
    front = m_sub(om, opening)
    fp = b.add("hair", front, hood, shadow=(b.rx * 0.3, b.ry * 0.05))
    trim = m_and(m_sub(b.c.grow(opening, 4.5), opening), om)
    fp.details.append((trim, b.pick_cloth(hood), 1.0))
    fp.details.append((m_and(m_sub(b.c.grow(opening, 4.5), opening), b.c.shift(m_sub(b.c.grow(opening, 4.5), opening), -2, -2)),
                       shade(b.pick_cloth(hood)), 1.0))
    fr = fringe(b, [(-0.5, -0.4), (-0.05, -0.3), (0.45, -0.45)], base=-0.85)
    hair_part(b, m_and(fr, b.head), outline=DETAIL_W + 0.5)
    b.head_part.details.append((m_and(b.head, b.c.shift(front, 0, 6)), shade(b.skin, 0.62), 0.8))
    if v == 2:
        mask = b.mp([(-0.98, 0.3), (0.98, 0.3), (0.9, 0.8), (0.0, 1.12), (-0.9, 0.8)])
        b.add("hair", m_and(mask, b.c.grow(b.head, 1.5)), b.secondary, shadow=(b.rx * 0.25, 0), outline=DETAIL_W + 0.8)


def hair_horns(b):
    v = b.variant
    horn = mix(BONE, b.hair_col, 0.18)
    base = m_or(m_and(cap(b, 1.08), b.c.above(b.cy - 0.42 * b.ry)), sideburns(b, 0.25),
                fringe(b, [(-0.45, -0.22), (0.1, -0.3), (0.55, -0.2)], base=-0.55))
    hair_part(b, base)
    for s in (-1, 1):
        if v == 0:
            ctrl = [(s * 0.62, -0.74), (s * 1.7, -1.45), (s * 2.15, -0.35), (s * 1.55, 0.2)]
            ws = [0.46, 0.4, 0.28, 0.06]
        else:
            ctrl = [(s * 0.58, -0.78), (s * 1.4, -0.95), (s * 1.45, -1.6), (s * 1.05, -2.0)]
            ws = [0.42, 0.34, 0.2, 0.04]
        m, pts, wsp = b.curve_band(ctrl, ws)
        hp = b.add("hair", m, horn, shadow=(4.5, 4.5))
        for k in range(3, len(pts) - 4, 4):
            a, c2 = pts[k - 1], pts[k + 1]
            dx, dy = c2[0] - a[0], c2[1] - a[1]
            dd = math.hypot(dx, dy) or 1.0
            nx, ny = -dy / dd, dx / dd
            w = wsp[k] * b.rx * 0.6
            p = pts[k]
            hp.details.append((b.c.poly(ribbon([(p[0] - nx * w, p[1] - ny * w), (p[0] + nx * w, p[1] + ny * w)],
                                               (1.6, 1.6))), shade(horn, 0.62), 1.0))
    if v == 0:
        band = m_and(cap(b, 1.12), m_and(b.c.below(b.cy - 0.74 * b.ry), b.c.above(b.cy - 0.46 * b.ry)))
        metal = b.pick_cloth(b.hair_col, horn)
        bp = b.add("hair", band, metal, shadow=(6, 2))
        bp.details.append((b.E(0.0, -0.6, 0.11, 0.1), b.rim, 1.0))


def hair_helm(b):
    metal = b.secondary if luma(b.secondary) > 0.25 else lighten(b.secondary, 0.25)
    sub = b.sub
    dome = m_or(m_and(b.E(0.0, -0.1, 1.13, 1.1), b.c.above(b.cy + 0.42 * b.ry)),
                b.mp_sym([(-1.13, -0.1), (-1.12, 0.42), (-0.78, 0.78), (-0.62, 0.5), (-0.6, 0.3)]))
    if b.variant == 1:
        dome = m_or(dome, b.mp_sym([(-0.95, -0.55), (-1.75, -1.3), (-1.55, -0.6), (-1.2, -0.1)]))
    hp = b.add("hair", dome, metal, shadow=(b.rx * 0.3, b.ry * 0.06))
    visor = b.mp([(-0.86, -0.06), (0.86, -0.06), (0.78, 0.26), (0.0, 0.36), (-0.78, 0.26)])
    hp.details.append((visor, shade(metal, 0.28), 1.0))
    for s in (-1, 1):
        eye = b.mp([(s * 0.16, 0.1), (s * 0.62, 0.0), (s * 0.58, 0.16), (s * 0.2, 0.22)])
        hp.details.append((b.c.grow(eye, 2.0), b.rim, 0.55))
        hp.details.append((eye, lighten(b.eyes, 0.35), 1.0))
    brow = b.mp([(-1.2, -0.32), (1.2, -0.32), (1.12, -0.1), (-1.12, -0.1)])
    bp = b.add("hair", m_and(brow, b.c.grow(dome, 3.5)), shade(metal, 0.88), shadow=(8, 3), outline=DETAIL_W + 0.8)
    if sub == 1:
        bp.details.append((b.mp([(-1.2, -0.24), (1.2, -0.24), (1.2, -0.18), (-1.2, -0.18)]), b.rim, 1.0))
    elif b.variant == 0:
        fin = b.mp([(-0.14, -1.08), (-0.08, -1.55), (0.1, -1.75), (0.16, -1.08)])
        b.add("back", fin, b.primary if cdist(b.primary, metal) > 0.1 else shade(metal), shadow=(3, 0))
    if sub == 2:
        for s in (-1, 1):
            hp.details.append((b.E(s * 0.72, -0.62, 0.08, 0.07), lighten(metal, 0.45), 1.0))
            hp.details.append((b.E(s * 0.35, -0.85, 0.08, 0.07), lighten(metal, 0.45), 1.0))


def hair_crown(b):
    v = b.variant
    gold = mix(b.secondary, GOLD, 0.55)
    if v == 0:
        back = m_or(cap(b, 1.2, -0.04), b.mp([(-1.2, -0.1), (-1.42, 1.2), (-1.1, 1.7), (1.1, 1.7), (1.42, 1.2), (1.2, -0.1)]))
    else:
        back = m_or(cap(b, 1.15, -0.04), spikes(b, (0.0, -0.3), [(200, 1.5), (175, 1.55), (5, 1.55), (-20, 1.5)], 0.7))
    hair_part(b, back, layer="back", shadow=(b.rx * 0.3, 0))
    base = m_or(m_and(cap(b, 1.1), b.c.above(b.cy - 0.42 * b.ry)), sideburns(b, 0.3),
                fringe(b, [(-0.6, -0.2), (-0.15, -0.32), (0.35, -0.25), (0.75, -0.3)], base=-0.6))
    hair_part(b, base)
    n = 5 if v == 0 else 7
    top = []
    for i in range(n * 2 + 1):
        a = -0.8 + 1.6 * i / (n * 2)
        arc = -0.86 - 0.16 * math.cos(a * 1.6)
        if i % 2 == 1:
            k = (i - 1) // 2
            h = 0.52 if v == 0 else 0.34
            h *= 1.0 - 0.35 * abs(k - (n - 1) / 2) / ((n - 1) / 2)
            top.append((a, arc - h))
        else:
            top.append((a, arc - 0.02))
    band = [(0.8, -0.62), (0.0, -0.8), (-0.8, -0.62)]
    crown = b.mp(top + band)
    cp = b.add("hair", crown, gold, shadow=(b.rx * 0.25, 3))
    cp.details.append((b.mp([(-0.8, -0.74), (0.0, -0.92), (0.8, -0.74), (0.8, -0.66), (0.0, -0.84), (-0.8, -0.66)]),
                       shade(gold, 0.7), 1.0))
    gem = b.mp([(0.0, -1.12), (0.12, -0.98), (0.0, -0.84), (-0.12, -0.98)])
    cp.details.append((b.c.grow(gem, 1.2), b.outline, 1.0))
    cp.details.append((gem, b.rim, 1.0))


def hair_bald(b):
    v = b.variant
    hp = b.head_part
    hi = m_and(m_sub(b.head, b.c.shift(b.head, 5, 6)), b.c.above(b.cy - 0.2 * b.ry))
    hp.details.append((hi, lighten(b.skin, 0.22), 1.0))
    hp.details.append((b.band([(-0.3, -0.78), (0.0, -0.82), (0.3, -0.78)], 0.03), shade(b.skin, 0.8), 1.0))
    if v == 0:
        beard = m_sub(b.mp([(-1.0, 0.15), (-0.9, 0.72), (-0.45, 1.2), (0.0, 1.32), (0.45, 1.2), (0.9, 0.72), (1.0, 0.15),
                            (0.78, 0.32), (0.3, 0.52), (-0.3, 0.52), (-0.78, 0.32)]),
                      b.mp([(-0.24, 0.62), (0.24, 0.62), (0.18, 0.78), (-0.18, 0.78)]))
        hair_part(b, beard, layer="hair", shadow=(b.rx * 0.25, 0), outline=DETAIL_W + 0.6)
    elif v == 1:
        scar = b.band([(0.12, -0.42), (0.38, -0.05), (0.62, 0.34)], 0.07, 0.04)
        hp.details.append((scar, lighten(b.skin, 0.35), 1.0))
        for s in (-1, 1):
            b.add("front", b.c.ellipse(*b.P(s * 1.02, 0.42), 3.0, 3.6), GOLD, shadow=(1.5, 1.5), outline=DETAIL_W)
    else:
        for s in (-1, 1):
            m = b.curve_band([(s * 0.08, 0.56), (s * 0.5, 0.5), (s * 0.7, 0.85), (s * 0.62, 1.35)], [0.14, 0.16, 0.1, 0.03])[0]
            hair_part(b, m, layer="hair", shadow=(3, 0), outline=DETAIL_W + 0.6)


def hair_bandana(b):
    v = b.variant
    cloth = b.pick_cloth(b.hair_col, b.skin)
    s = -1 if v == 0 else 1
    if v == 0:
        tuft = m_or(m_and(cap(b, 1.1), b.c.above(b.cy - 0.6 * b.ry)),
                    spikes(b, (0.0, -0.6), [(140, 0.75), (110, 0.85), (80, 0.8), (50, 0.7)], 0.5), sideburns(b, 0.25))
        hair_part(b, tuft)
        band = m_and(cap(b, 1.13), m_and(b.c.below(b.cy - 0.72 * b.ry), b.c.above(b.cy - 0.38 * b.ry)))
    else:
        locks = m_or(b.mp_sym([(-1.05, -0.4), (-0.82, -0.4), (-0.86, 0.55), (-1.1, 0.75)]))
        hair_part(b, locks)
        band = m_or(m_and(cap(b, 1.14), b.c.above(b.cy - 0.36 * b.ry)))
    bp = b.add("hair", band, cloth, shadow=(b.rx * 0.26, 3))
    b.head_part.details.append((m_sub(b.c.shift(band, 2, 5), band), shade(b.skin), 1.0))
    kx, ky = b.P(s * 1.08, -0.55)
    knot = b.c.ellipse(kx, ky, 0.2 * b.rx, 0.16 * b.ry)
    ends = m_or(b.curve_band([(s * 1.1, -0.55), (s * 1.5, -0.75), (s * 1.7, -0.4), (s * 2.0, -0.45)], [0.28, 0.26, 0.22, 0.04])[0],
                b.curve_band([(s * 1.1, -0.5), (s * 1.45, -0.1), (s * 1.55, 0.25), (s * 1.85, 0.4)], [0.26, 0.22, 0.2, 0.04])[0])
    b.add("back", ends, shade(cloth, 0.86), shadow=(3, 3))
    b.add("hair", knot, cloth, shadow=(3, 3), outline=DETAIL_W + 0.8)
    if v == 1:
        for k in range(4):
            bp.details.append((b.E(-0.55 + 0.36 * k, -0.75 + 0.1 * (k % 2), 0.07, 0.06), lighten(cloth, 0.5), 1.0))


def hair_cap(b):
    v = b.variant
    cap_col = b.primary if cdist(b.primary, b.hair_col) > 0.1 else b.secondary
    trim = b.pick_cloth(cap_col)
    under = m_or(sideburns(b, 0.22), fringe(b, [(-0.55, -0.3), (-0.15, -0.22), (0.3, -0.32)], base=-0.5))
    if v == 1:
        under = m_or(under, spikes(b, (-0.9, -0.35), [(175, 0.75), (200, 0.62), (150, 0.6)], 0.5),
                     spikes(b, (0.9, -0.35), [(5, 0.75), (-20, 0.62), (30, 0.6)], 0.5))
    hair_part(b, under)
    if v == 3:
        dome = m_or(m_and(b.E(0.0, -0.25, 1.1, 1.12), b.c.above(b.cy - 0.38 * b.ry)),
                    b.mp([(-0.6, -1.1), (0.3, -1.45), (0.9, -1.2), (0.95, -0.6)]))
        dp = b.add("hair", dome, cap_col, shadow=(b.rx * 0.28, 4))
        fold = m_and(b.E(0.0, -0.2, 1.16, 1.1), m_and(b.c.below(b.cy - 0.62 * b.ry), b.c.above(b.cy - 0.34 * b.ry)))
        b.add("hair", fold, trim, shadow=(b.rx * 0.22, 2), outline=DETAIL_W + 0.6)
        b.add("hair", b.E(0.95, -1.25, 0.26, 0.24), trim, shadow=(4, 4))
        b.head_part.details.append((m_sub(b.c.shift(fold, 2, 5), fold), shade(b.skin), 1.0))
        return
    dome = m_and(b.E(0.0, -0.1, 1.1, 1.08), b.c.above(b.cy - 0.44 * b.ry))
    dp = b.add("hair", dome, cap_col, shadow=(b.rx * 0.28, 4))
    dp.details.append((b.band([(0.0, -1.15), (0.0, -0.5)], 0.05), shade(cap_col, 0.7), 1.0))
    dp.details.append((b.E(0.0, -1.14, 0.1, 0.06), trim, 1.0))
    band = m_and(dome, b.c.below(b.cy - 0.6 * b.ry))
    dp.details.append((band, trim, 1.0))
    if v == 2:
        strap = m_and(b.E(0.0, -0.1, 1.12, 1.1), m_and(b.c.below(b.cy - 0.78 * b.ry), b.c.above(b.cy - 0.66 * b.ry)))
        dp.details.append((strap, b.outline, 1.0))
        for s in (-1, 1):
            ring = b.E(s * 0.4, -0.72, 0.3, 0.25)
            b.add("hair", ring, b.secondary, shadow=(3, 3), outline=DETAIL_W + 0.8).details.append(
                (b.E(s * 0.4, -0.72, 0.19, 0.15), mix(b.rim, WHITE, 0.25), 1.0))
            b.parts[-1].details.append((b.E(s * 0.4 - 0.07, -0.78, 0.06, 0.05), WHITE, 1.0))
    brim = m_and(b.E(0.0, -0.42, 1.3, 0.26), b.c.below(b.cy - 0.48 * b.ry))
    bp = b.add("hair", brim, shade(cap_col, 0.85), shadow=(0, 3))
    b.head_part.details.append((m_and(b.head, b.c.shift(brim, 0, 7)), shade(b.skin, 0.7), 0.9))


def hair_short(b):
    hair_part(b, m_or(m_and(cap(b, 1.08), b.c.above(b.cy - 0.45 * b.ry)), sideburns(b, 0.25)))


HAIR_STYLES = {
    "spikes_up": hair_spikes_up, "spikes_back": hair_spikes_back, "crest": hair_crest, "mohawk": hair_mohawk,
    "ponytail": hair_ponytail, "topknot": hair_topknot, "long_flow": hair_long_flow, "bob": hair_bob,
    "braids": hair_braids, "hood": hair_hood, "horns": hair_horns, "helm": hair_helm, "crown": hair_crown,
    "bald": hair_bald, "bandana": hair_bandana, "cap": hair_cap,
}


def render_avatar(av, look, variant, sub):
    return Bust(av, look, variant, sub).build().render()
