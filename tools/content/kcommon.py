"""Small helpers shared by the Kestrix content generator modules.

Everything here is pure: no clock, no environment, no unseeded randomness,
so the generator writes byte-identical files on every run.
"""

import colorsys
import json
import os

# Enumerations stored as integers in the content files.
CURRENCY = {
    "ZENIE": 0,
    "DIAMOND": 1,
    "ADS": 2,
    "DIRECT_ADS": 3,
    "COMMING_SOON": 4,
    "NOEL_GIFT": 5,
    "CASINO": 6,
    "TOWER": 8,
}

DIFFICULTY = {"EASY": 0, "MEDIUM": 1, "HARD": 2, "HELL": 3}

GAME_MODES = ["ARCADE", "VERSUS", "SURVIVAL", "TRANING", "TOURNAMENT", "TOWER"]

HIT_INDEX = {
    "NONE": 0,
    "ATK_COMBO_1": 1,
    "ATK_COMBO_2": 2,
    "ATK_COMBO_3": 3,
    "ATK_COMBO_4": 4,
    "NORMAL_MOVE": 5,
    "ULTIMATE_MOVE_0": 6,
    "SUPER_ATK_1": 7,
    "SUPER_ATK_2": 8,
    "SUPER_ATK_PUSH": 9,
    "DASH_ATK": 10,
    "COUNTER": 11,
    "COUNTER_ATK": 12,
    "ULTIMATE_MOVE_1": 13,
    "ULTIMATE_MOVE_LOSE": 14,
}

# Every index some animation or projectile of a fighter deals; SUPER_ATK_2 is
# never selected by the game, so no form carries it.
REQUIRED_HIT_INDICES = [1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14]

HIT_TYPE = {"Normal": 0, "Hard": 1, "Broken": 2}
HIT_DIRECTION = {"Horizontal": 0, "Vertical": 1, "None": 2}

# SoundIndex in value order; index 0 (None) has no clip.
SOUND_INDEX = [
    "None",
    "TELEPORT",
    "KI_CHARGE_START",
    "KI_CHARGE_LOOP",
    "JUMP",
    "ATK_1",
    "ATK_2",
    "ATK_3",
    "HIT_1",
    "HIT_2",
    "HIT_3",
    "HIT_4",
    "HIT_5",
    "NORMAL_SKILL",
    "FINAL_SKILL_CHARGE",
    "FINAL_SKILL_LAUNCH",
    "TRANSFORM",
    "COUNTER",
    "GROUND_SMASH",
]
SOUND = {name: i for i, name in enumerate(SOUND_INDEX)}

# Default animation names the skeleton sets are guaranteed to carry.
DEFAULT_ANIMATIONS = [
    "Tranform_2_2", "Tranform_2_2", "idle_3_1", "Tranform_2_1", "Tranform_2_2",
    "Block", "Push", "Counter_prepare", "buff_power_2_1_2", "Tranform_1_1",
    "Move_Up", "Move_Down", "Move_Forward", "Move_Back", "Jump_Up_1_1",
    "Jump_Down_1_1", "Atk_Combo_0", "Atk_Combo_7", "Atk_Combo_2", "Atk_Combo_3",
    "Atk_Strong_1", "Atk_Strong_Dash", "Normal_Skill_0", "Normal_Skill_1",
    "Skill_Ultimate_1", "Hit_Normal_0", "Hit_Normal_1", "Hit_Normal_1",
    "Hit_die", "Hit_die", "Teleport", "Atk_Combo_1", "Atk_Combo_4",
    "Atk_Combo_1", "Atk_Combo_5",
]

# Scale facts the content is sized for.
CAMERA_SIZE_NEAR = 130.0
CAMERA_SIZE_FAR = 175.0
CAMERA_SIZE_CUTSCENE = 70.0
CAMERA_CUTSCENE_RAISE = 35.0
CAMERA_MIN_WIDTH = 180.0
CLAMP_BELOW_GROUND = 60.0
CLAMP_OTHER_EDGES = 20.0
# Narrowest and widest screens the backdrops must fill (4:3 tablet, 21.6:9 phone).
ASPECT_MIN = 4.0 / 3.0
ASPECT_MAX = 2.4
# Slack for the rig lagging its target while zooming (it moves at most 10 units a frame).
BACKDROP_SLACK = 60.0


def r(value, digits=3):
    """Round a float-typed value for output (always a JSON float; int fields are written as plain ints)."""
    if isinstance(value, bool):
        raise TypeError("r() is for floats, got a bool")
    out = round(float(value), digits)
    if out == 0:
        out = 0.0
    return out


def vec2(x, y):
    return {"x": r(x), "y": r(y)}


def vec3(x, y, z=0.0):
    return {"x": r(x), "y": r(y), "z": r(z)}


def clamp01(v):
    return max(0.0, min(1.0, v))


def hsl_hex(h, s, l):
    """Hue in degrees, saturation and lightness in 0..1 -> '#rrggbb'."""
    rr, gg, bb = colorsys.hls_to_rgb((h % 360) / 360.0, clamp01(l), clamp01(s))
    return "#%02x%02x%02x" % (round(rr * 255), round(gg * 255), round(bb * 255))


def hex_rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return tuple(int(hexstr[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def hex_hsl(hexstr):
    rr, gg, bb = hex_rgb(hexstr)
    h, l, s = colorsys.rgb_to_hls(rr, gg, bb)
    return h * 360.0, s, l


def lighten(hexstr, amount):
    h, s, l = hex_hsl(hexstr)
    return hsl_hex(h, s, l + amount)


def saturate(hexstr, factor):
    h, s, l = hex_hsl(hexstr)
    return hsl_hex(h, s * factor, l)


def mix(hex_a, hex_b, t):
    a = hex_rgb(hex_a)
    b = hex_rgb(hex_b)
    c = [a[i] + (b[i] - a[i]) * t for i in range(3)]
    return "#%02x%02x%02x" % tuple(round(v * 255) for v in c)


def rgba(hexstr, alpha=1.0):
    rr, gg, bb = hex_rgb(hexstr)
    return {"r": r(rr, 4), "g": r(gg, 4), "b": r(bb, 4), "a": r(alpha, 4)}


def slug(name):
    """Roster name -> file-safe slug: 'GOD BLACK RENDO' -> 'GodBlackRendo'."""
    parts = [p for p in name.replace("-", " ").split(" ") if p]
    out = []
    for p in parts:
        if p.isupper() and len(p) > 1 and not any(ch.isdigit() for ch in p):
            out.append(p.capitalize())
        else:
            out.append(p[0].upper() + p[1:])
    return "".join(out)


def dump_json(obj):
    return json.dumps(obj, indent=2, ensure_ascii=False) + "\n"


class Writer:
    """Collects every output file, then writes them under one root."""

    def __init__(self, root):
        self.root = root
        self.files = {}

    def add(self, relpath, obj):
        if relpath in self.files:
            raise ValueError("content file written twice: " + relpath)
        self.files[relpath] = dump_json(obj) if not isinstance(obj, str) else obj

    def write_all(self):
        for relpath in sorted(self.files):
            path = os.path.join(self.root, relpath)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as fh:
                fh.write(self.files[relpath])
        return sorted(self.files)
