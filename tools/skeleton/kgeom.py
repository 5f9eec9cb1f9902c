"""Shapes of the skeleton generator.

Every shape is authored in the *setup frame* of its bone: x forward (the way a
fighter faces), y up, origin at the bone's origin, as the bone sits in the
setup pose. `Prim.to_json(angle)` turns it into the bone's own space for the
skeleton file. Outlines (point lists) are used for cel-shadow clipping and the
preview renderer.
"""

import math

ROUND = 3


def r(v):
    """Rounds for the output file (stable text, no float noise)."""
    v = round(float(v), ROUND)
    return 0.0 if v == 0 else v


def rot(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def polar(deg, length=1.0):
    a = math.radians(deg)
    return (math.cos(a) * length, math.sin(a) * length)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def area(pts):
    s = 0.0
    for i in range(len(pts)):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % len(pts)]
        s += x1 * y2 - x2 * y1
    return s * 0.5


def hull(points):
    """Convex hull, counter-clockwise (monotone chain)."""
    pts = sorted(set((round(p[0], 6), round(p[1], 6)) for p in points))
    if len(pts) < 3:
        return pts
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 1e-9:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 1e-9:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def _segments(radius):
    # Same density as the runtime's tessellation.
    return max(16, min(64, int(math.ceil(2 * math.pi * abs(radius) / 0.75))))


def _arc(c, rad, a0, a1, full):
    n = max(1, int(math.ceil(abs(a1 - a0) / (2 * math.pi) * full)))
    return [(c[0] + rad * math.cos(a0 + (a1 - a0) * i / n), c[1] + rad * math.sin(a0 + (a1 - a0) * i / n))
            for i in range(n + 1)]


class Prim:
    """One convex shape."""

    def __init__(self, kind, **p):
        self.kind = kind
        self.p = p

    # ---- constructors
    @staticmethod
    def circle(c, radius):
        return Prim("circle", c=c, radius=radius)

    @staticmethod
    def ellipse(c, rx, ry, rotation=0.0):
        return Prim("ellipse", c=c, rx=rx, ry=ry, rotation=rotation)

    @staticmethod
    def rbox(c, w, h, radius, rotation=0.0):
        return Prim("roundbox", c=c, w=w, h=h, radius=radius, rotation=rotation)

    @staticmethod
    def capsule(a, ra, b, rb=None):
        return Prim("capsule", a=a, ra=ra, b=b, rb=ra if rb is None else rb)

    @staticmethod
    def poly(points):
        return Prim("polygon", points=hull(points))

    def moved(self, d):
        p = dict(self.p)
        for k in ("c", "a", "b"):
            if k in p:
                p[k] = add(p[k], d)
        if "points" in p:
            p["points"] = [add(q, d) for q in p["points"]]
        return Prim(self.kind, **p)

    def scaled(self, k, about=(0.0, 0.0)):
        """Uniform scale about a point (bigger fists, boots)."""
        p = dict(self.p)
        for key in ("c", "a", "b"):
            if key in p:
                p[key] = add(about, mul(sub(p[key], about), k))
        for key in ("radius", "rx", "ry", "w", "h", "ra", "rb"):
            if key in p:
                p[key] = p[key] * k
        if "points" in p:
            p["points"] = [add(about, mul(sub(q, about), k)) for q in p["points"]]
        return Prim(self.kind, **p)

    # ---- geometry
    def outline(self):
        k, p = self.kind, self.p
        if k == "circle":
            return self._ellipse(p["c"], p["radius"], p["radius"], 0.0)
        if k == "ellipse":
            return self._ellipse(p["c"], p["rx"], p["ry"], p["rotation"])
        if k == "roundbox":
            hw, hh = p["w"] / 2, p["h"] / 2
            rr = max(0.0, min(p["radius"], hw, hh))
            full = _segments(rr) if rr > 0 else 4
            q = math.pi / 2
            pts = []
            if rr <= 1e-4:
                pts = [(hw, -hh), (hw, hh), (-hw, hh), (-hw, -hh)]
            else:
                pts += _arc((hw - rr, -hh + rr), rr, -q, 0, full)
                pts += _arc((hw - rr, hh - rr), rr, 0, q, full)
                pts += _arc((-hw + rr, hh - rr), rr, q, 2 * q, full)
                pts += _arc((-hw + rr, -hh + rr), rr, 2 * q, 3 * q, full)
            return [add(p["c"], rot(v, p["rotation"])) for v in pts]
        if k == "capsule":
            a, b, ra, rb = p["a"], p["b"], p["ra"], p["rb"]
            d = math.dist(a, b)
            full = _segments(max(ra, rb))
            if d <= abs(ra - rb) + 1e-4:
                big = a if ra >= rb else b
                return self._ellipse(big, max(ra, rb), max(ra, rb), 0.0)
            th = math.atan2(b[1] - a[1], b[0] - a[0])
            phi = math.acos(max(-1.0, min(1.0, (ra - rb) / d)))
            return _arc(a, ra, th + phi, th + 2 * math.pi - phi, full) + _arc(b, rb, th - phi, th + phi, full)
        if k == "polygon":
            return list(p["points"])
        raise ValueError(k)

    @staticmethod
    def _ellipse(c, rx, ry, rotation):
        n = _segments(max(rx, ry))
        out = []
        for i in range(n):
            a = 2 * math.pi * i / n
            out.append(add(c, rot((rx * math.cos(a), ry * math.sin(a)), rotation)))
        return out

    def to_json(self, bone_angle):
        """The shape in bone space (the setup frame turned by -bone_angle)."""
        k, p = self.kind, self.p
        t = lambda q: rot(q, -bone_angle)  # noqa: E731
        if k == "circle":
            c = t(p["c"])
            return {"type": "circle", "x": r(c[0]), "y": r(c[1]), "radius": r(p["radius"])}
        if k == "ellipse":
            c = t(p["c"])
            return {"type": "ellipse", "x": r(c[0]), "y": r(c[1]), "rx": r(p["rx"]), "ry": r(p["ry"]),
                    "rotation": r(p["rotation"] - bone_angle)}
        if k == "roundbox":
            c = t(p["c"])
            return {"type": "roundbox", "x": r(c[0]), "y": r(c[1]), "width": r(p["w"]), "height": r(p["h"]),
                    "radius": r(p["radius"]), "rotation": r(p["rotation"] - bone_angle)}
        if k == "capsule":
            a, b = t(p["a"]), t(p["b"])
            out = {"type": "capsule", "x1": r(a[0]), "y1": r(a[1]), "x2": r(b[0]), "y2": r(b[1])}
            if abs(p["ra"] - p["rb"]) < 1e-6:
                out["radius"] = r(p["ra"])
            else:
                out["radius1"] = r(p["ra"])
                out["radius2"] = r(p["rb"])
            return out
        if k == "polygon":
            pts = []
            for q in p["points"]:
                q = t(q)
                pts += [r(q[0]), r(q[1])]
            return {"type": "polygon", "points": pts}
        raise ValueError(k)


def clip_half_plane(pts, normal, offset):
    """Keeps the part of a convex polygon where dot(p, normal) <= offset."""
    out = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        da = a[0] * normal[0] + a[1] * normal[1] - offset
        db = b[0] * normal[0] + b[1] * normal[1] - offset
        if da <= 0:
            out.append(a)
        if (da < 0 < db) or (db < 0 < da):
            t = da / (da - db)
            out.append(lerp(a, b, t))
    return out


# Light comes from the front and above; the far, lower side of each piece is in shadow.
LIGHT = (0.8, 0.6)


def shadow_of(prim, fraction=0.4, light=LIGHT):
    """The shadowed band of a convex shape as a polygon, or None if too thin.
    A capsule (a limb) is lit across its length, so its shadow is a strip
    down the far side rather than a patch at one end."""
    if prim.kind == "capsule":
        ax = sub(prim.p["b"], prim.p["a"])
        n = math.hypot(ax[0], ax[1])
        if n > 1e-6:
            ax = (ax[0] / n, ax[1] / n)
            along = light[0] * ax[0] + light[1] * ax[1]
            perp = (light[0] - along * ax[0], light[1] - along * ax[1])
            m = math.hypot(perp[0], perp[1])
            if m > 0.2:
                light = (perp[0] / m, perp[1] / m)
                fraction = 0.36
    pts = prim.outline()
    ds = [q[0] * light[0] + q[1] * light[1] for q in pts]
    lo, hi = min(ds), max(ds)
    cut = clip_half_plane(pts, light, lo + (hi - lo) * fraction)
    cut = hull(cut)
    if len(cut) < 3 or abs(area(cut)) < 0.05:
        return None
    return Prim("polygon", points=cut)
