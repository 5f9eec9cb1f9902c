"""Small supersampled rasteriser: bit-row masks, flat fills, PNG output.

Shapes become masks (one Python int per canvas row, bit x = pixel x) so that
unions, clips, offsets and outline growth are whole-row integer operations.
Colour is laid down in flat fills over those masks; the canvas is drawn at
`ss` times the output size and box-filtered down, which is the anti-aliasing.
"""

import colorsys
import math
import struct
import zlib


# ---------------------------------------------------------------- colours

def hexrgb(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def shade(c, f=0.72):
    """Same hue and saturation, lightness scaled: the cel shadow tone."""
    h, l, s = colorsys.rgb_to_hls(*(v / 255.0 for v in c))
    return tuple(int(round(v * 255)) for v in colorsys.hls_to_rgb(h, max(0.0, min(1.0, l * f)), s))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def luma(c):
    return (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) / 255.0


def cdist(a, b):
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(3))) / 441.7


# ---------------------------------------------------------------- geometry

def quad(p0, p1, p2, n=16):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                    u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


def cubic(p0, p1, p2, p3, n=20):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        a, b, c, d = u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t
        out.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
                    a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return out


def chain(*curves):
    """Joins point lists, dropping the repeated joint points."""
    out = []
    for c in curves:
        for p in c:
            if not out or abs(out[-1][0] - p[0]) > 1e-9 or abs(out[-1][1] - p[1]) > 1e-9:
                out.append(p)
    return out


def resample(pts, n):
    """n+1 points evenly spaced by length along a polyline."""
    seg = [math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]) for i in range(len(pts) - 1)]
    total = sum(seg) or 1.0
    out = []
    j, acc = 0, 0.0
    for k in range(n + 1):
        d = total * k / n
        while j < len(seg) - 1 and acc + seg[j] < d:
            acc += seg[j]
            j += 1
        t = 0.0 if seg[j] == 0 else min(1.0, (d - acc) / seg[j])
        out.append((pts[j][0] + (pts[j + 1][0] - pts[j][0]) * t, pts[j][1] + (pts[j + 1][1] - pts[j][1]) * t))
    return out


def ribbon(pts, widths):
    """Polygon around a centre line; widths (full) per point or (start, end) tapered."""
    n = len(pts)
    if len(widths) != n:
        w0, w1 = widths
        widths = [w0 + (w1 - w0) * i / (n - 1) for i in range(n)]
    left, right = [], []
    for i in range(n):
        a = pts[max(0, i - 1)]
        b = pts[min(n - 1, i + 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        d = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / d, dx / d
        h = widths[i] / 2.0
        left.append((pts[i][0] + nx * h, pts[i][1] + ny * h))
        right.append((pts[i][0] - nx * h, pts[i][1] - ny * h))
    return left + right[::-1]


def ellipse_pts(cx, cy, rx, ry, rot=0.0, n=72):
    cr, sr = math.cos(rot), math.sin(rot)
    out = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        out.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return out


def star_pts(cx, cy, r_out, r_in, points, rot=-math.pi / 2):
    out = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        t = rot + math.pi * i / points
        out.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return out


def mirror(pts, cx):
    return [(2 * cx - x, y) for x, y in pts]


# ---------------------------------------------------------------- masks

def m_or(*ms):
    out = list(ms[0])
    for m in ms[1:]:
        out = [a | b for a, b in zip(out, m)]
    return out


def m_and(a, b):
    return [x & y for x, y in zip(a, b)]


def m_sub(a, b):
    return [x & ~y for x, y in zip(a, b)]


def m_any(m):
    return any(m)


def runs(m):
    out = []
    while m:
        low = m & -m
        x0 = low.bit_length() - 1
        t = m + low
        x1 = (t & -t).bit_length() - 1
        out.append((x0, x1))
        m &= t
    return out


class Canvas:
    """Premultiplied RGBA at size*ss pixels; coordinates given in output pixels.

    `size` is the width; `height` defaults to it (square avatars and icons).
    """

    def __init__(self, size, ss=3, height=None):
        self.size = size
        self.height = size if height is None else height
        self.ss = ss
        self.n = size * ss
        self.nh = self.height * ss
        self.full = (1 << self.n) - 1
        self.ch = [[bytearray(self.n) for _ in range(self.nh)] for _ in range(4)]

    # -- masks in output units
    def empty(self):
        return [0] * self.nh

    def poly(self, pts):
        n, s = self.n, self.ss
        P = [(x * s, y * s) for x, y in pts]
        ys = [p[1] for p in P]
        y_lo = max(0, int(math.floor(min(ys))))
        y_hi = min(self.nh, int(math.ceil(max(ys))) + 1)
        cross = {}
        m = len(P)
        for i in range(m):
            x0, y0 = P[i]
            x1, y1 = P[(i + 1) % m]
            if y0 == y1:
                continue
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            r0 = max(y_lo, int(math.ceil(y0 - 0.5)))
            r1 = min(y_hi, int(math.ceil(y1 - 0.5)))
            k = (x1 - x0) / (y1 - y0)
            for r in range(r0, r1):
                cross.setdefault(r, []).append(x0 + (r + 0.5 - y0) * k)
        rows = [0] * self.nh
        for r, xs in cross.items():
            xs.sort()
            v = 0
            for i in range(0, len(xs) - 1, 2):
                a = max(0, int(math.ceil(xs[i] - 0.5)))
                b = min(n, int(math.ceil(xs[i + 1] - 0.5)))
                if b > a:
                    v |= (1 << b) - (1 << a)
            rows[r] = v
        return rows

    def polys(self, *pts_lists):
        return m_or(*[self.poly(p) for p in pts_lists])

    def ellipse(self, cx, cy, rx, ry, rot=0.0):
        return self.poly(ellipse_pts(cx, cy, rx, ry, rot, 96))

    def circle(self, cx, cy, r):
        return self.ellipse(cx, cy, r, r)

    def rect(self, x0, y0, x1, y1):
        return self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

    def rrect(self, x0, y0, x1, y1, r):
        pts = []
        for (cx, cy, a0) in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
            for i in range(13):
                t = math.radians(a0 + 90 * i / 12)
                pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
        return self.poly(pts)

    def stroke(self, pts, w):
        """Round-capped polyline of constant width."""
        parts = [self.poly(ribbon(pts, (w, w)))]
        parts.append(self.circle(pts[0][0], pts[0][1], w / 2))
        parts.append(self.circle(pts[-1][0], pts[-1][1], w / 2))
        return m_or(*parts)

    def below(self, y):
        r = max(0, min(self.nh, int(math.ceil(y * self.ss - 0.5))))
        return [0] * r + [self.full] * (self.nh - r)

    def above(self, y):
        r = max(0, min(self.nh, int(math.ceil(y * self.ss - 0.5))))
        return [self.full] * r + [0] * (self.nh - r)

    def right_of(self, x):
        c = max(0, min(self.n, int(math.ceil(x * self.ss - 0.5))))
        v = self.full & ~((1 << c) - 1)
        return [v] * self.nh

    def left_of(self, x):
        c = max(0, min(self.n, int(math.ceil(x * self.ss - 0.5))))
        return [(1 << c) - 1] * self.nh

    def shift(self, m, dx, dy):
        """Mask moved by (dx, dy) output pixels."""
        sx, sy = int(round(dx * self.ss)), int(round(dy * self.ss))
        full, n = self.full, self.nh
        if sx > 0:
            rows = [(v << sx) & full for v in m]
        elif sx < 0:
            rows = [v >> -sx for v in m]
        else:
            rows = list(m)
        if sy > 0:
            rows = [0] * sy + rows[:n - sy]
        elif sy < 0:
            rows = rows[-sy:] + [0] * (-sy)
        return rows

    def grow(self, m, r):
        """Mask dilated by a disc of radius r output pixels."""
        r = int(round(r * self.ss))
        if r <= 0:
            return list(m)
        full, n = self.full, self.nh
        widths = [int(math.floor(math.sqrt(max(0.0, (r + 0.5) ** 2 - dy * dy)))) for dy in range(r + 1)]
        need = set(widths)
        hd = {0: list(m)}
        cur = list(m)
        for w in range(1, widths[0] + 1):
            cur = [(c | (v << w) | (v >> w)) & full for c, v in zip(cur, m)]
            if w in need:
                hd[w] = cur
        out = list(hd[widths[0]])
        for dy in range(1, r + 1):
            h = hd[widths[dy]]
            down = [0] * dy + h[:n - dy]
            up = h[dy:] + [0] * dy
            out = [a | b | c for a, b, c in zip(out, down, up)]
        return out

    def shrink(self, m, r):
        inv = [self.full & ~v for v in m]
        g = self.grow(inv, r)
        return [self.full & ~v for v in g]

    # -- paint
    def paint(self, mask, rgb, alpha=1.0):
        if alpha <= 0.0:
            return
        vals = (rgb[0], rgb[1], rgb[2], 255)
        if alpha >= 0.999:
            rows = [bytes([v]) * self.n for v in vals]
            for y, m in enumerate(mask):
                if not m:
                    continue
                for x0, x1 in runs(m):
                    for c in range(4):
                        self.ch[c][y][x0:x1] = rows[c][x0:x1]
            return
        tabs = [bytes(int(round(v * (1 - alpha) + C * alpha)) for v in range(256)) for C in vals]
        for y, m in enumerate(mask):
            if not m:
                continue
            for x0, x1 in runs(m):
                for c in range(4):
                    row = self.ch[c][y]
                    row[x0:x1] = row[x0:x1].translate(tabs[c])

    def set_background(self, small_rows):
        """Opaque image at output size (rows of (r, g, b) tuples), replicated up."""
        ss = self.ss
        for y, row in enumerate(small_rows):
            for c in range(3):
                src = bytes(p[c] for p in row)
                big = bytearray(self.n)
                for k in range(ss):
                    big[k::ss] = src
                for k in range(ss):
                    self.ch[c][y * ss + k][:] = big
            for k in range(ss):
                self.ch[3][y * ss + k][:] = b"\xff" * self.n

    # -- output
    def rgba_rows(self):
        ss, size = self.ss, self.height
        area = ss * ss
        half = area // 2
        out_ch = []
        for c in range(4):
            src = self.ch[c]
            rows = []
            for j in range(size):
                acc = list(src[j * ss])
                for k in range(1, ss):
                    acc = [a + b for a, b in zip(acc, src[j * ss + k])]
                cols = [acc[k::ss] for k in range(ss)]
                if ss == 2:
                    tot = [a + b for a, b in zip(*cols)]
                elif ss == 3:
                    tot = [a + b + d for a, b, d in zip(*cols)]
                else:
                    tot = [sum(t) for t in zip(*cols)]
                rows.append([(t + half) // area for t in tot])
            out_ch.append(rows)
        result = []
        for j in range(size):
            r, g, b, a = (out_ch[c][j] for c in range(4))
            if min(a) < 255:
                r, g, b = ([0 if aa == 0 else min(255, (v * 255 + aa // 2) // aa) for v, aa in zip(ch, a)]
                           for ch in (r, g, b))
            line = bytearray(self.size * 4)
            line[0::4] = bytes(r)
            line[1::4] = bytes(g)
            line[2::4] = bytes(b)
            line[3::4] = bytes(a)
            result.append(bytes(line))
        return result


# ---------------------------------------------------------------- PNG

def _png_file(width, height, colour_type, raw):
    """A PNG file of 8-bit samples from its filtered scanlines."""
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def png_bytes(width, height, rows):
    """8-bit RGBA PNG; each row is width*4 bytes."""
    raw = bytearray()
    prev = bytes(width * 4)
    for row in rows:
        # 'Up' filter: cheap and compresses smooth portraits well.
        raw.append(2)
        raw += bytes((a - b) & 0xFF for a, b in zip(row, prev))
        prev = row
    return _png_file(width, height, 6, raw)


def png_rgb(width, height, rows):
    """Opaque 8-bit RGB PNG from RGBA rows, with the per-row filter that packs best."""
    raw = bytearray()
    prev = bytes(width * 3)
    for row in rows:
        cur = bytearray(width * 3)
        cur[0::3] = row[0::4]
        cur[1::3] = row[1::4]
        cur[2::3] = row[2::4]
        cur = bytes(cur)
        left = bytes(3) + cur[:-3]
        cands = [
            bytes((a - b) & 0xFF for a, b in zip(cur, left)),
            bytes((a - b) & 0xFF for a, b in zip(cur, prev)),
            bytes((a - ((b + c) >> 1)) & 0xFF for a, b, c in zip(cur, left, prev)),
        ]
        cost = [sum(v if v < 128 else 256 - v for v in f) for f in cands]
        k = cost.index(min(cost))
        raw.append(k + 1)
        raw += cands[k]
        prev = cur
    return _png_file(width, height, 2, raw)
