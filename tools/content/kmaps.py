"""Battle maps ("Map/<prefab>"): bounds, spawn points and a parallax backdrop.

A backdrop layer is drawn at world position = local point + camera position x
cameraFollow (per axis). cameraFollow 1 pins a layer to the screen (the sky),
0 pins it to the world (the ground strip); values between give depth.

Each layer's shapes are sized so that every view the camera can produce stays
covered: the framing clamps (60 below the ground, 20 beyond the other edges),
both zoom levels (130 and 175), the ultimate close-up (70, centred 35 above a
fighter anywhere inside the bounds), screens from 4:3 to 21.6:9, plus slack
for the rig lagging its target.

Shape types, all filled with one colour (with alpha):
  heightfield  "points" [[x, y], ...] along the top edge, filled down to "baseY";
               draw as one quad per segment.
  polygon      "points" star-shaped around "center": draw as a fan from it.
  rect         "min" / "max" corners.
  disc         "center", "radius", optional "glow" radius.
"""

import math
import random

from kcommon import (r, hsl_hex, mix, CAMERA_SIZE_NEAR, CAMERA_SIZE_FAR, CAMERA_SIZE_CUTSCENE,
                     CAMERA_CUTSCENE_RAISE, CLAMP_BELOW_GROUND, CLAMP_OTHER_EDGES, ASPECT_MIN, ASPECT_MAX,
                     BACKDROP_SLACK, CAMERA_MIN_WIDTH)


def view_ranges(info):
    """World-space ranges of the camera centre and the view half-extents it can take.

    Returns a list of (cx_min, cx_max, cy_min, cy_max, half_w, half_h)."""
    left, right, sky, ground = info["left"], info["right"], info["sky"], info["ground"]
    out = []
    for aspect in (ASPECT_MIN, ASPECT_MAX):
        for size in (CAMERA_SIZE_NEAR, CAMERA_SIZE_FAR):
            w, h = size * aspect, size
            lo_x, hi_x = left - CLAMP_OTHER_EDGES + w, right + CLAMP_OTHER_EDGES - w
            if lo_x > hi_x:  # map narrower than the view: the right edge wins
                lo_x = hi_x
            lo_y, hi_y = ground - CLAMP_BELOW_GROUND + h, sky + CLAMP_OTHER_EDGES - h
            if lo_y > hi_y:
                lo_y = hi_y
            out.append((lo_x, hi_x, lo_y, hi_y, w, h))
        w, h = CAMERA_SIZE_CUTSCENE * aspect, CAMERA_SIZE_CUTSCENE
        out.append((left, right, ground + CAMERA_CUTSCENE_RAISE, sky + CAMERA_CUTSCENE_RAISE, w, h))
    return out


def layer_cover(info, follow_x, follow_y):
    """Local-space rectangle a layer must fill (x_min, x_max, y_min, y_max)."""
    xs, ys = [], []
    for cx0, cx1, cy0, cy1, w, h in view_ranges(info):
        for cx in (cx0, cx1):
            xs += [cx * (1 - follow_x) - w, cx * (1 - follow_x) + w]
        for cy in (cy0, cy1):
            ys += [cy * (1 - follow_y) - h, cy * (1 - follow_y) + h]
    s = BACKDROP_SLACK
    return (min(xs) - s, max(xs) + s, min(ys) - s, max(ys) + s)


def pt(x, y):
    return [r(x, 1), r(y, 1)]


def heightfield(rng, x0, x1, base_y, top_lo, top_hi, step, style):
    pts = []
    n = max(2, int(math.ceil((x1 - x0) / step)))
    phase = rng.uniform(0, math.tau)
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        if style == "ridge":
            t = 0.5 + 0.5 * math.sin(x / 170.0 + phase) * math.cos(x / 61.0 + phase * 0.5)
            y = top_lo + (top_hi - top_lo) * t + rng.uniform(-10, 10)
        elif style == "hills":
            t = 0.5 + 0.5 * math.sin(x / 230.0 + phase)
            y = top_lo + (top_hi - top_lo) * t
        elif style == "jagged":
            y = rng.uniform(top_lo, top_hi) if i % 2 else rng.uniform(top_lo, (top_lo + top_hi) / 2)
        else:  # flat with slight noise
            y = (top_lo + top_hi) / 2 + rng.uniform(-2, 2)
        pts.append(pt(x, y))
    return {"type": "heightfield", "points": pts, "baseY": r(base_y, 1)}


def skyline(rng, x0, x1, base_y, h_lo, h_hi, w_lo, w_hi, gap):
    """Tower / spire silhouettes as one heightfield with vertical steps."""
    pts = [pt(x0, base_y + h_lo * 0.4)]
    x = x0
    while x < x1:
        w = rng.uniform(w_lo, w_hi)
        h = rng.uniform(h_lo, h_hi)
        pts.append(pt(x, base_y + h))
        if rng.random() < 0.35:  # pointed roof
            pts.append(pt(x + w / 2, base_y + h + w * 0.6))
        pts.append(pt(x + w, base_y + h))
        x += w
        g = rng.uniform(0, gap)
        pts.append(pt(x, base_y + h_lo * 0.3))
        pts.append(pt(x + g, base_y + h_lo * 0.3))
        x += g
    return {"type": "heightfield", "points": pts, "baseY": r(base_y, 1)}


def spires(rng, x0, x1, base_y, h_lo, h_hi, w_lo, w_hi, count):
    out = []
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.2, 0.8)) / count
        w = rng.uniform(w_lo, w_hi)
        h = rng.uniform(h_lo, h_hi)
        top = base_y + h
        pts = [pt(cx - w / 2, base_y), pt(cx - w * 0.3, base_y + h * 0.6), pt(cx - w * 0.12, top - w * 0.4),
               pt(cx, top), pt(cx + w * 0.12, top - w * 0.4), pt(cx + w * 0.3, base_y + h * 0.6),
               pt(cx + w / 2, base_y)]
        out.append({"type": "polygon", "center": pt(cx, base_y + h * 0.35), "points": pts})
    return out


def islands(rng, x0, x1, y_lo, y_hi, w_lo, w_hi, count):
    out = []
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.15, 0.85)) / count
        cy = rng.uniform(y_lo, y_hi)
        w = rng.uniform(w_lo, w_hi)
        top_h = w * rng.uniform(0.08, 0.14)
        depth = w * rng.uniform(0.45, 0.7)
        pts = []
        k = 9
        for j in range(k + 1):  # flat-ish top, left to right
            x = cx - w / 2 + w * j / k
            pts.append(pt(x, cy + top_h * math.sin(math.pi * j / k) + rng.uniform(-2, 2)))
        for j in range(1, k):  # hanging rock underside, right to left
            t = j / k
            x = cx + w / 2 - w * t
            pts.append(pt(x, cy - depth * math.sin(math.pi * t) ** 0.8 + rng.uniform(-4, 4)))
        out.append({"type": "polygon", "center": pt(cx, cy - depth * 0.3), "points": pts})
    return out


def trees(rng, x0, x1, base_y, h_lo, h_hi, count):
    out = []
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.1, 0.9)) / count
        h = rng.uniform(h_lo, h_hi)
        w = h * 0.42
        pts = [pt(cx - w / 2, base_y), pt(cx - w * 0.35, base_y + h * 0.35), pt(cx - w * 0.2, base_y + h * 0.7),
               pt(cx, base_y + h), pt(cx + w * 0.2, base_y + h * 0.7), pt(cx + w * 0.35, base_y + h * 0.35),
               pt(cx + w / 2, base_y)]
        out.append({"type": "polygon", "center": pt(cx, base_y + h * 0.3), "points": pts})
    return out


def masts(rng, x0, x1, base_y, h_lo, h_hi, count):
    out = []
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.2, 0.8)) / count
        h = rng.uniform(h_lo, h_hi)
        out.append({"type": "rect", "min": pt(cx - 2.5, base_y), "max": pt(cx + 2.5, base_y + h)})
        out.append({"type": "rect", "min": pt(cx - h * 0.22, base_y + h * 0.72), "max": pt(cx + h * 0.22, base_y + h * 0.72 + 3)})
        sail_w = h * 0.2
        out.append({"type": "polygon", "center": pt(cx + sail_w * 0.4, base_y + h * 0.5),
                    "points": [pt(cx + 3, base_y + h * 0.7), pt(cx + 3 + sail_w, base_y + h * 0.42),
                               pt(cx + 3, base_y + h * 0.3)]})
    return out


def columns(rng, x0, x1, base_y, h_lo, h_hi, w_lo, w_hi, count):
    out = []
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.2, 0.8)) / count
        w = rng.uniform(w_lo, w_hi)
        h = rng.uniform(h_lo, h_hi)
        out.append({"type": "rect", "min": pt(cx - w / 2, base_y), "max": pt(cx + w / 2, base_y + h)})
        if rng.random() < 0.6:
            out.append({"type": "rect", "min": pt(cx - w * 0.7, base_y + h), "max": pt(cx + w * 0.7, base_y + h + w * 0.25)})
    return out


def arches(rng, x0, x1, base_y, h_lo, h_hi, count):
    out = []
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.25, 0.75)) / count
        h = rng.uniform(h_lo, h_hi)
        w = h * 0.7
        leg = w * 0.18
        out.append({"type": "rect", "min": pt(cx - w / 2, base_y), "max": pt(cx - w / 2 + leg, base_y + h)})
        out.append({"type": "rect", "min": pt(cx + w / 2 - leg, base_y), "max": pt(cx + w / 2, base_y + h)})
        pts = []
        for j in range(9):
            a = math.pi * j / 8
            pts.append(pt(cx + math.cos(a) * w / 2, base_y + h + math.sin(a) * w * 0.28))
        pts.append(pt(cx - w / 2, base_y + h - leg))
        pts.append(pt(cx + w / 2, base_y + h - leg))
        out.append({"type": "polygon", "center": pt(cx, base_y + h), "points": pts})
    return out


# Map definitions: palettes are deliberately desaturated and darker than the fighters.
MAPS = [
    dict(id=0, name="Gale Harbor", prefab="GaleHarbor", time="dawn", left=-650, right=650, sky=240, ground=0, spawn=80,
         sky_stops=["#4a5872", "#8d8391", "#c4a99c", "#cdb5a5"], sun=dict(pos=(0.72, 0.28), radius=26, color="#f0d8b8"),
         far=dict(kind="islands", color="#6b7488"), mid=dict(kind="masts", color="#4f5563"),
         ground_color="#5b5149", lip="#7a6d60", particles=dict(kind="clouds", color="#d8cfc8", alpha=0.28, count=9,
                                                              drift=6.0), seed=101),
    dict(id=1, name="Thunder Spire", prefab="ThunderSpire", time="dusk", left=-700, right=700, sky=250, ground=0,
         spawn=85, sky_stops=["#2b2838", "#3c3850", "#4c4660", "#6e6078"], sun=None,
         far=dict(kind="spires", color="#3a3647"), mid=dict(kind="jagged", color="#34303d"),
         ground_color="#3d3a40", lip="#55505a", particles=dict(kind="rain", color="#9a98b0", alpha=0.3, count=60,
                                                              drift=-40.0), seed=202),
    dict(id=2, name="Cloud Steppe", prefab="CloudSteppe", time="noon", left=-800, right=800, sky=240, ground=0, spawn=75,
         sky_stops=["#5f7d9c", "#86a0b8", "#aebfcc", "#d3dcdf"], sun=dict(pos=(0.2, 0.15), radius=22, color="#eef0e4"),
         far=dict(kind="hills", color="#9cab98"), mid=dict(kind="mesas", color="#788a68"),
         ground_color="#5b6a50", lip="#7d8f68", particles=dict(kind="clouds", color="#f2f3f1", alpha=0.4, count=9,
                                                              drift=9.0), seed=303, extras="steppe"),
    dict(id=3, name="Ember Caldera", prefab="EmberCaldera", time="night", left=-600, right=600, sky=220, ground=-20,
         spawn=80, sky_stops=["#161214", "#241a1b", "#3a2522", "#563830"], sun=None,
         far=dict(kind="ridge", color="#2a2022"), mid=dict(kind="columns", color="#241c1e"),
         ground_color="#2e2426", lip="#c0502a", particles=dict(kind="embers", color="#ffa050", alpha=0.95, count=80,
                                                              drift=3.0, blend="additive"), seed=404, extras="ember"),
    dict(id=4, name="Frost Reach", prefab="FrostReach", time="morning", left=-750, right=750, sky=245, ground=0, spawn=85,
         sky_stops=["#7d8c9a", "#93a1ad", "#b0bac2", "#cdd2d5"], sun=dict(pos=(0.8, 0.2), radius=20, color="#e6e8e4"),
         far=dict(kind="peaks", color="#939ea8"), mid=dict(kind="pines", color="#55626a"),
         ground_color="#7f878b", lip="#a3aaad", particles=dict(kind="snow", color="#e8ecee", alpha=0.5, count=70,
                                                              drift=-8.0), seed=505),
    dict(id=5, name="Fallen Citadel", prefab="FallenCitadel", time="twilight", left=-700, right=700, sky=250, ground=0,
         spawn=80, sky_stops=["#3b3f52", "#554f63", "#6d6475", "#9a8182"], sun=dict(pos=(0.5, 0.62), radius=34,
                                                                                  color="#c49a86"),
         far=dict(kind="skyline", color="#4a4756"), mid=dict(kind="arches", color="#3e3b47"),
         ground_color="#4b4549", lip="#6a6166", particles=dict(kind="dust", color="#b8a8a0", alpha=0.25, count=30,
                                                              drift=5.0), seed=606),
    dict(id=6, name="Moon Terrace", prefab="MoonTerrace", time="midnight", left=-650, right=650, sky=245, ground=10,
         spawn=78, sky_stops=["#11161f", "#18202b", "#1f2a36", "#2e3b45"], sun=dict(pos=(0.3, 0.22), radius=30,
                                                                                  color="#c8ccc4"),
         far=dict(kind="terraces", color="#243039"), mid=dict(kind="columns", color="#1f2830"),
         ground_color="#2a3038", lip="#3d4650", particles=dict(kind="fireflies", color="#9fb0a0", alpha=0.6, count=26,
                                                              drift=2.0), seed=707),
]


def far_shapes(m, rng, cov, ground):
    x0, x1, y0, _ = cov
    kind = m["far"]["kind"]
    base = y0
    if kind == "islands":
        return [heightfield(rng, x0, x1, base, ground + 40, ground + 90, 40, "hills")] + \
            islands(rng, x0, x1, ground + 150, ground + 300, 90, 180, 6)
    if kind == "spires":
        return [heightfield(rng, x0, x1, base, ground + 30, ground + 70, 30, "jagged")] + \
            spires(rng, x0, x1, ground + 40, 180, 330, 40, 70, 9)
    if kind == "hills":
        return [heightfield(rng, x0, x1, base, ground + 50, ground + 130, 40, "hills")]
    if kind == "ridge":
        return [heightfield(rng, x0, x1, base, ground + 60, ground + 190, 30, "ridge")]
    if kind == "peaks":
        return [heightfield(rng, x0, x1, base, ground + 70, ground + 260, 45, "jagged")]
    if kind == "skyline":
        return [skyline(rng, x0, x1, base, 80 + ground, 240 + ground, 40, 90, 40)]
    if kind == "terraces":
        return [heightfield(rng, x0, x1, base, ground + 60, ground + 80, 60, "flat"),
                heightfield(rng, x0, x1, base, ground + 110, ground + 200, 90, "jagged")]
    raise ValueError(kind)


def mid_shapes(m, rng, cov, ground):
    x0, x1, y0, _ = cov
    kind = m["mid"]["kind"]
    base = y0
    floor = {"type": "heightfield", "points": [pt(x0, ground + 14), pt(x1, ground + 14)], "baseY": r(base, 1)}
    if kind == "masts":
        return [floor] + masts(rng, x0, x1, ground + 14, 110, 190, 7)
    if kind == "jagged":
        return [heightfield(rng, x0, x1, base, ground + 10, ground + 70, 35, "jagged")]
    if kind == "mesas":
        return [floor] + columns(rng, x0, x1, ground + 14, 30, 70, 80, 160, 6)
    if kind == "columns":
        return [floor] + columns(rng, x0, x1, ground + 14, 60, 150, 18, 34, 10)
    if kind == "pines":
        return [floor] + trees(rng, x0, x1, ground + 14, 60, 120, 16)
    if kind == "arches":
        return [floor] + arches(rng, x0, x1, ground + 14, 70, 130, 6)
    raise ValueError(kind)


def particle_layer(m, cov):
    p = m["particles"]
    x0, x1, y0, y1 = cov
    common = {"count": p["count"], "area": {"min": pt(x0, y0), "max": pt(x1, y1)}, "color": p["color"],
              "alpha": r(p["alpha"]), "seed": m["seed"] + 9}
    shapes = {
        "clouds": {"shape": "cloud_puff", "size": {"min": 50.0, "max": 120.0}, "velocity": {"x": 0.0, "y": 0.0}},
        "rain": {"shape": "streak", "size": {"min": 8.0, "max": 14.0}, "velocity": {"x": -40.0, "y": -320.0}},
        "embers": {"shape": "glow_dot", "size": {"min": 2.0, "max": 4.5}, "velocity": {"x": 5.0, "y": 28.0}},
        "snow": {"shape": "dot", "size": {"min": 1.5, "max": 3.5}, "velocity": {"x": -8.0, "y": -24.0}},
        "dust": {"shape": "dot", "size": {"min": 1.0, "max": 2.5}, "velocity": {"x": 4.0, "y": 2.0}},
        "fireflies": {"shape": "glow_dot", "size": {"min": 2.0, "max": 3.5}, "velocity": {"x": 0.0, "y": 4.0}},
    }[p["kind"]]
    out = dict(common)
    out.update(shapes)
    out["kind"] = p["kind"]
    out["wrap"] = True
    return out


def build_map(m):
    rng = random.Random(m["seed"])
    ground = float(m["ground"])
    info = {
        "left": float(m["left"]),
        "right": float(m["right"]),
        "sky": float(m["sky"]),
        "ground": ground,
        "p2SpawmPoint": {"x": float(m["spawn"]), "y": ground + 25.0, "z": 0.0},
        "p1SpawmPoint": {"x": -float(m["spawn"]), "y": ground + 25.0, "z": 0.0},
    }
    layers = []
    stops = m["sky_stops"]
    sky_layer = {
        "name": "sky",
        "kind": "sky_gradient",
        "cameraFollow": {"x": 1.0, "y": 1.0},
        "drift": {"x": 0.0, "y": 0.0},
        "sortingOrder": -100,
        "cover": "screen",
        "stops": [{"t": r(i / (len(stops) - 1)), "color": c} for i, c in enumerate(stops)],
        "shapes": [],
    }
    if m["sun"]:
        sx, sy = m["sun"]["pos"]
        rad = m["sun"]["radius"] / (2 * CAMERA_SIZE_NEAR)
        sky_layer["shapes"].append({"type": "disc", "space": "screen_fraction", "center": [r(sx), r(sy)],
                                    "radius": r(rad, 4), "glow": r(rad * 2.4, 4), "color": m["sun"]["color"],
                                    "alpha": 0.8})
    layers.append(sky_layer)

    far_follow = (0.82, 0.9)
    cov = layer_cover(info, *far_follow)
    layers.append({
        "name": "far",
        "kind": "silhouettes",
        "cameraFollow": {"x": far_follow[0], "y": far_follow[1]},
        "drift": {"x": 0.0, "y": 0.0},
        "sortingOrder": -80,
        "cover": rect(cov),
        "color": m["far"]["color"],
        "alpha": 1.0,
        "shapes": far_shapes(m, rng, cov, local_ground(ground, far_follow[1])),
    })

    part_follow = (0.6, 0.7)
    cov = layer_cover(info, *part_follow)
    part = particle_layer(m, cov)
    layers.append({
        "name": "air",
        "kind": "particles",
        "cameraFollow": {"x": part_follow[0], "y": part_follow[1]},
        "drift": {"x": r(m["particles"]["drift"]), "y": 0.0},
        "sortingOrder": -70,
        "blend": m["particles"].get("blend", "normal"),
        "cover": rect(cov),
        "particles": part,
        "shapes": [],
    })

    mid_follow = (0.45, 0.55)
    cov = layer_cover(info, *mid_follow)
    layers.append({
        "name": "mid",
        "kind": "silhouettes",
        "cameraFollow": {"x": mid_follow[0], "y": mid_follow[1]},
        "drift": {"x": 0.0, "y": 0.0},
        "sortingOrder": -60,
        "cover": rect(cov),
        "color": m["mid"]["color"],
        "alpha": 1.0,
        "shapes": mid_shapes(m, rng, cov, local_ground(ground, mid_follow[1])),
    })

    cov = layer_cover(info, 0.0, 0.0)
    x0, x1, y0, _ = cov
    lip = {"type": "rect", "min": pt(x0, ground - 3), "max": pt(x1, ground)}
    strip = {"type": "rect", "min": pt(x0, y0), "max": pt(x1, ground - 3)}
    stripes = []
    for i in range(1, 4):
        yy = ground - 3 - i * (CLAMP_BELOW_GROUND / 3.0)
        stripes.append({"type": "rect", "min": pt(x0, yy - 1.5), "max": pt(x1, yy), "color": mix(m["ground_color"], "#000000", 0.25)})
    layers.append({
        "name": "ground",
        "kind": "ground",
        "cameraFollow": {"x": 0.0, "y": 0.0},
        "drift": {"x": 0.0, "y": 0.0},
        "sortingOrder": -50,
        "cover": rect(cov),
        "color": m["ground_color"],
        "alpha": 1.0,
        "shapes": [dict(strip, color=m["ground_color"]), dict(lip, color=m["lip"])] + stripes,
    })

    if m["mid"]["kind"] == "mesas":
        mid = next(l for l in layers if l["name"] == "mid")
        mid["shapes"] = mesa_shapes(random.Random(m["seed"] + 5), layer_cover(info, *mid_follow),
                                    local_ground(ground, mid_follow[1]), m["mid"]["color"])
    if m.get("extras") == "ember":
        ember_extras(m, info, layers)
    elif m.get("extras") == "steppe":
        steppe_extras(m, info, layers)

    return {
        "name": m["name"],
        "prefab": m["prefab"],
        "tag": "MAP",
        "timeOfDay": m["time"],
        "MapInfo": info,
        "camera": {"orthographicSize": CAMERA_SIZE_NEAR, "farOrthographicSize": CAMERA_SIZE_FAR,
                   "minCamWidth": CAMERA_MIN_WIDTH, "clampBelowGround": CLAMP_BELOW_GROUND,
                   "clampOtherEdges": CLAMP_OTHER_EDGES},
        "palette": {"sky": stops, "far": m["far"]["color"], "mid": m["mid"]["color"], "ground": m["ground_color"],
                    "groundLip": m["lip"], "air": m["particles"]["color"]},
        "backdrop": {"layers": layers},
    }


def glow(x, y, radius, halo, color, alpha):
    return {"type": "disc", "center": pt(x, y), "radius": r(radius, 1), "glow": r(halo, 1), "color": color,
            "alpha": r(alpha)}


def ember_extras(m, info, layers):
    """The caldera's fire: two cones with glowing craters and lava runs on the far ridge, a
    warm haze on the horizon, and lava cracks through the basalt floor under a glowing lip."""
    ground = info["ground"]
    rng = random.Random(m["seed"] + 1)
    far = next(l for l in layers if l["name"] == "far")
    g = local_ground(ground, far["cameraFollow"]["y"])
    x0, x1 = far["cover"]["xMin"], far["cover"]["xMax"]
    haze, cones, fire = [], [], []
    # The haze first, so the cones stand dark against it.
    x = x0
    while x < x1:
        haze.append(glow(x, g + 40, 8, rng.uniform(170, 240), "#a8452a", 0.55))
        x += rng.uniform(180, 240)
    for cx, h, w in ((-170.0, 165.0, 270.0), (215.0, 120.0, 210.0)):
        top = g + h
        cones.append({"type": "polygon", "center": pt(cx, g + h * 0.3),
                      "points": [pt(cx - w / 2, g), pt(cx - w * 0.12, top), pt(cx - w * 0.05, top - 8),
                                 pt(cx + w * 0.05, top - 8), pt(cx + w * 0.12, top), pt(cx + w / 2, g)],
                      "color": "#221a1c"})
        fire.append(glow(cx, top - 4, 6, 60, "#ff8a3a", 0.8))
        # Lava runs down the flanks: thin wedges from the crater lip.
        for side in (-1, 1):
            for k in range(2):
                xa = cx + side * w * (0.07 + 0.03 * k)
                xb = cx + side * w * rng.uniform(0.22, 0.36)
                yb = top - h * rng.uniform(0.45, 0.75)
                fire.append({"type": "polygon", "center": pt((xa + xb) / 2, (top + yb) / 2),
                             "points": [pt(xa - 2.5, top - 6), pt(xa + 2.5, top - 6), pt(xb + 1.5, yb), pt(xb - 1.5, yb)],
                             "color": "#e8602a", "alpha": 0.85})
    far["shapes"] = haze + far["shapes"] + cones + fire

    floor = next(l for l in layers if l["name"] == "ground")
    x0, x1 = floor["cover"]["xMin"], floor["cover"]["xMax"]
    cracks = []
    x = x0 + rng.uniform(20, 80)
    while x < x1:
        # A crack zig-zags down from the floor's lip, glowing where it opens.
        left_edge, right_edge = [], []
        y, cx, w = ground - 3, x, rng.uniform(1.4, 2.2)
        for k in range(rng.randint(3, 5) + 1):
            left_edge.append(pt(cx - w, y))
            right_edge.append(pt(cx + w, y))
            y -= rng.uniform(4, 8)
            cx += rng.uniform(-7, 7)
            w *= 0.7
        cracks.append(glow(x, ground - 6, 3, 24, "#c8502a", 0.5))
        cracks.append({"type": "polygon", "center": pt(x, ground - 10), "points": left_edge + right_edge[::-1],
                       "color": "#ff7a34", "alpha": 0.8})
        x += rng.uniform(60, 130)
    floor["shapes"] = floor["shapes"] + cracks


def steppe_extras(m, info, layers):
    """Depth for the plateau: a pale far range and a bank of low clouds on the screen-fixed sky
    (the farthest things there are), then hills, shaded mesas, and grass tufts on the floor;
    each nearer plane darker and greener."""
    ground = info["ground"]
    rng = random.Random(m["seed"] + 2)
    sky = layers[0]
    # Sky-local units: the sky is drawn for the zoomed-out view, centred on the camera. The
    # horizon sits where the floor is in that view.
    half_w = CAMERA_SIZE_FAR * ASPECT_MAX + BACKDROP_SLACK
    horizon = -CAMERA_SIZE_FAR + (CLAMP_BELOW_GROUND + 40.0)
    sky["shapes"].append(heightfield(rng, -half_w, half_w, -CAMERA_SIZE_FAR - 20, horizon + 70, horizon + 150, 50,
                                     "jagged"))
    sky["shapes"][-1]["color"] = "#aab9c6"
    x = -half_w
    while x < half_w:
        rad = rng.uniform(22, 40)
        sky["shapes"].append({"type": "disc", "center": pt(x, horizon + 62 + rng.uniform(-6, 6)), "radius": r(rad, 1),
                              "glow": r(rad * 0.6, 1), "color": "#eef1f2", "alpha": 0.6})
        x += rad * rng.uniform(1.1, 1.6)
    floor = next(l for l in layers if l["name"] == "ground")
    x0, x1 = floor["cover"]["xMin"], floor["cover"]["xMax"]
    x = x0
    while x < x1:
        h = rng.uniform(5, 10)
        floor["shapes"].append({"type": "polygon", "center": pt(x, ground + h * 0.3),
                                "points": [pt(x - 6, ground - 1), pt(x - 3, ground + h * 0.7), pt(x - 1, ground + h),
                                           pt(x + 1, ground + h * 0.6), pt(x + 3, ground + h * 0.9),
                                           pt(x + 6, ground - 1)],
                                "color": "#4c5a42"})
        x += rng.uniform(25, 70)


def mesa_shapes(rng, cov, g, color):
    """Flat-topped mesas with a lit top, a shadowed flank and a floor strip."""
    x0, x1, y0, _ = cov
    out = [{"type": "heightfield", "points": [pt(x0, g + 14), pt(x1, g + 14)], "baseY": r(y0, 1)}]
    top_color = mix(color, "#ffffff", 0.2)
    shade = mix(color, "#000000", 0.22)
    n = 6
    for i in range(n):
        cx = x0 + (x1 - x0) * (i + rng.uniform(0.2, 0.8)) / n
        w = rng.uniform(90, 170)
        h = rng.uniform(40, 90)
        base, top = g + 14, g + 14 + h
        tw = w * rng.uniform(0.55, 0.75)
        out.append({"type": "polygon", "center": pt(cx, base + h * 0.4),
                    "points": [pt(cx - w / 2, base), pt(cx - tw / 2, top), pt(cx + tw / 2, top), pt(cx + w / 2, base)]})
        out.append({"type": "polygon", "center": pt(cx + w * 0.3, base + h * 0.3),
                    "points": [pt(cx + tw * 0.2, top), pt(cx + tw / 2, top), pt(cx + w / 2, base), pt(cx + w * 0.1, base)],
                    "color": shade})
        out.append({"type": "rect", "min": pt(cx - tw / 2, top - 3), "max": pt(cx + tw / 2, top), "color": top_color})
    return out


def local_ground(ground, follow_y):
    """Local y at which a layer's horizon meets the world ground for a camera framing the floor."""
    cam_ref = ground - CLAMP_BELOW_GROUND + CAMERA_SIZE_NEAR
    return ground - cam_ref * follow_y


def rect(c):
    return {"xMin": r(c[0], 1), "xMax": r(c[1], 1), "yMin": r(c[2], 1), "yMax": r(c[3], 1)}


def battle_map_table():
    return [{"id": m["id"], "name": m["name"], "prefab": m["prefab"]} for m in MAPS]
