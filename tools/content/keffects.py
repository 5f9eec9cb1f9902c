"""Effect and projectile templates ("Effects/<Name>").

Each file describes one pooled template: which game component it carries
(KiBlast, CounterKi, Zorvane, PowerOrb, FingerBeam or none) with that
component's settings, its collider, the small behaviour components
(AutoDestroyFX, AutoMoveFX, RotateFollow, Rotate), and a procedural look that
a renderer draws without any bitmap: a list of shapes, each of a kind from
SHAPE_KINDS. Colours marked by "tint": "kiColor" take their rim colour from the
owner's current form at run time, so one template serves every fighter.

Geometry is in world units (a standing fighter is about 50 tall); +x is the
template's "right", the direction it is fired in.
"""

from kcommon import vec2, vec3, r, rgba

SHAPE_KINDS = ["radial_glow", "ring", "streak", "flame_sheet", "star_burst", "beam_piece", "particles"]

# Beam sprite pieces are measured in pixels; the beam converts them at 0.25 units per pixel.
BEAM_PIXELS_TO_UNITS = 0.25

WHITE_HOT = "#fffdf4"
BLOCK_BLUE = "#cfe6ff"
GUARD_BLUE = "#6fb4ff"
DUST = "#8a8070"
SMOKE = "#6a6670"


def glow(radius, color="core", falloff=2.0, alpha=1.0, offset=(0.0, 0.0), stretch=(1.0, 1.0)):
    return {"kind": "radial_glow", "radius": r(radius), "color": color, "falloff": r(falloff),
            "alpha": r(alpha), "offset": vec2(*offset), "stretch": vec2(*stretch)}


def ring(radius, thickness, grow_to, color="rim", alpha=1.0, segments=32):
    return {"kind": "ring", "radius": r(radius), "thickness": r(thickness), "growTo": r(grow_to),
            "color": color, "alpha": r(alpha), "segments": segments}


def streak(count, length, width, spread_deg, color="rim", alpha=1.0, taper=1.0, angle_deg=0.0, offset=(0.0, 0.0)):
    return {"kind": "streak", "count": count, "length": r(length), "width": r(width), "angle": r(angle_deg),
            "spread": r(spread_deg), "taper": r(taper), "color": color, "alpha": r(alpha),
            "offset": vec2(*offset)}


def flame(width, height, tongues, flicker_hz, layers, color="rim", alpha=0.85, offset=(0.0, 0.0)):
    return {"kind": "flame_sheet", "width": r(width), "height": r(height), "tongues": tongues,
            "flickerHz": r(flicker_hz), "layers": layers, "color": color, "alpha": r(alpha),
            "offset": vec2(*offset)}


def star(points, inner, outer, color="core", alpha=1.0, jitter_deg=8.0):
    return {"kind": "star_burst", "points": points, "innerRadius": r(inner), "outerRadius": r(outer),
            "rotationJitter": r(jitter_deg), "color": color, "alpha": r(alpha)}


def particles(count, life, speed, size, direction_deg, spread_deg, color="rim", gravity=0.0, alpha=1.0,
              emit="burst", area=(0.0, 0.0), seed=1):
    return {"kind": "particles", "count": count, "emit": emit,
            "lifetime": {"min": r(life[0]), "max": r(life[1])},
            "speed": {"min": r(speed[0]), "max": r(speed[1])},
            "size": {"min": r(size[0]), "max": r(size[1])},
            "direction": r(direction_deg), "spread": r(spread_deg), "gravity": r(gravity),
            "area": vec2(*area), "color": color, "alpha": r(alpha), "seed": seed}


def beam_piece(piece, px_w, px_h, cap):
    return {"kind": "beam_piece", "piece": piece, "pixelWidth": px_w, "pixelHeight": px_h,
            "coreFraction": 0.42, "cap": cap, "coreColor": "core", "sheathColor": "rim"}


def effect(name, role, *, component="", settings=None, collider=None, is_super=False, lifetime=0.0,
           speed=0.0, move_dir=(1.0, 0.0, 0.0), size=(10.0, 10.0), core=WHITE_HOT, rim="#ffffff",
           tint="kiColor", blend="additive", sorting=10, follows=False, spin=False, fade_in=0.0,
           fade_out=0.1, scale_from=1.0, scale_to=1.0, shapes=None, pieces=None, notes=""):
    out = {
        "name": name,
        "role": role,
        "component": component,
        "settings": settings or {},
        "isSuperSkill": is_super,
        "collider": collider,
        # KiBlast and CounterKi schedule their own return to the pool; a second timer would double it.
        "autoDestroy": {"lifeTime": r(lifetime)} if lifetime > 0 and component not in ("KiBlast", "CounterKi") else None,
        "autoMove": {"moveDirection": vec3(*move_dir), "speed": r(speed)} if speed > 0 else None,
        "rotateFollow": follows,
        "rotate": spin,
        "lifetime": r(lifetime),
        "speed": r(speed),
        "size": vec2(*size),
        "colors": {"core": core, "rim": rim},
        "tint": tint,
        "blend": blend,
        "sortingOrder": sorting,
        "fade": {"in": r(fade_in), "out": r(fade_out)},
        "scale": {"from": r(scale_from), "to": r(scale_to)},
        "shapes": shapes or [],
    }
    if pieces is not None:
        out["pieces"] = pieces
    out["notes"] = notes
    return out


def blast_collider(w, h, tag="KI_BLAST"):
    return {"size": vec2(w, h), "offset": vec2(0, 0), "tag": tag}


def build_effects():
    E = []

    # --- projectiles -----------------------------------------------------------
    E.append(effect("KiBlast", "projectile", component="KiBlast",
                    settings={"moveSpeed": 520.0, "lifeTime": 2.6, "autoScale": 0.0, "AutoScaleDelayTime": 0.5},
                    collider=blast_collider(10, 10), lifetime=2.6, size=(14, 14),
                    shapes=[glow(9, "rim", 1.6, 0.9), glow(4.5, "core", 2.4), streak(1, 22, 8, 0, "rim", 0.55, 1.0, 180)],
                    notes="Standard ki blast of the normal move; trail points backwards."))
    E.append(effect("KiBlastHeavy", "projectile", component="KiBlast",
                    settings={"moveSpeed": 430.0, "lifeTime": 3.0, "autoScale": 1.35, "AutoScaleDelayTime": 0.15},
                    collider=blast_collider(14, 14), lifetime=3.0, size=(20, 20),
                    shapes=[glow(13, "rim", 1.4, 0.9), glow(6, "core", 2.2), streak(2, 26, 10, 12, "rim", 0.5, 1.0, 180)],
                    notes="Slower, swelling blast of the heavy fighters."))
    E.append(effect("KiNeedle", "projectile", component="KiBlast",
                    settings={"moveSpeed": 680.0, "lifeTime": 2.0, "autoScale": 0.0, "AutoScaleDelayTime": 0.5},
                    collider=blast_collider(14, 6), lifetime=2.0, size=(20, 7),
                    shapes=[glow(8, "rim", 1.8, 0.85, stretch=(1.8, 0.6)), glow(3.5, "core", 2.5, stretch=(2.0, 0.6)),
                            streak(1, 30, 4, 0, "rim", 0.6, 1.0, 180)],
                    notes="Thin fast blast of the slim fighters."))
    E.append(effect("UltimateBlast", "projectile", component="KiBlast", is_super=True,
                    settings={"moveSpeed": 600.0, "lifeTime": 2.4, "autoScale": 1.2, "AutoScaleDelayTime": 0.1},
                    collider=blast_collider(14, 14), lifetime=2.4, size=(18, 18),
                    shapes=[glow(12, "rim", 1.5, 0.95), glow(6, "core", 2.0), ring(8, 2, 11, "rim", 0.6),
                            streak(3, 28, 8, 10, "rim", 0.55, 1.0, 180)],
                    notes="Volley shot of the S2 ultimate; ordinary blasts cannot destroy it."))
    E.append(effect("RingBlast", "projectile", component="KiBlast", is_super=True,
                    settings={"moveSpeed": 430.0, "lifeTime": 1.7, "autoScale": 1.5, "AutoScaleDelayTime": 0.0},
                    collider=blast_collider(16, 16), lifetime=1.7, size=(20, 20),
                    shapes=[glow(13, "rim", 1.3, 0.9), glow(6, "core", 2.0), star(6, 5, 12, "core", 0.7)],
                    notes="One shot of the S3 ring burst."))
    E.append(effect("GiantBlast", "projectile", component="KiBlast", is_super=True,
                    settings={"moveSpeed": 270.0, "lifeTime": 3.2, "autoScale": 2.4, "AutoScaleDelayTime": 0.0},
                    collider=blast_collider(22, 22), lifetime=3.2, size=(28, 28),
                    shapes=[glow(20, "rim", 1.2, 0.9), glow(10, "core", 1.8), ring(15, 3, 18, "rim", 0.5),
                            particles(14, (0.2, 0.45), (20, 60), (2, 4), 180, 50, "rim", 0, 0.8, "continuous", (10, 10), 11)],
                    notes="Standard-kind ultimate fired as one huge swelling blast instead of a beam."))
    E.append(effect("CounterWave", "projectile", component="CounterKi",
                    settings={"moveSpeed": 560.0, "lifeTime": 0.9},
                    collider=blast_collider(12, 40), lifetime=0.9, size=(16, 44),
                    shapes=[glow(20, "rim", 1.5, 0.8, stretch=(0.35, 1.0)), glow(8, "core", 2.2, stretch=(0.3, 1.0)),
                            streak(3, 18, 30, 0, "rim", 0.4, 0.6, 180)],
                    notes="Crescent wave of a triggered counter; destroys any ki blast it meets."))
    pieces = {"start": "Effects/BeamStart", "middle": "Effects/BeamMiddle", "end": "Effects/BeamEnd"}
    E.append(effect("Beam", "projectile", component="Zorvane", is_super=True,
                    settings={"height": 22.0, "moveSpeed": 480.0, "textureScale": vec2(1, 1),
                              "pixelsToUnits": BEAM_PIXELS_TO_UNITS},
                    collider=blast_collider(24, 22, "KI_BEAM"), size=(24, 22), pieces=pieces,
                    shapes=[particles(10, (0.15, 0.35), (60, 140), (2, 4), 0, 40, "core", 0, 0.9, "continuous", (4, 16), 21)],
                    notes="Three-piece beam; the middle piece tiles as the beam grows. Taken back by its ultimate state."))
    E.append(effect("BeamHeavy", "projectile", component="Zorvane", is_super=True,
                    settings={"height": 32.0, "moveSpeed": 420.0, "textureScale": vec2(1, 1),
                              "pixelsToUnits": BEAM_PIXELS_TO_UNITS, "pieceScaleY": 1.45},
                    collider=blast_collider(24, 32, "KI_BEAM"), size=(24, 32), pieces=pieces,
                    shapes=[particles(16, (0.2, 0.4), (50, 120), (3, 5), 0, 50, "core", 0, 0.9, "continuous", (4, 24), 22)],
                    notes="Thicker, slower beam of the heavy and boss forms (pieces drawn 1.45 times taller)."))
    E.append(effect("Orb", "projectile", component="PowerOrb", is_super=True,
                    settings={"moveSpeed": 210.0, "ScaleTime": 1.4},
                    collider=blast_collider(40, 40, "KI_BEAM"), size=(46, 46), spin=True,
                    shapes=[glow(30, "rim", 1.2, 0.85), glow(16, "core", 1.8), ring(24, 3, 26, "rim", 0.7),
                            particles(20, (0.3, 0.6), (10, 40), (2, 5), 90, 360, "rim", 0, 0.9, "continuous", (30, 30), 31)],
                    notes="S1 orb: grows above the fighter for ScaleTime, then flies and grinds its victim."))
    E.append(effect("OrbGreat", "projectile", component="PowerOrb", is_super=True,
                    settings={"moveSpeed": 190.0, "ScaleTime": 1.6},
                    collider=blast_collider(56, 56, "KI_BEAM"), size=(64, 64), spin=True,
                    shapes=[glow(42, "rim", 1.1, 0.85), glow(22, "core", 1.7), ring(34, 4, 38, "rim", 0.7),
                            star(8, 12, 30, "core", 0.35, 20),
                            particles(28, (0.3, 0.7), (10, 45), (3, 6), 90, 360, "rim", 0, 0.9, "continuous", (44, 44), 32)],
                    notes="Larger S1 orb of boss forms."))
    E.append(effect("FingerBeam", "projectile", component="FingerBeam",
                    settings={"height": 6.0, "moveSpeed": 900.0,
                              "pieces": {"start": "Effects/BeamStart", "middle": "Effects/BeamMiddle", "end": "Effects/BeamEnd"},
                              "pieceScale": 0.3},
                    collider=blast_collider(4, 6, "KI_BEAM"), lifetime=0.35, size=(4, 6),
                    shapes=[], fade_out=0.15,
                    notes="Purely visual needle beam (no hits) fired with a counter wave; it returns itself to the pool after its lifetime."))

    # --- beam pieces -------------------------------------------------------------
    E.append(effect("BeamStart", "beam_piece", size=(16, 24), sorting=12,
                    shapes=[beam_piece("start", 64, 96, "round"), glow(14, "core", 2.0, 0.9)],
                    notes="Start cap at the fighter's hands: a flaring disc."))
    E.append(effect("BeamMiddle", "beam_piece", size=(8, 24), sorting=11,
                    shapes=[beam_piece("middle", 32, 96, "none")],
                    notes="Tiled middle: white-hot core band over a ki-coloured sheath."))
    E.append(effect("BeamEnd", "beam_piece", size=(20, 28), sorting=12,
                    shapes=[beam_piece("end", 80, 96, "flare"), glow(16, "core", 1.6, 0.9), star(7, 8, 18, "rim", 0.6)],
                    notes="Flaring end cap at the beam's head."))

    # --- move effects ---------------------------------------------------------------
    E.append(effect("KiMuzzle", "effect", lifetime=0.2, size=(18, 18), fade_out=0.12, scale_from=0.6, scale_to=1.3,
                    shapes=[glow(10, "rim", 1.6, 0.9), star(5, 3, 10, "core", 0.9)],
                    notes="Flash at the firing hand of a ki blast."))
    E.append(effect("UltimateChargeGlow", "effect", size=(30, 30), follows=False, spin=True, fade_in=0.3,
                    scale_from=0.3, scale_to=1.4,
                    shapes=[glow(16, "rim", 1.4, 0.9), glow(7, "core", 2.0),
                            particles(24, (0.3, 0.6), (30, 70), (1.5, 3), 180, 360, "rim", 0, 0.9, "inward", (40, 40), 41)],
                    notes="Gathering glow in the hands while an ultimate charges; taken back at release."))
    E.append(effect("UltimateAuraBurst", "effect", lifetime=0.7, size=(80, 80), fade_out=0.3, scale_from=0.5, scale_to=1.6,
                    shapes=[ring(18, 5, 60, "rim", 0.8), ring(10, 3, 40, "core", 0.6), glow(26, "rim", 1.2, 0.5)],
                    notes="Shock ring around the body at the moment an ultimate is released."))
    E.append(effect("ChargeAuraRing", "effect", lifetime=1.0, size=(70, 70), spin=True, fade_in=0.1, fade_out=0.3,
                    shapes=[ring(34, 3, 26, "rim", 0.8), ring(26, 2, 18, "core", 0.5),
                            particles(30, (0.4, 0.8), (20, 60), (2, 4), 90, 360, "rim", 0, 0.9, "inward", (60, 60), 42)],
                    notes="Charge aura of the S2 and S3 ultimates; untracked, so it removes itself."))
    E.append(effect("CounterFlash", "effect", lifetime=0.25, size=(30, 40), fade_out=0.15, scale_from=0.7, scale_to=1.2,
                    shapes=[star(4, 4, 20, "core", 0.95, 45), glow(14, "rim", 1.5, 0.8)],
                    notes="Flash when a counter triggers."))

    # --- fighter effects (slots of the fighter template) ---------------------------
    E.append(effect("AfterImage", "effect", size=(50, 50), blend="additive", fade_out=0.25,
                    settings={"fadeTime": 0.25, "spawnInterval": 0.05, "alpha": 0.55},
                    shapes=[], notes="Skeleton after-image: copies of the current pose in the ki colour fading over a quarter second."))
    E.append(effect("KiAura", "aura", size=(64, 80), follows=True, sorting=-1,
                    shapes=[flame(46, 70, 7, 9.0, 3, "rim", 0.7, (0, 4)), glow(30, "rim", 1.3, 0.35, (0, 2), (0.8, 1.2)),
                            particles(18, (0.4, 0.9), (40, 90), (1.5, 3.5), 90, 25, "core", 20, 0.9, "continuous", (36, 10), 51)],
                    notes="Layered flame sheets behind the body with rising sparks; coloured by the form's kiColor."))
    E.append(effect("KiGroundRing", "aura", size=(90, 14), sorting=-2,
                    shapes=[ring(14, 3, 44, "rim", 0.7), glow(30, "rim", 1.5, 0.3, (0, 0), (1.6, 0.25))],
                    notes="Flattened pulsing ring on the ground under a charging fighter (repeats every 0.6 s)."))
    E.append(effect("KiGroundDust", "aura", size=(110, 30), sorting=-2, tint="none", blend="normal",
                    core=DUST, rim=DUST,
                    shapes=[particles(26, (0.5, 1.0), (40, 110), (3, 7), 90, 70, "rim", -30, 0.6, "continuous", (80, 4), 52)],
                    notes="Dust and pebbles kicked up around a fighter charging on the ground."))
    E.append(effect("TransformAura", "aura", size=(110, 140), sorting=-1, fade_in=0.1,
                    shapes=[flame(70, 120, 9, 12.0, 4, "rim", 0.85, (0, 10)), ring(20, 6, 70, "core", 0.7),
                            star(12, 10, 60, "core", 0.35, 30),
                            particles(40, (0.4, 1.0), (80, 180), (2, 5), 90, 60, "core", 0, 1.0, "continuous", (40, 20), 53)],
                    notes="Towering flame column and shock rings during a transformation."))
    E.append(effect("FullKiAura", "aura", size=(56, 70), sorting=-1,
                    shapes=[glow(30, "rim", 1.6, 0.35, (0, 2), (0.8, 1.2)),
                            particles(10, (0.5, 1.0), (25, 50), (1, 2.5), 90, 30, "rim", 10, 0.8, "continuous", (30, 40), 54)],
                    notes="Soft glow and drifting motes shown while ki is full."))
    E.append(effect("UltraAura", "aura", size=(70, 90), sorting=-1,
                    core="#ffffff", rim="#9a7cff", tint="none",
                    shapes=[flame(40, 76, 5, 6.0, 2, "rim", 0.45, (0, 6)), glow(34, "rim", 1.4, 0.3, (0, 4), (0.8, 1.3)),
                            particles(14, (0.5, 1.2), (20, 60), (1.5, 3), 90, 40, "core", 15, 0.9, "continuous", (34, 30), 55),
                            streak(4, 18, 1.5, 360, "core", 0.6, 0.2)],
                    notes="Permanent crackling aura of the two ultra fighters; its own storm violet, not the ki colour."))
    E.append(effect("JumpPuff", "effect", lifetime=0.4, size=(40, 14), tint="none", blend="normal", core=DUST, rim=DUST,
                    fade_out=0.25, scale_from=0.6, scale_to=1.4,
                    shapes=[particles(10, (0.2, 0.4), (30, 70), (4, 8), 90, 160, "rim", -40, 0.6, "burst", (20, 2), 61),
                            ring(6, 2, 22, "rim", 0.4)],
                    notes="Puff at take-off and landing."))
    E.append(effect("MoveDust", "effect", lifetime=0.35, size=(30, 10), tint="none", blend="normal", core=DUST, rim=DUST,
                    fade_out=0.2,
                    shapes=[particles(6, (0.2, 0.35), (40, 80), (3, 6), 160, 30, "rim", -20, 0.55, "burst", (6, 2), 62),
                            streak(3, 16, 2, 10, "rim", 0.4, 1.0, 180)],
                    notes="Dust streak behind a grounded forward dash; flipped to the facing side."))
    E.append(effect("Smoke", "effect", lifetime=0.6, size=(26, 26), tint="none", blend="normal", core=SMOKE, rim=SMOKE,
                    speed=12.0, move_dir=(0, 1, 0), fade_out=0.4, scale_from=0.5, scale_to=1.6,
                    shapes=[particles(5, (0.4, 0.6), (5, 15), (6, 11), 90, 60, "rim", 0, 0.45, "burst", (10, 4), 63)],
                    notes="Smoke puff when backing off on the ground; drifts upward."))
    E.append(effect("GroundSmash", "effect", lifetime=0.6, size=(90, 30), tint="none", blend="normal", core=DUST, rim=DUST,
                    fade_out=0.35,
                    shapes=[ring(10, 4, 50, "rim", 0.5), particles(18, (0.3, 0.6), (60, 140), (3, 8), 90, 120, "rim", -200, 0.7,
                                                                  "burst", (30, 2), 64)],
                    notes="Impact dust ring where a knocked-down fighter lands (registered; the game does not show it)."))
    # Sparks read at phone size and grow with the weight of the hit: block < normal < broken < hard <
    # counter. A standing fighter is about 50 units tall.
    # Drawn opaque, not added: a guard must show on a pale sky as well as on the ground.
    E.append(effect("BlockSpark", "effect", lifetime=0.25, size=(40, 44), tint="none", blend="normal", core="#ffffff",
                    rim=GUARD_BLUE, fade_out=0.15, scale_from=0.75, scale_to=1.1,
                    shapes=[{"kind": "ring", "radius": 13.0, "thickness": 6.0, "growTo": 17.0, "color": "rim",
                             "alpha": 1.0, "segments": 16, "arc": 150.0},
                            {"kind": "ring", "radius": 9.0, "thickness": 3.0, "growTo": 12.0, "color": "core",
                             "alpha": 0.8, "segments": 12, "arc": 110.0},
                            glow(13, "rim", 1.8, 0.35), star(4, 2.5, 12, "core", 0.95, 15)],
                    notes="Cool blue-white shield arc at a blocked hit."))

    # --- hit sparks ---------------------------------------------------------------------
    E.append(effect("HitSparkNormal", "effect", lifetime=0.2, size=(40, 40), tint="none", core="#ffffff", rim="#ffe9b0",
                    fade_out=0.12, scale_from=0.6, scale_to=1.1,
                    shapes=[glow(14, "rim", 1.6, 0.8), star(6, 4, 19, "core", 1.0),
                            streak(5, 12, 2.5, 360, "core", 0.85, 0.35)],
                    notes="Light combo hit: a white star with a short spray."))
    E.append(effect("HitSparkHard", "effect", lifetime=0.3, size=(64, 64), tint="none", core="#ffffff", rim="#ffc060",
                    fade_out=0.18, scale_from=0.5, scale_to=1.15,
                    shapes=[glow(20, "rim", 1.4, 0.8), star(8, 5, 28, "core", 1.0), ring(8, 4, 32, "rim", 0.8),
                            streak(8, 14, 3, 360, "core", 0.85, 0.3)],
                    notes="Knock-away hit: a big star, a shock ring and long rays."))
    E.append(effect("HitSparkBroken", "effect", lifetime=0.3, size=(54, 54), tint="none", core="#ffffff", rim="#ff8a40",
                    fade_out=0.18, scale_from=0.6, scale_to=1.15,
                    shapes=[glow(16, "rim", 1.5, 0.75), star(5, 4, 21, "core", 1.0, 30),
                            streak(6, 12, 3.5, 360, "rim", 0.9, 0.4),
                            {"kind": "ring", "radius": 12.0, "thickness": 4.0, "growTo": 21.0, "color": "rim",
                             "alpha": 0.9, "segments": 12, "arc": 300.0}],
                    notes="Guard-break: a cracked ring in hot orange."))
    E.append(effect("HitSparkKi", "effect", lifetime=0.3, size=(30, 30), fade_out=0.2, scale_from=0.6, scale_to=1.4,
                    shapes=[glow(14, "rim", 1.4, 0.9), star(6, 3, 12, "core", 0.9),
                            particles(10, (0.15, 0.3), (60, 140), (1.5, 3), 0, 360, "rim", 0, 0.9, "burst", (2, 2), 71)],
                    notes="Ki blast impact in the shooter's ki colour."))
    E.append(effect("HitSparkBeam", "effect", lifetime=0.18, size=(26, 26), fade_out=0.1,
                    shapes=[star(5, 3, 12, "core", 0.9, 25), glow(10, "rim", 1.6, 0.7)],
                    notes="Repeated grinding hit of a beam or orb."))
    E.append(effect("HitSparkUltimate", "effect", lifetime=0.6, size=(90, 90), fade_out=0.35, scale_from=0.5, scale_to=1.5,
                    shapes=[glow(34, "rim", 1.2, 0.9), glow(16, "core", 1.6), ring(10, 6, 60, "rim", 0.7),
                            star(10, 8, 40, "core", 0.7),
                            particles(30, (0.3, 0.6), (80, 220), (2, 5), 0, 360, "rim", 0, 1.0, "burst", (6, 6), 72)],
                    notes="Final ultimate hit and the lost-clash blow: an explosion."))
    E.append(effect("HitSparkCounter", "effect", lifetime=0.32, size=(76, 76), fade_out=0.18, scale_from=0.5,
                    scale_to=1.15,
                    shapes=[glow(24, "rim", 1.4, 0.8), star(4, 4, 36, "core", 1.0, 45), star(4, 3, 20, "rim", 0.8, 45),
                            ring(10, 4, 40, "rim", 0.85), ring(6, 2, 26, "core", 0.6)],
                    notes="A countered strike and the counter's own strike: the biggest of the melee sparks, "
                          "in the counterer's ki colour."))
    E.append(effect("BeamClashSpark", "effect", lifetime=0.25, size=(50, 50), fade_out=0.15,
                    shapes=[glow(20, "rim", 1.4, 0.7), star(8, 6, 26, "core", 1.0),
                            particles(16, (0.15, 0.3), (80, 200), (2.5, 4.5), 0, 200, "rim", 0, 1.0, "burst", (4, 20), 81)],
                    notes="Sparks where two clashing beams meet (spawn at the meeting point every 0.1 s); each beam "
                          "sprays its own colour forward, so the meeting point shows both."))
    return E


# Effect slots of the fighter template (FighterEffectSpam), offsets in body space
# from the body centre (the fighter's root), +x towards the facing side.
def fighter_effect_set():
    def item(prefab, x, y, z=0.0):
        return {"prefab": prefab, "offset": vec3(x, y, z)}
    return {
        "ghostPrefab": "Effects/AfterImage",
        "auraPrefab": item("Effects/KiAura", 0, 2),
        "chargeKiGround1Prefab": item("Effects/KiGroundRing", 0, -25),
        "chargeKiGround2Prefab": item("Effects/KiGroundDust", 0, -24),
        "tranformAuraPrefab": item("Effects/TransformAura", 0, 8),
        "superAuraFx": item("Effects/FullKiAura", 0, 2),
        "jumpFXPrefab": item("Effects/JumpPuff", 0, -25),
        "moveFXPrefab": item("Effects/MoveDust", -10, -24),
        "smokeFXPrefab": item("Effects/Smoke", 8, -22),
        "groundSmash": item("Effects/GroundSmash", 0, -25),
        "blockFxPrefab": item("Effects/BlockSpark", 14, 4),
        "UltraFXPrefab": item("Effects/UltraAura", 0, 3),
        "effectScaleSize": vec3(1, 1, 1),
        "hitFlash": hit_flash(),
    }


# How a struck body lights up, by kind of hit: how far its colours lean towards
# the flash colour on the frame of the hit, and for how long (game seconds; a
# frame is 1/30 s). A blocked hit only shimmers; a counter burns longest.
def hit_flash():
    def look(color, strength, seconds):
        return {"color": rgba(color), "strength": r(strength), "time": r(seconds)}
    return {
        "normal": look("#ffffff", 0.65, 0.1),
        "hard": look("#fff1d6", 0.8, 0.17),
        "broken": look("#ffb070", 0.75, 0.17),
        "block": look(BLOCK_BLUE, 0.35, 0.1),
        "counter": look("#ffe04a", 0.75, 0.23),
    }
