"""Menu art: backdrops, loading pictures, selection-grid frames, mode and booster icons,
badges and 9-slice panel pieces.

The backdrops paint the world of the arenas: a ring of floating rock arenas over the storm sea,
kept desaturated and dark so that the interface reads over them. Their sky is computed per pixel
at a fifth of the size and scaled up (clouds are soft anyway); the sea and the silhouettes are
drawn at full size. Small pieces share the icons' cel language (flat base, shadow side, dark
outline grown behind). Everything is seeded by name, so the output repeats byte for byte.
"""

import math
import struct
import zlib

from raster import (Canvas, chain, hexrgb, lighten, m_and, m_or, m_sub, mix, quad, ribbon, shade, star_pts)
import avatars
import icons

INK = icons.INK
WHITE = icons.WHITE
GOLD = hexrgb("#ffc63a")      # the interface's one accent
TRIAL = hexrgb("#7f6cff")     # locked but trial-able
AZURE = hexrgb("#3aa8f0")
EMBER = hexrgb("#f0703a")
W, H = 1280, 720
LOW = 5                       # sky computed at W/LOW x H/LOW


# ---------------------------------------------------------------- determinism helpers

def h01(*v):
    """Hash of integers to [0, 1)."""
    return zlib.crc32(struct.pack(">%di" % len(v), *v)) / 4294967296.0


class Rng:
    """Small LCG; the same sequence on every platform and Python version."""

    def __init__(self, seed):
        self.s = zlib.crc32(seed.encode("utf-8")) or 1

    def __call__(self, lo=0.0, hi=1.0):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return lo + (hi - lo) * (self.s / 2147483648.0)


def smooth(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


# ---------------------------------------------------------------- noise and the sky

def fbm(gw, gh, seed, cells, octaves, warp=None):
    """Value-noise fBm on a gw x gh grid, normalised to 0..1. `warp(x, y)` bends the lookup."""
    out = [[0.0] * gw for _ in range(gh)]
    amp, total = 1.0, 0.0
    for o in range(octaves):
        cx = cells * (2 ** o)
        cy = max(1, int(round(cx * gh / gw)))
        # periodic lattice: warped lookups wrap without a seam
        lat = [[h01(seed, o, i % cx, j % cy) for i in range(cx + 2)] for j in range(cy + 2)]
        for y in range(gh):
            row = out[y]
            for x in range(gw):
                u, v = x / gw, y / gh
                if warp:
                    u, v = warp(u, v)
                fx = (u % 1.0) * cx
                fy = (v % 1.0) * cy
                i, j = int(fx), int(fy)
                tx, ty = fx - i, fy - j
                tx = tx * tx * (3 - 2 * tx)
                ty = ty * ty * (3 - 2 * ty)
                a = lat[j][i] + (lat[j][i + 1] - lat[j][i]) * tx
                b = lat[j + 1][i] + (lat[j + 1][i + 1] - lat[j + 1][i]) * tx
                row[x] += amp * (a + (b - a) * ty)
        total += amp
        amp *= 0.52
    return [[v / total for v in row] for row in out]


def gradient(stops, t):
    for k in range(len(stops) - 1):
        t0, c0 = stops[k]
        t1, c1 = stops[k + 1]
        if t <= t1:
            return mix(c0, c1, 0 if t1 == t0 else max(0.0, (t - t0) / (t1 - t0)))
    return stops[-1][1]


def upscale(grid, gw, gh):
    """Bilinear scale of a low-resolution float grid to W x H rows."""
    xs = []
    for x in range(W):
        f = min(gw - 1.0, max(0.0, (x + 0.5) / LOW - 0.5))
        i = min(gw - 2, int(f))
        xs.append((i, f - i))
    out = []
    for y in range(H):
        f = min(gh - 1.0, max(0.0, (y + 0.5) / LOW - 0.5))
        j = min(gh - 2, int(f))
        ty = f - j
        r0, r1 = grid[j], grid[j + 1]
        row = [r0[i] + (r0[i + 1] - r0[i]) * tx for i, tx in xs]
        row2 = [r1[i] + (r1[i + 1] - r1[i]) * tx for i, tx in xs]
        out.append([a + (b - a) * ty for a, b in zip(row, row2)])
    return out


def sky_layer(sc):
    """Sky colour per pixel (three W x H float grids) and the cloud field."""
    gw, gh = W // LOW, H // LOW
    eye = sc.get("eye")

    def warp(u, v):
        if not eye:
            return u, v
        ex, ey, strength = eye
        dx, dy = (u - ex) * (W / H), v - ey
        r = math.hypot(dx, dy)
        a = strength * math.exp(-r / 0.45)
        ca, sa = math.cos(a), math.sin(a)
        return ex + (dx * ca - dy * sa) / (W / H), ey + dx * sa + dy * ca

    cloud = fbm(gw, gh, sc["seed"], 3, 5, warp)
    # "cover" is the share of the sky under cloud, whatever the field's spread
    ranked = sorted(v for row in cloud for v in row)
    thr = ranked[int((1 - sc["cover"]) * (len(ranked) - 1))]
    full = ranked[min(len(ranked) - 1, int((1.18 - sc["cover"]) * (len(ranked) - 1)))]
    stops = [(t, hexrgb(c)) for t, c in sc["sky"]]
    lit_col = hexrgb(sc["cloudLit"])
    dark_col = hexrgb(sc["cloudDark"])
    glows = [(gx * gw, gy * gh, r * gh, hexrgb(col), k) for gx, gy, r, col, k in sc.get("glows", [])]
    lo, hi = sc.get("cloudBand", (0.0, 1.0))
    chans = [[[0.0] * gw for _ in range(gh)] for _ in range(3)]
    for y in range(gh):
        t = y / (gh - 1)
        base = gradient(stops, t)
        band = smooth(lo - 0.15, lo, t) * (1 - smooth(hi, hi + 0.15, t))
        for x in range(gw):
            n = cloud[y][x]
            d = smooth(thr, full, n) * band
            # lit from above: compare with the field a little higher up
            up = cloud[max(0, y - 2)][x]
            lit = max(0.0, min(1.0, 0.3 + (n - up) * 10 + (n - thr) * 2.0))
            cc = mix(dark_col, lit_col, lit)
            col = mix(base, cc, d * sc.get("cloudAlpha", 0.85))
            r, g, b = float(col[0]), float(col[1]), float(col[2])
            for gx, gy, gr, gc, k in glows:
                q = ((x - gx) ** 2 + (y - gy) ** 2) / (gr * gr)
                if q < 9:
                    f = k * math.exp(-q) * (1 - 0.6 * d)
                    r += gc[0] * f
                    g += gc[1] * f
                    b += gc[2] * f
            chans[0][y][x], chans[1][y][x], chans[2][y][x] = r, g, b
    return [upscale(ch, gw, gh) for ch in chans], upscale(cloud, gw, gh)


def sea_layer(sc, rgb, noise):
    """The storm sea below the horizon: perspective swell with crests catching the glow."""
    hy = sc["horizon"]
    top = hexrgb(sc["seaTop"])
    bottom = hexrgb(sc["seaBottom"])
    crest = hexrgb(sc["crest"])
    refl = sc.get("reflect")
    for y in range(int(hy), H):
        t = (y - hy) / (H - hy)
        base = mix(top, bottom, t ** 0.7)
        depth = 1.0 / (t + 0.035)
        fade = smooth(0.04, 0.3, t)
        R, G, B = rgb[0][y], rgb[1][y], rgb[2][y]
        nrow = noise[y]
        for x in range(W):
            wx = (x - W / 2) / W * depth * 2.2
            n = nrow[x]
            # long swells, broken into dashes further along
            w = math.sin(depth * 9.0 + n * 7.0 + math.sin(wx * 1.3) * 1.6)
            brk = math.sin(wx * 3.1 + depth * 0.7 + n * 5.0) * 0.5 + 0.5
            c = smooth(0.55, 0.97, w) * smooth(0.25, 0.8, brk) * fade * (1 - 0.55 * t)
            s = 0.25 + 0.75 * c
            rr, gg, bb = base[0] + crest[0] * 0.35 * c, base[1] + crest[1] * 0.35 * c, base[2] + crest[2] * 0.35 * c
            if refl:
                rx, rw, rc, rk = refl
                q = (x - rx * W) / (rw * W * (0.6 + t * 1.6))
                f = rk * math.exp(-q * q) * (1 - t * 0.7) * s
                rr += rc[0] * f
                gg += rc[1] * f
                bb += rc[2] * f
            # haze line at the horizon
            hz = (1 - smooth(0.0, 0.08, t)) * 0.7
            R[x] = rr + (R[x] - rr) * hz
            G[x] = gg + (G[x] - gg) * hz
            B[x] = bb + (B[x] - bb) * hz


# ---------------------------------------------------------------- silhouettes

def island(c, cx, cy, w, depth, rng, col, lit_col, pillars=0, ring=False, facing=-1):
    """A floating rock arena: a flat oval top over a jagged hanging cone, lit on the `facing` side."""
    ry = w * 0.085
    top_arc = [(cx + w / 2 * math.cos(a), cy + ry * math.sin(a))
               for a in [math.pi + math.pi * i / 24 for i in range(25)]]
    n = 18
    under = []
    tip_x = cx + w * rng(-0.12, 0.12)
    for i in range(n + 1):
        t = i / n
        x = cx + w / 2 - w * t
        prof = 1 - abs(2 * t - 1) ** 1.2
        jag = rng(0.4, 1.0) if 0 < i < n else 0.0
        if 0 < i < n and i % 4 == 2:
            jag += rng(0.15, 0.45)          # a hanging spur
        yy = cy + ry * 0.6 + depth * prof ** 1.3 * jag
        x += (tip_x - cx) * prof
        under.append((x, yy))
    under[n // 2] = (tip_x, cy + depth)
    body = c.poly(chain(top_arc, under))
    c.paint(body, col)
    # the side away from the light falls in shadow below a ridge from the rim to the tip
    ridge = [(cx + facing * -w * 0.05, cy), (tip_x, cy + depth + 2)]
    far = cx + w if facing < 0 else cx - w
    shadow = m_and(body, c.poly([ridge[0], (far, cy), (far, cy + depth + 4), ridge[1]]))
    c.paint(shadow, shade(col, 0.7))
    # the cliff band under the rim catches some light; strata below it
    cliff = m_and(body, m_and(c.below(cy), c.above(cy + ry + depth * 0.12)))
    c.paint(cliff, mix(col, lit_col, 0.14))
    for k in range(1, 4 if w >= 150 else 1):
        yy = cy + ry + depth * (0.12 + 0.16 * k)
        c.paint(m_and(body, c.rect(cx - w, yy, cx + w, yy + 1.2)), shade(col, 0.6))
    top = c.ellipse(cx, cy, w / 2, ry)
    c.paint(top, mix(col, lit_col, 0.35))
    c.paint(m_sub(top, c.shift(top, 0, 1.6)), mix(col, lit_col, 0.8))
    if ring:
        inner = c.ellipse(cx, cy + ry * 0.08, w * 0.38, ry * 0.62)
        c.paint(inner, mix(col, lit_col, 0.12))
        c.paint(m_sub(inner, c.shift(inner, 0, -1.2)), mix(col, lit_col, 0.55))
    for k in range(pillars):
        a = math.pi + math.pi * (k + 0.5) / pillars
        px = cx + w * 0.44 * math.cos(a)
        py = cy + ry * 0.85 * math.sin(a)
        ph = w * (0.07 + 0.05 * math.sin(a * 3 + cx)) * (0.6 + 0.4 * rng())
        pw = max(1.4, w * 0.022)
        p = c.rect(px - pw / 2, py - ph, px + pw / 2, py + 0.5)
        c.paint(p, mix(col, lit_col, 0.18))
        side = c.rect(px - pw / 2, py - ph, px - pw / 2 + pw * 0.45, py + 0.5) if facing < 0 else \
            c.rect(px + pw / 2 - pw * 0.45, py - ph, px + pw / 2, py + 0.5)
        c.paint(side, mix(col, lit_col, 0.5))
    # loose rocks drifting under the island
    for k in range(2):
        rx = cx + w * rng(-0.3, 0.3)
        r_y = cy + depth * rng(0.75, 1.15) + 6
        rs = w * rng(0.02, 0.045)
        c.paint(c.poly([(rx - rs, r_y), (rx + rs, r_y - rs * 0.3), (rx + rs * 0.2, r_y + rs * 1.6)]), col)


def bolt_path(rng, x0, y0, x1, y1, rough, depth=6):
    pts = [(x0, y0), (x1, y1)]
    for _ in range(depth):
        nxt = [pts[0]]
        for a, b in zip(pts, pts[1:]):
            mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            nx, ny = -(b[1] - a[1]) / (L or 1), (b[0] - a[0]) / (L or 1)
            off = rng(-1, 1) * L * rough
            nxt += [(mx + nx * off, my + ny * off), b]
        pts = nxt
    return pts


def lightning(c, rng, x0, y0, x1, y1, col, width=2.2, glow=1.0, branches=2):
    main = bolt_path(rng, x0, y0, x1, y1, 0.22)
    paths = [(main, width)]
    for _ in range(branches):
        k = int(rng(0.2, 0.6) * len(main))
        bx, by = main[k]
        L = math.hypot(x1 - x0, y1 - y0) * rng(0.2, 0.35)
        ang = math.atan2(y1 - y0, x1 - x0) + rng(-0.9, 0.9)
        paths.append((bolt_path(rng, bx, by, bx + L * math.cos(ang), by + L * math.sin(ang), 0.25, 5), width * 0.55))
    core = m_or(*[c.stroke(p, w) for p, w in paths])
    c.paint(c.grow(core, 9), col, 0.06 * glow)
    c.paint(c.grow(core, 4), col, 0.14 * glow)
    c.paint(c.grow(core, 1.5), col, 0.45 * glow)
    c.paint(core, lighten(col, 0.75), 0.9 * glow)


def rain(c, rng, n, col, alpha, slant=0.28, region=(0, 0, W, H)):
    x0, y0, x1, y1 = region
    drops = []
    for _ in range(n):
        x, y = rng(x0 - 60, x1), rng(y0, y1)
        L = rng(14, 30)
        drops.append(c.poly(ribbon([(x, y), (x + L * slant, y + L)], (1.1, 0.6))))
    c.paint(m_or(*drops), col, alpha)


def stars(c, rng, n, col, y_max):
    pts = [c.circle(rng(0, W), rng(0, y_max), rng(0.5, 1.2)) for _ in range(n)]
    c.paint(m_or(*pts), col, 0.55)


# ---------------------------------------------------------------- scenes

def fill_canvas(c, rgb):
    ss = c.ss
    for y in range(H):
        for ch in range(3):
            src = bytes(clamp8(v) for v in rgb[ch][y])
            big = bytearray(c.n)
            for k in range(ss):
                big[k::ss] = src
            for k in range(ss):
                c.ch[ch][y * ss + k][:] = big
        for k in range(ss):
            c.ch[3][y * ss + k][:] = b"\xff" * c.n


def grade(rows, sc):
    """Last pass on the output: vignette, the calm band for loading text, desaturation cap."""
    out = []
    band = sc.get("calmBand")
    bc = hexrgb(sc.get("calmColor", "#0c1016"))
    vig = sc.get("vignette", 0.45)
    desat = sc.get("desaturate", 0.0)
    for y, row in enumerate(rows):
        line = bytearray(row)
        vy = (y / H - 0.5) * 2
        kb = 0.0
        if band:
            kb = smooth(band[0], band[1], y) * sc.get("calmStrength", 0.9)
        for x in range(W):
            o = x * 4
            vx = (x / W - 0.5) * 2
            v = 1 - vig * (0.55 * vx * vx + 0.45 * vy * vy)
            r, g, b = line[o] * v, line[o + 1] * v, line[o + 2] * v
            if desat:
                L = 0.299 * r + 0.587 * g + 0.114 * b
                r, g, b = r + (L - r) * desat, g + (L - g) * desat, b + (L - b) * desat
            if kb:
                r, g, b = r + (bc[0] - r) * kb, g + (bc[1] - g) * kb, b + (bc[2] - b) * kb
            line[o], line[o + 1], line[o + 2] = clamp8(r), clamp8(g), clamp8(b)
        out.append(bytes(line))
    return out


def island_ring(c, rng, sc, cx, cy, rx, ry, count, base_w, skip=()):
    """Arenas on an oval ring around the storm's eye; far ones small and lost in the haze."""
    haze = hexrgb(sc["haze"])
    near = hexrgb(sc["rock"])
    lit = hexrgb(sc["rockLit"])
    spots = []
    for k in range(count):
        a = 2 * math.pi * k / count + sc.get("ringPhase", 0.3)
        if k in skip:
            continue
        spots.append((math.sin(a), a))
    for s, a in sorted(spots):
        f = (1 - s) / 2            # 1 at the back of the ring, 0 at the front
        x = cx + rx * math.cos(a)
        y = cy + ry * s
        w = base_w * (0.45 + 0.75 * (1 - f))
        facing = -1 if x > sc.get("lightX", 0.6) * W else 1
        island(c, x, y, w, w * rng(0.45, 0.7), rng, mix(near, haze, 0.25 + 0.6 * f), mix(lit, haze, 0.4 * f),
               pillars=int(rng(3, 7)), ring=rng() < 0.6, facing=facing)


def scene(name, sc, draw):
    """Sky, sea, then `draw(canvas, rng)` for the silhouettes, then the grade."""
    rgb, noise = sky_layer(sc)
    if sc.get("horizon"):
        sea_layer(sc, rgb, noise)
    c = Canvas(W, 2, H)
    fill_canvas(c, rgb)
    draw(c, Rng(name))
    return W, H, grade(c.rgba_rows(), sc), True


def main_backdrop():
    sc = {
        "seed": 11, "eye": (0.5, 0.2, 3.0), "cover": 0.6, "cloudBand": (0.0, 0.62),
        "sky": [(0.0, "#10141c"), (0.45, "#202630"), (0.7, "#343a44"), (0.72, "#40444c"), (1.0, "#40444c")],
        "cloudLit": "#7a8290", "cloudDark": "#20262f", "cloudAlpha": 0.85,
        "glows": [(0.5, 0.2, 0.22, "#8aa0b8", 0.32), (0.66, 0.71, 0.12, "#b8a890", 0.35)],
        "horizon": 512, "seaTop": "#2a2f37", "seaBottom": "#0d1015", "crest": "#7d8894",
        "reflect": (0.66, 0.08, hexrgb("#a09480"), 0.35),
        "haze": "#3c424c", "rock": "#161a21", "rockLit": "#6a7280", "lightX": 0.6,
        "vignette": 0.5, "desaturate": 0.15,
    }

    def draw(c, rng):
        lightning(c, rng, 1010, 40, 1090, 300, hexrgb("#aebfd8"), 1.6, 0.7, 2)
        island_ring(c, rng, sc, 640, 420, 560, 56, 11, 110, skip=(3,))
        # two near arenas frame the left and right thirds; the centre stays clear for the buttons
        island(c, 150, 470, 300, 190, rng, hexrgb("#101318"), hexrgb("#5a6270"), pillars=7, ring=True, facing=1)
        island(c, 1150, 440, 240, 160, rng, hexrgb("#101318"), hexrgb("#5a6270"), pillars=6, ring=True, facing=-1)
        rain(c, rng, 260, hexrgb("#9aa6b6"), 0.08)

    return scene("main_backdrop", sc, draw)


def mode_backdrop():
    sc = {
        "seed": 23, "cover": 0.45, "cloudBand": (0.0, 0.7),
        "sky": [(0.0, "#12141f"), (0.5, "#232638"), (0.74, "#33354a"), (1.0, "#33354a")],
        "cloudLit": "#5c6078", "cloudDark": "#171a26", "cloudAlpha": 0.9,
        "glows": [(0.22, 0.3, 0.3, "#7c82b0", 0.26)],
        "horizon": 540, "seaTop": "#23253a", "seaBottom": "#0b0c14", "crest": "#6c7090",
        "reflect": (0.22, 0.1, hexrgb("#7c82b0"), 0.25),
        "haze": "#2f3246", "rock": "#12131c", "rockLit": "#5a5e7a", "lightX": 0.2,
        "vignette": 0.55, "desaturate": 0.1,
    }

    def draw(c, rng):
        for k in range(5):
            x = 380 + k * 190 + rng(-30, 30)
            island(c, x, 470 + rng(-40, 20), 70 + rng(0, 30), 40, rng, mix(hexrgb("#12131c"), hexrgb("#2f3246"), 0.7),
                   hexrgb("#4a4e68"), pillars=4, ring=False, facing=1)
        lightning(c, rng, 300, 0, 250, 210, hexrgb("#a8b0e8"), 1.3, 0.55, 1)
        # one great arena fills the lower right, seen from its rim
        island(c, 1010, 610, 620, 260, rng, hexrgb("#0e0f16"), hexrgb("#5a5e7a"), pillars=9, ring=True, facing=1)
        rain(c, rng, 520, hexrgb("#a0a6c8"), 0.1, slant=0.2)

    return scene("mode_backdrop", sc, draw)


def loading_menu():
    sc = {
        "seed": 31, "cover": 0.5, "cloudBand": (0.0, 0.66),
        "sky": [(0.0, "#1c1c26"), (0.4, "#3a3440"), (0.66, "#6a5a5c"), (0.69, "#7a6a66"), (1.0, "#7a6a66")],
        "cloudLit": "#8a7a7c", "cloudDark": "#2a2630", "cloudAlpha": 0.75,
        "glows": [(0.5, 0.66, 0.2, "#c8a888", 0.4)],
        "horizon": 474, "seaTop": "#4a4248", "seaBottom": "#141218", "crest": "#a08c84",
        "reflect": (0.5, 0.06, hexrgb("#c8a888"), 0.4),
        "haze": "#5a4e54", "rock": "#1a171c", "rockLit": "#8a7672", "lightX": 0.5,
        "calmBand": (470, 600), "calmColor": "#100e12", "calmStrength": 0.92,
        "vignette": 0.4, "desaturate": 0.12,
    }

    def draw(c, rng):
        island_ring(c, rng, sc, 640, 380, 520, 46, 9, 110)
        island(c, 640, 300, 230, 120, rng, hexrgb("#1e1a20"), hexrgb("#a08478"), pillars=8, ring=True, facing=1)

    return scene("loading_menu", sc, draw)


def loading_battle():
    sc = {
        "seed": 47, "cover": 0.42, "cloudBand": (0.0, 0.7), "eye": (0.5, 0.1, 1.6),
        "sky": [(0.0, "#10121a"), (0.5, "#262a34"), (0.7, "#343640"), (1.0, "#343640")],
        "cloudLit": "#6a6e7a", "cloudDark": "#15171e", "cloudAlpha": 0.85,
        "glows": [(0.12, 0.45, 0.4, "#3a78b0", 0.38), (0.88, 0.45, 0.4, "#b05a30", 0.38),
                  (0.5, 0.25, 0.12, "#c0c8e0", 0.3)],
        "horizon": 500, "seaTop": "#262830", "seaBottom": "#0a0b0f", "crest": "#70747e",
        "reflect": (0.5, 0.05, hexrgb("#c0c8e0"), 0.3),
        "haze": "#2e3038", "rock": "#121318", "rockLit": "#787c88", "lightX": 0.5,
        "calmBand": (480, 610), "calmColor": "#0b0c10", "calmStrength": 0.92,
        "vignette": 0.45, "desaturate": 0.0,
    }

    def draw(c, rng):
        # the duel arena under a strike: the azure and ember sides of the default match meet here
        island(c, 640, 400, 360, 150, rng, hexrgb("#111217"), hexrgb("#8a8e9a"), pillars=10, ring=True, facing=1)
        lightning(c, rng, 660, 0, 640, 360, hexrgb("#d8e0ff"), 2.6, 1.0, 3)
        island(c, 170, 330, 160, 90, rng, mix(hexrgb("#111217"), hexrgb("#2a3a50"), 0.5), hexrgb("#5a88b8"),
               pillars=5, ring=False, facing=1)
        island(c, 1110, 330, 160, 90, rng, mix(hexrgb("#111217"), hexrgb("#50362a"), 0.5), hexrgb("#b87a58"),
               pillars=5, ring=False, facing=-1)
        rain(c, rng, 200, hexrgb("#a8b0c0"), 0.07, region=(0, 0, W, 480))

    return scene("loading_battle", sc, draw)


def collection_backdrop():
    sc = {
        "seed": 59, "cover": 0.55, "cloudBand": (0.3, 0.62),
        "sky": [(0.0, "#0c0f18"), (0.55, "#1a2030"), (0.8, "#242a38"), (1.0, "#151820")],
        "cloudLit": "#4a5468", "cloudDark": "#141824", "cloudAlpha": 0.7,
        "glows": [(0.8, 0.2, 0.08, "#c8d0e0", 0.5), (0.8, 0.2, 0.3, "#4a5a78", 0.3)],
        "haze": "#262c3a", "rock": "#0f1118", "rockLit": "#5a6478", "lightX": 0.8,
        "vignette": 0.5, "desaturate": 0.1,
    }

    def draw(c, rng):
        stars(c, rng, 140, hexrgb("#c8d0e0"), 300)
        moon = c.circle(1024, 144, 40)
        c.paint(moon, hexrgb("#aeb6c6"))
        c.paint(m_sub(moon, c.shift(c.circle(1024, 144, 40), -12, -8)), hexrgb("#8a92a4"))
        for k in range(4):
            island(c, 150 + k * 330 + rng(-40, 40), 360 + rng(-30, 30), 90, 50, rng,
                   mix(hexrgb("#0f1118"), hexrgb("#262c3a"), 0.75), hexrgb("#48506a"), pillars=4, facing=-1)
        # the hall of champions: a long plateau lined with standing stones, one per fighter's banner
        plateau = c.poly([(-20, 560), (1300, 540), (1300, 720), (-20, 720)])
        c.paint(plateau, hexrgb("#0d0f15"))
        c.paint(m_sub(plateau, c.shift(plateau, 0, 3)), hexrgb("#3a4256"))
        for k in range(9):
            x = 40 + k * 150
            y = 560 - k * 20 / 9
            hgt = 150 + 40 * math.sin(k * 1.7)
            stone = c.poly([(x - 22, y + 2), (x - 18, y - hgt), (x, y - hgt - 16), (x + 18, y - hgt), (x + 22, y + 2)])
            c.paint(stone, hexrgb("#11131b"))
            c.paint(m_sub(stone, c.right_of(x - 8)), hexrgb("#1e2230"))
            banner = c.poly([(x - 12, y - hgt + 14), (x + 12, y - hgt + 14), (x + 12, y - hgt + 70), (x, y - hgt + 60),
                             (x - 12, y - hgt + 70)])
            c.paint(banner, mix(hexrgb("#1a2030"), hexrgb("#4a5a78"), 0.35 + 0.3 * math.sin(k * 2.3) ** 2))

    return scene("collection_backdrop", sc, draw)


def bracket_backdrop():
    """Tournament bracket: the final's arena at night, its crowd of torches ringing a calm centre."""
    sc = {
        "seed": 71, "cover": 0.4, "cloudBand": (0.0, 0.5),
        "sky": [(0.0, "#0d0c16"), (0.5, "#1c1a2a"), (0.78, "#2a2432"), (1.0, "#120f16")],
        "cloudLit": "#4c4660", "cloudDark": "#141220", "cloudAlpha": 0.75,
        "glows": [(0.5, 0.46, 0.34, "#8a6a3a", 0.28), (0.5, 0.46, 0.12, "#c89a50", 0.22)],
        "haze": "#2a2434", "rock": "#100e14", "rockLit": "#5a5060", "lightX": 0.5,
        "vignette": 0.6, "desaturate": 0.12,
    }

    def draw(c, rng):
        stars(c, rng, 90, hexrgb("#c8c0d8"), 260)
        # the arena's rim: a wide bowl whose far wall crosses the lower third
        bowl = c.poly([(-20, 560), (200, 500), (640, 478), (1080, 500), (1300, 560), (1300, 720), (-20, 720)])
        c.paint(bowl, hexrgb("#0e0c12"))
        c.paint(m_sub(bowl, c.shift(bowl, 0, 3)), hexrgb("#4a4054"))
        for k in range(26):
            x = 20 + k * 48 + rng(-8, 8)
            y = 560 - 80 * math.sin(math.pi * (x / W)) + rng(-4, 4) + 4
            c.paint(c.circle(x, y, rng(1.6, 2.6)), hexrgb("#e8a64a"), 0.7)
            c.paint(c.circle(x, y, 7), hexrgb("#e8a64a"), 0.08)

    return scene("bracket_backdrop", sc, draw)


def tower_backdrop():
    """Tower stage list: the spire seen from inside its shaft of cloud, floors of light up the sides."""
    sc = {
        "seed": 83, "cover": 0.6, "cloudBand": (0.0, 1.0),
        "sky": [(0.0, "#0c1420"), (0.5, "#172234"), (1.0, "#0c1018")],
        "cloudLit": "#4a5a74", "cloudDark": "#111826", "cloudAlpha": 0.8,
        "glows": [(0.5, 0.0, 0.4, "#6a88b0", 0.3)],
        "haze": "#243044", "rock": "#0d121a", "rockLit": "#55657e", "lightX": 0.5,
        "vignette": 0.55, "desaturate": 0.1,
    }

    def draw(c, rng):
        for side in (-1, 1):
            x0 = 0 if side < 0 else W - 150
            wall = c.rect(x0, 0, x0 + 150, H)
            c.paint(wall, hexrgb("#0d121a"))
            edge = 150 if side < 0 else W - 150
            c.paint(c.rect(edge - 3, 0, edge + 3, H), hexrgb("#33425a"))
            for k in range(9):
                y = 40 + k * 80
                win = c.rrect(x0 + 50, y, x0 + 100, y + 40, 8)
                c.paint(win, mix(hexrgb("#0d121a"), GOLD, 0.25 + 0.2 * (k % 3 == 1)))
        rain(c, rng, 120, hexrgb("#8ea4c4"), 0.06, slant=0.1)

    return scene("tower_backdrop", sc, draw)


# ---------------------------------------------------------------- small pieces

def rows_of(c):
    return c.size, c.height, c.rgba_rows(), False


def downscale2(rows, size):
    """Box filter to half size, alpha-correct."""
    out = []
    for y in range(0, size, 2):
        a, b = rows[y], rows[y + 1]
        line = bytearray(size * 2)
        for x in range(0, size, 2):
            px = [(r[x * 4:x * 4 + 4]) for r in (a, b)] + [(r[x * 4 + 4:x * 4 + 8]) for r in (a, b)]
            al = sum(p[3] for p in px)
            o = x * 2
            for k in range(3):
                line[o + k] = 0 if al == 0 else min(255, (sum(p[k] * p[3] for p in px) + al // 2) // al)
            line[o + 3] = (al + 2) // 4
        out.append(bytes(line))
    return out


def blit(dst, dw, src, sw, ox, oy):
    """Straight-alpha 'over' of src rows into dst rows (both RGBA)."""
    out = [bytearray(r) for r in dst]
    for j, srow in enumerate(src):
        y = oy + j
        if not 0 <= y < len(out):
            continue
        d = out[y]
        for i in range(sw):
            x = ox + i
            if not 0 <= x < dw:
                continue
            sa = srow[i * 4 + 3]
            if sa == 0:
                continue
            o = x * 4
            da = d[o + 3]
            ra = sa + da * (255 - sa) // 255
            for k in range(3):
                d[o + k] = (srow[i * 4 + k] * sa + d[o + k] * da * (255 - sa) // 255) // max(1, ra)
            d[o + 3] = ra
    return [bytes(r) for r in out]


def bevel(c, m, col, k=2.5):
    """Flat fill, shadow band lower right, highlight band upper left."""
    c.paint(m, col)
    c.paint(m_sub(m, c.shift(m, -k, -k)), shade(col, 0.74))
    c.paint(m_sub(m, c.shift(m, k * 0.6, k * 0.6)), lighten(col, 0.35))


# -- grid frames: every frame shares one opening, so swapping sprites never shifts the avatar

FS = 160
OPEN = (13, 13, 147, 147, 13)      # x0, y0, x1, y1, radius of the see-through centre


def frame_ring(c, outer, col, k=2.0):
    x0, y0, x1, y1, r = OPEN
    ring = m_sub(c.rrect(x0 - outer, y0 - outer, x1 + outer, y1 + outer, r + outer), c.rrect(x0, y0, x1, y1, r))
    c.paint(c.grow(ring, 1.6), INK)
    bevel(c, ring, col, k)
    inner = m_sub(c.rrect(x0 - 1.2, y0 - 1.2, x1 + 1.2, y1 + 1.2, r + 1.2), c.rrect(x0, y0, x1, y1, r))
    c.paint(inner, INK, 0.8)
    return ring


def corner_ticks(c, length, width, inset):
    x0, y0, x1, y1 = inset, inset, FS - inset, FS - inset
    ticks = []
    for (cx, cy, sx, sy) in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
        ticks.append(c.poly([(cx, cy), (cx + sx * length, cy), (cx + sx * length, cy + sy * width),
                             (cx + sx * width, cy + sy * width), (cx + sx * width, cy + sy * length),
                             (cx, cy + sy * length)]))
    return m_or(*ticks)


def frame_normal():
    c = Canvas(FS, 3)
    frame_ring(c, 6, hexrgb("#4e5868"))
    t = corner_ticks(c, 20, 4, 7.5)
    c.paint(t, hexrgb("#8e98aa"))
    return rows_of(c)


def frame_active():
    c = Canvas(FS, 3)
    x0, y0, x1, y1, r = OPEN
    band = m_sub(c.rrect(x0 - 8, y0 - 8, x1 + 8, y1 + 8, r + 8), c.rrect(x0, y0, x1, y1, r))
    for g, a in ((11, 0.12), (8, 0.2), (5, 0.32)):
        c.paint(m_sub(c.grow(band, g), c.rrect(x0, y0, x1, y1, r)), GOLD, a)
    frame_ring(c, 8, GOLD, 2.4)
    inner = m_sub(c.rrect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, r + 3), c.rrect(x0 - 1.2, y0 - 1.2, x1 + 1.2, y1 + 1.2, r + 1))
    c.paint(inner, WHITE, 0.9)
    # glow spilling a little into the opening, so the selection reads even over a bright avatar
    spill = m_sub(c.rrect(x0, y0, x1, y1, r), c.rrect(x0 + 6, y0 + 6, x1 - 6, y1 - 6, r - 4))
    c.paint(spill, GOLD, 0.22)
    t = corner_ticks(c, 26, 5, 1.5)
    c.paint(c.grow(t, 1.4), INK)
    c.paint(t, WHITE)
    return rows_of(c)


def video_mark(c, cx, cy, s):
    """A small film card with a play triangle (the rewarded-video marker in miniature)."""
    card = c.rrect(cx - s, cy - s * 0.72, cx + s, cy + s * 0.72, s * 0.3)
    c.paint(c.grow(card, 1.8), INK)
    bevel(c, card, TRIAL, 1.4)
    tri = c.poly([(cx - s * 0.3, cy - s * 0.42), (cx + s * 0.48, cy), (cx - s * 0.3, cy + s * 0.42)])
    c.paint(tri, WHITE)


def frame_trial():
    c = Canvas(FS, 3)
    x0, y0, x1, y1, r = OPEN
    band = m_sub(c.rrect(x0 - 6, y0 - 6, x1 + 6, y1 + 6, r + 6), c.rrect(x0, y0, x1, y1, r))
    c.paint(m_sub(c.grow(band, 5), c.rrect(x0, y0, x1, y1, r)), TRIAL, 0.18)
    frame_ring(c, 6, TRIAL)
    # dashed inner line: "not yours yet"
    dash = []
    for k in range(12):
        t = (k + 0.25) / 12
        dash.append(c.rect(x0 + 10 + t * (x1 - x0 - 20), y0 + 3, x0 + 16 + t * (x1 - x0 - 20), y0 + 5))
        dash.append(c.rect(x0 + 10 + t * (x1 - x0 - 20), y1 - 5, x0 + 16 + t * (x1 - x0 - 20), y1 - 3))
    c.paint(m_or(*dash), lighten(TRIAL, 0.5), 0.8)
    video_mark(c, 131, 131, 17)
    return rows_of(c)


def frame_locked():
    c = Canvas(FS, 3)
    x0, y0, x1, y1, r = OPEN
    c.paint(c.rrect(x0, y0, x1, y1, r), hexrgb("#0b0c10"), 0.55)
    frame_ring(c, 6, hexrgb("#3a3e46"))
    size, rows = icons.lock()
    small = downscale2(rows, size)
    w, h, out, _ = rows_of(c)
    return w, h, blit(out, w, small, size // 2, FS // 2 - size // 4, FS // 2 - size // 4), False


# -- mode icons (128x128): one silhouette per mode, the accent gold tying them together

IS = 128
SS = 4


def fist(c, ox, oy, s, col, cuff):
    """A clenched fist seen from the front: four knuckles, the thumb across, a cuff."""
    parts = []
    for k in range(4):
        x = ox + (k * 15 - 30) * s
        top = oy - (34 - abs(k - 1.5) * 4) * s
        parts.append(c.rrect(x, top, x + 15 * s, oy + 6 * s, 7 * s))
    fingers = m_or(*parts)
    palm = c.rrect(ox - 32 * s, oy - 12 * s, ox + 32 * s, oy + 26 * s, 12 * s)
    thumb = c.rrect(ox - 34 * s, oy - 4 * s, ox + 10 * s, oy + 12 * s, 8 * s)
    wrist = c.rrect(ox - 24 * s, oy + 20 * s, ox + 24 * s, oy + 42 * s, 5 * s)
    hand = m_or(fingers, palm)
    allm = m_or(hand, thumb, wrist)
    c.paint(c.grow(allm, 2.8), INK)
    bevel(c, wrist, cuff, 2)
    c.paint(m_and(c.rect(ox - 30 * s, oy + 28 * s, ox + 30 * s, oy + 31 * s), wrist), shade(cuff, 0.6))
    bevel(c, hand, col, 3)
    for k in range(1, 4):
        x = ox + (k * 15 - 30) * s
        c.paint(m_and(c.rect(x - 0.9, oy - 40 * s, x + 0.9, oy + 2 * s), hand), shade(col, 0.6))
    c.paint(c.grow(thumb, 1.3), shade(col, 0.55))
    bevel(c, thumb, lighten(col, 0.08), 2)
    for k in range(4):
        x = ox + (k * 15 - 30) * s
        top = oy - (34 - abs(k - 1.5) * 4) * s
        c.paint(c.rrect(x + 3 * s, top + 3 * s, x + 8 * s, top + 7 * s, 2 * s), WHITE, 0.55)


def mode_arcade():
    c = Canvas(IS, SS)
    streaks = m_or(*[c.poly(ribbon([(8, y), (34, y)], (4.5, 1.5))) for y in (40, 56, 72)])
    c.paint(c.grow(streaks, 1.6), INK)
    c.paint(streaks, GOLD)
    fist(c, 72, 66, 1.05, hexrgb("#e0483a"), GOLD)
    return rows_of(c)


def chevron(c, tip_x, y, w, h, dirn):
    return c.poly([(tip_x, y), (tip_x - dirn * w, y - h), (tip_x - dirn * (w + 18), y - h),
                   (tip_x - dirn * 20, y), (tip_x - dirn * (w + 18), y + h), (tip_x - dirn * w, y + h)])


def mode_versus():
    c = Canvas(IS, SS)
    left = m_or(chevron(c, 66, 64, 30, 34, 1), chevron(c, 40, 64, 22, 26, 1))
    right = m_or(chevron(c, 62, 64, 30, 34, -1), chevron(c, 88, 64, 22, 26, -1))
    c.paint(c.grow(m_or(left, right), 2.8), INK)
    bevel(c, m_sub(left, right), AZURE, 2.6)
    bevel(c, right, EMBER, 2.6)
    burst = c.poly(star_pts(64, 64, 24, 8, 8, -math.pi / 2))
    c.paint(c.grow(burst, 2.2), INK)
    c.paint(burst, WHITE)
    c.paint(c.poly(star_pts(64, 64, 13, 5, 8, -math.pi / 2 + 0.2)), lighten(GOLD, 0.4))
    return rows_of(c)


def shield_pts(cx, top, w, h):
    return chain([(cx - w, top)], [(cx + w, top)], quad((cx + w, top + h * 0.45), (cx + w * 0.95, top + h * 0.8), (cx, top + h)),
                 quad((cx, top + h), (cx - w * 0.95, top + h * 0.8), (cx - w, top + h * 0.45)))


def mode_survival():
    c = Canvas(IS, SS)
    sh = c.poly(shield_pts(64, 12, 46, 108))
    c.paint(c.grow(sh, 2.8), INK)
    bevel(c, sh, hexrgb("#4a6a8e"), 3.5)
    face = c.shrink(sh, 7)
    c.paint(c.grow(face, 1.4), shade(hexrgb("#4a6a8e"), 0.5))
    c.paint(face, hexrgb("#2c405a"))
    lem = []
    for i in range(73):
        t = 2 * math.pi * i / 72
        d = 1 + math.sin(t) ** 2
        lem.append((64 + 30 * math.cos(t) / d, 58 + 30 * math.sin(t) * math.cos(t) / d))
    loop = c.poly(ribbon(lem, (8.5, 8.5)))
    c.paint(c.grow(loop, 1.6), INK)
    bevel(c, loop, GOLD, 1.6)
    return rows_of(c)


def mode_training():
    c = Canvas(IS, SS)
    cx, cy = 70, 70
    rings = [(50, hexrgb("#2a303c")), (44, hexrgb("#e8e0cc")), (34, hexrgb("#d8463a")), (24, hexrgb("#e8e0cc")),
             (13, hexrgb("#d8463a"))]
    c.paint(c.grow(c.circle(cx, cy, 50), 2.8), INK)
    for r, col in rings:
        m = c.circle(cx, cy, r)
        c.paint(m, col)
        c.paint(m_sub(m, c.shift(m, -3, -3)), shade(col, 0.78))
    # a ki shot streaking into the centre
    tail = c.poly(ribbon([(6, 12), (cx - 4, cy - 4)], (3, 15)))
    c.paint(c.grow(tail, 2), INK)
    c.paint(tail, AZURE)
    c.paint(c.poly(ribbon([(14, 20), (cx - 6, cy - 6)], (1.5, 6))), lighten(AZURE, 0.6))
    orb = c.circle(cx - 4, cy - 4, 10)
    c.paint(c.grow(orb, 2.2), INK)
    c.paint(orb, lighten(AZURE, 0.3))
    c.paint(c.circle(cx - 6, cy - 6, 5), WHITE)
    return rows_of(c)


def mode_tournament():
    c = Canvas(IS, SS)
    gold = hexrgb("#f2b632")
    bowl = c.poly(chain([(24, 14), (104, 14)], quad((104, 14), (104, 70), (64, 78)), quad((64, 78), (24, 70), (24, 14))))
    handles = m_or(m_sub(c.circle(24, 36, 17), c.circle(24, 36, 9)), m_sub(c.circle(104, 36, 17), c.circle(104, 36, 9)))
    handles = m_sub(handles, c.rect(24, 0, 104, 128))
    stem = c.poly([(56, 74), (72, 74), (68, 96), (60, 96)])
    base1 = c.rrect(40, 94, 88, 104, 3)
    base2 = c.rrect(30, 102, 98, 118, 4)
    allm = m_or(bowl, handles, stem, base1, base2)
    c.paint(c.grow(allm, 2.8), INK)
    for m in (handles, stem, base2, base1):
        bevel(c, m, gold, 2.4)
    bevel(c, bowl, gold, 4)
    c.paint(c.rect(24, 14, 104, 20), lighten(gold, 0.4))
    c.paint(c.rect(34, 108, 94, 112), hexrgb("#2a303c"))
    bolt = c.poly([(68, 26), (52, 50), (63, 50), (57, 70), (77, 42), (66, 42), (74, 26)])
    c.paint(c.grow(bolt, 1.4), shade(gold, 0.55))
    c.paint(bolt, WHITE)
    c.paint(m_and(c.poly(ribbon([(34, 26), (40, 60)], (5, 3))), bowl), WHITE, 0.5)
    icons.sparkle(c, 108, 92, 9)
    return rows_of(c)


def mode_tower():
    c = Canvas(IS, SS)
    stone = hexrgb("#6a6a86")
    tiers = [c.poly([(38, 96), (90, 96), (84, 76), (44, 76)]), c.poly([(44, 78), (84, 78), (79, 58), (49, 58)]),
             c.poly([(49, 60), (79, 60), (75, 42), (53, 42)])]
    roof = c.poly([(48, 44), (80, 44), (64, 16)])
    rock = c.poly([(28, 94), (100, 94), (86, 104), (70, 122), (60, 112), (46, 108)])
    mast = c.rect(63, 4, 66, 20)
    flag = c.poly([(66, 4), (86, 8), (66, 14)])
    allm = m_or(rock, roof, mast, flag, *tiers)
    c.paint(c.grow(allm, 2.8), INK)
    bevel(c, rock, hexrgb("#3a3644"), 3)
    for t in tiers:
        c.paint(c.grow(t, 0.8), INK)
        bevel(c, t, stone, 3)
    for y0 in (82, 64, 47):
        c.paint(c.rrect(61, y0, 67, y0 + 8, 2.5), GOLD)
    bevel(c, roof, GOLD, 2.5)
    c.paint(mast, hexrgb("#c8c8d8"))
    c.paint(flag, AZURE)
    icons.sparkle(c, 100, 30, 8)
    return rows_of(c)


# -- boosters

def flame_pts(cx, base, w, h, tongues=3, lean=0.0):
    pts = [(cx - w, base - h * 0.25)]
    pts += quad((cx - w, base - h * 0.25), (cx - w, base + h * 0.12), (cx, base + h * 0.12))
    pts += quad((cx, base + h * 0.12), (cx + w, base + h * 0.12), (cx + w, base - h * 0.25))
    # tongues from right to left
    for k in range(tongues, -1, -1):
        x = cx - w + 2 * w * k / tongues
        peak = base - h * (0.55 + 0.45 * (1 - abs(k / tongues - 0.5) * 2))
        if 0 < k < tongues:
            pts += [(x + w * lean * 0.3, peak), (x - w / tongues * 0.5, base - h * 0.45)]
    return pts


def booster_power():
    c = Canvas(IS, SS)
    fl = c.poly(flame_pts(64, 100, 56, 118, 4))
    c.paint(c.grow(fl, 2.8), INK)
    c.paint(fl, hexrgb("#e8462e"))
    c.paint(c.poly(flame_pts(64, 98, 42, 92, 3)), hexrgb("#ff8a2a"))
    c.paint(c.poly(flame_pts(64, 96, 26, 60, 2)), hexrgb("#ffd24a"))
    fist(c, 64, 78, 0.78, hexrgb("#d8703a"), hexrgb("#8a2a22"))
    return rows_of(c)


def heart_mask(c, cx, cy, s):
    return m_or(c.circle(cx - 20 * s, cy - 10 * s, 24 * s), c.circle(cx + 20 * s, cy - 10 * s, 24 * s),
                c.poly([(cx - 42 * s, cy - 2 * s), (cx + 42 * s, cy - 2 * s), (cx, cy + 46 * s)]))


def booster_hp():
    c = Canvas(IS, SS)
    h = heart_mask(c, 64, 58, 1.2)
    c.paint(c.grow(h, 2.8), INK)
    bevel(c, h, hexrgb("#e23a5a"), 4.5)
    cross = m_or(c.rrect(54, 38, 74, 86, 3), c.rrect(40, 52, 88, 72, 3))
    c.paint(c.grow(cross, 2.2), shade(hexrgb("#e23a5a"), 0.5))
    c.paint(cross, WHITE)
    c.paint(m_sub(cross, c.shift(cross, -2, -2)), hexrgb("#d8d2c8"))
    c.paint(m_and(c.poly(ribbon([(24, 44), (34, 24)], (7, 4))), h), WHITE, 0.6)
    return rows_of(c)


def booster_ki():
    c = Canvas(IS, SS)
    cx, cy = 64, 66
    # crackling energy: a burst of rays behind, the orb, two swirl arcs hugging it
    rays = c.poly(star_pts(cx, cy, 60, 30, 10, -math.pi / 2 + 0.15))
    c.paint(rays, AZURE, 0.22)
    c.paint(c.poly(star_pts(cx, cy, 50, 32, 10, -math.pi / 2 + 0.46)), AZURE, 0.28)
    orb = c.circle(cx, cy, 38)
    c.paint(c.grow(orb, 2.6), INK)
    for k, r in enumerate((38, 31, 24, 17, 10)):
        c.paint(c.circle(cx - (38 - r) * 0.25, cy - (38 - r) * 0.25, r), mix(hexrgb("#1f6cc8"), WHITE, k / 4.4))
    swirls = []
    for a0, a1, rr in ((-2.6, -0.6, 29), (0.5, 2.5, 29)):
        arc = [(cx + rr * math.cos(a0 + (a1 - a0) * i / 20), cy + rr * math.sin(a0 + (a1 - a0) * i / 20)) for i in range(21)]
        swirls.append(c.poly(ribbon(arc, (1.0, 5.0))))
    c.paint(m_and(m_or(*swirls), orb), WHITE, 0.75)
    icons.sparkle(c, 100, 24, 11)
    icons.sparkle(c, 26, 102, 6)
    return rows_of(c)


# -- badges

def letters_new(c, x, y, hgt, w):
    """'NEW' in a heavy stroke; x, y the top-left, hgt the cap height."""
    k = hgt
    n = [(x, y + k), (x, y), (x + 0.62 * k, y + k), (x + 0.62 * k, y)]
    x2 = x + 0.9 * k
    e1 = [(x2 + 0.52 * k, y), (x2, y), (x2, y + k), (x2 + 0.52 * k, y + k)]
    e2 = [(x2, y + k / 2), (x2 + 0.42 * k, y + k / 2)]
    x3 = x2 + 0.8 * k
    wv = [(x3, y), (x3 + 0.22 * k, y + k), (x3 + 0.45 * k, y + 0.3 * k), (x3 + 0.68 * k, y + k), (x3 + 0.9 * k, y)]
    return m_or(c.stroke(n, w), c.stroke(e1, w), c.stroke(e2, w), c.stroke(wv, w))


def badge_new():
    c = Canvas(112, SS, 56)
    pill = c.rrect(4, 6, 108, 50, 22)
    c.paint(c.grow(pill, 2.6), INK)
    bevel(c, pill, hexrgb("#f0482e"), 3)
    txt = letters_new(c, 22, 17, 22, 6.4)
    c.paint(c.grow(txt, 1.8), shade(hexrgb("#f0482e"), 0.45))
    c.paint(txt, WHITE)
    icons.sparkle(c, 100, 10, 8)
    return rows_of(c)


def cleared():
    c = Canvas(96, SS)
    seal = c.circle(48, 50, 40)
    c.paint(c.grow(seal, 2.6), INK)
    bevel(c, seal, hexrgb("#2a9a56"), 3)
    c.paint(m_sub(seal, c.circle(48, 50, 33)), hexrgb("#1e7440"))
    chk = c.stroke([(28, 50), (42, 64), (70, 32)], 11)
    c.paint(c.grow(chk, 2), INK)
    c.paint(chk, WHITE)
    c.paint(m_sub(chk, c.shift(chk, 0, -2)), hexrgb("#cfe8d4"))
    return rows_of(c)


def notify_dot():
    c = Canvas(32, SS)
    d = c.circle(16, 16, 12)
    c.paint(c.grow(d, 1.6), INK)
    c.paint(c.grow(d, 0.01), WHITE)
    core = c.circle(16, 16, 9.5)
    c.paint(core, hexrgb("#f0302e"))
    c.paint(m_sub(core, c.shift(core, -2, -2)), hexrgb("#b01c1e"))
    c.paint(c.circle(13, 13, 2.6), WHITE, 0.85)
    return rows_of(c)


def beaten():
    """A beaten bracket fighter: a red cross over the slot."""
    c = Canvas(96, SS)
    cross = m_or(c.stroke([(20, 20), (76, 76)], 12), c.stroke([(76, 20), (20, 76)], 12))
    c.paint(c.grow(cross, 2.6), INK)
    c.paint(cross, hexrgb("#e0342e"))
    c.paint(m_sub(cross, c.shift(cross, -2, -2)), hexrgb("#9c1c1a"))
    return rows_of(c)


def stage_row():
    """One row of the tower's stage list: a dark plate with a gold step on the left."""
    c = Canvas(1000, 2, 132)
    plate = c.rrect(4, 6, 996, 126, 22)
    c.paint(c.grow(plate, 2), INK)
    c.paint(plate, hexrgb("#141824"), 0.92)
    c.paint(m_and(plate, c.above(40)), hexrgb("#1e2434"), 0.9)
    c.paint(m_sub(plate, c.shift(plate, 0, 2)), hexrgb("#5a6680"), 0.8)
    step = m_and(plate, c.rect(4, 6, 30, 126))
    c.paint(step, GOLD)
    c.paint(m_and(step, c.below(80)), shade(GOLD, 0.8))
    return rows_of(c)


def unknown_opponent():
    """The tournament's unknown opponent: the random pick's silhouette in a cold violet, half size."""
    av = {"image": "unknown_opponent", "fighter": "", "skin": "", "style": "silhouette",
          "background": "#1a1830", "backgroundEdge": "#08070e", "rim": "#6c64b0", "primary": "#000000",
          "secondary": "#000000", "skinTone": "#000000", "hairColor": "#000000", "hair": "bald",
          "eyes": "#000000", "outline": "#2a2838", "mark": "?"}
    rows = avatars.render_avatar(av, None, 0, 0)
    return avatars.SIZE // 2, avatars.SIZE // 2, downscale2(rows, avatars.SIZE), False


# -- 9-slice pieces

def panel():
    c = Canvas(96, 3)
    body = c.rrect(2, 2, 94, 94, 18)
    c.paint(body, hexrgb("#3c4862"), 0.95)
    inner = c.shrink(body, 2)
    c.paint(inner, hexrgb("#101520"), 0.84)
    c.paint(m_sub(m_and(inner, c.above(30)), c.shift(inner, 0, 2)), hexrgb("#6a7894"), 0.5)
    return rows_of(c)


def button(kind):
    c = Canvas(192, 3, 80)
    cols = {"normal": ("#3a5282", "#1a2438", GOLD), "pressed": ("#283858", "#141c2c", shade(GOLD, 0.8)),
            "disabled": ("#3c3e44", "#26272b", hexrgb("#5c5e64")), "primary": ("#f2b632", "#9a6a1a", WHITE)}
    face, lip, rim = (hexrgb(v) if isinstance(v, str) else v for v in cols[kind])
    drop = 0 if kind != "pressed" else 5
    lipm = c.rrect(4, 10, 188, 76, 18)
    facem = c.rrect(4, 4 + drop, 188, 70 + drop, 18)
    c.paint(c.grow(m_or(lipm, facem), 2.2), INK)
    if kind != "pressed":
        c.paint(lipm, lip)
    c.paint(facem, face)
    c.paint(m_and(facem, c.below(40 + drop)), shade(face, 0.86))
    c.paint(m_sub(facem, c.shift(facem, 0, 2.5)), rim)
    c.paint(m_sub(m_and(facem, c.above(12 + drop)), c.shift(facem, 0, 2.5)), lighten(face, 0.25), 0.6)
    w, h, rows, _ = rows_of(c)
    if kind == "disabled":
        rows = [bytes(v if i % 4 != 3 else v * 200 // 255 for i, v in enumerate(r)) for r in rows]
    return w, h, rows, False


def bar_frame():
    c = Canvas(64, 4, 28)
    outer = c.rrect(2, 2, 62, 26, 12)
    c.paint(c.grow(outer, 1.2), INK)
    c.paint(outer, hexrgb("#3c4862"))
    c.paint(c.rrect(5, 5, 59, 23, 9), hexrgb("#0c1018"))
    return rows_of(c)


def bar_fill():
    c = Canvas(48, 4, 18)
    f = c.rrect(0, 0, 48, 18, 9)
    c.paint(f, GOLD)
    c.paint(m_and(f, c.below(11)), shade(GOLD, 0.82))
    c.paint(m_and(f, c.rect(6, 3, 42, 6)), lighten(GOLD, 0.6))
    return rows_of(c)


# ---------------------------------------------------------------- catalogue

# name -> (folder under content/UI, renderer)
ITEMS = {
    "main_backdrop": ("Menu", main_backdrop),
    "mode_backdrop": ("Menu", mode_backdrop),
    "collection_backdrop": ("Menu", collection_backdrop),
    "bracket_backdrop": ("Menu", bracket_backdrop),
    "tower_backdrop": ("Menu", tower_backdrop),
    "stage_row": ("Menu", stage_row),
    "loading_menu": ("Menu", loading_menu),
    "loading_battle": ("Menu", loading_battle),
    "frame_normal": ("Menu", frame_normal),
    "frame_active": ("Menu", frame_active),
    "frame_trial": ("Menu", frame_trial),
    "frame_locked": ("Menu", frame_locked),
    "panel": ("Menu", panel),
    "button_normal": ("Menu", lambda: button("normal")),
    "button_pressed": ("Menu", lambda: button("pressed")),
    "button_disabled": ("Menu", lambda: button("disabled")),
    "button_primary": ("Menu", lambda: button("primary")),
    "bar_frame": ("Menu", bar_frame),
    "bar_fill": ("Menu", bar_fill),
    "mode_arcade": ("Icons", mode_arcade),
    "mode_versus": ("Icons", mode_versus),
    "mode_survival": ("Icons", mode_survival),
    "mode_training": ("Icons", mode_training),
    "mode_tournament": ("Icons", mode_tournament),
    "mode_tower": ("Icons", mode_tower),
    "booster_power": ("Icons", booster_power),
    "booster_hp": ("Icons", booster_hp),
    "booster_ki": ("Icons", booster_ki),
    "new": ("Icons", badge_new),
    "cleared": ("Icons", cleared),
    "notify": ("Icons", notify_dot),
    "unknown_opponent": ("Icons", unknown_opponent),
    "beaten": ("Icons", beaten),
}

