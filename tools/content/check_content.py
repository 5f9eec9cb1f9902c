#!/usr/bin/env python3
"""Self-check of the generated Kestrix content.

    python3 tools/content/check_content.py [--content DIR] [--no-regen]

Loads every generated file and checks the roster rules, the record shapes,
the cross references and the table constraints the game relies on; unless
--no-regen is given it also regenerates into a temporary folder and requires
byte-identical output (the committed files are the generator's output).
Exit status 0 when everything holds, 1 with one line per problem otherwise.
"""

import argparse
import filecmp
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from kcommon import (CURRENCY, REQUIRED_HIT_INDICES, SOUND_INDEX, DEFAULT_ANIMATIONS,  # noqa: E402
                     CAMERA_SIZE_NEAR, CAMERA_SIZE_FAR, CAMERA_SIZE_CUTSCENE, CAMERA_CUTSCENE_RAISE,
                     CLAMP_BELOW_GROUND, CLAMP_OTHER_EDGES, ASPECT_MAX, hex_hsl, rgba)

FIXED_NAMES = ["Boss2", "Boss4", "Boss8", "GOD BLACK RENDO"]
SPEC_COUNTERS = ["krelmAdsWatched", "futureAdsWatched", "krelm3AdsWatched", "blueTalskAdsWatched",
                 "pellAdsWatched", "lirraAdsWatched", "desselVyrnAdsWatched", "tibbiAdsWatched",
                 "quennAdsWatched", "rendoVyrn9AdsWatched"]
SHAPE_KINDS = {"radial_glow", "ring", "streak", "flame_sheet", "star_burst", "beam_piece", "particles"}
COMPONENTS = {"", "KiBlast", "CounterKi", "Zorvane", "PowerOrb", "FingerBeam"}

# --- record shapes (member name -> type), in declaration order ------------------------------

VEC2 = {"x": "float", "y": "float"}
VEC3 = {"x": "float", "y": "float", "z": "float"}
COLOR = {"r": "float", "g": "float", "b": "float", "a": "float"}
SPAWN = {"prefab": "str", "timeCreate": "float", "offset": VEC3, "isAutoDestroy": "bool"}
S1 = {"projectile": SPAWN, "endTime": "float", "chargeEnergyTime": "float", "pushSpeed": "float",
      "animationName": "str", "kiCost": "float", "isShowAura": "bool"}
S2 = dict(S1, numProjectile="int", randomPos="bool", chargeAuraPrefab=SPAWN)
S3 = dict(S1, numProjectile="int", chargeAuraPrefab=SPAWN)
HIT = {"index": "int", "hitType": "int", "hitDirection": "int", "dame": "int", "hitFx": "str", "hitSound": "int",
       "pushForce": "float", "friction": "float", "stunTime": "float", "moveTime": "float", "canCounter": "bool",
       "canBreakBlock": "bool"}
CHARACTER_INFO = {
    "fighterName": "str", "animatorController": "str", "maxHP": "int", "def": "int", "maxKI": "float",
    "moveSpd": VEC2, "kiColor": COLOR, "ghostColor": COLOR,
    "normalMoveData": {"projectile": SPAWN, "particleFx": SPAWN, "endTime": "float", "kiCost": "float"},
    "ultimateMoveData": {"projectile": SPAWN, "prepareFx": [SPAWN], "auraFx": [SPAWN], "endTime": "float",
                         "chargeEnergyTime": "float", "pushSpeed": "float", "kiCost": "float",
                         "animationName": "str", "isShowAura": "bool"},
    "ultimateMoveS1Data": S1, "ultimateMoveS2Data": S2, "ultimateMoveS3Data": S3,
    "superMoveData": {"pushSound": "int", "atkSound": "int", "moveTime": "float", "endMoveTime": "float",
                      "endAtkTime": "float", "spdMax": "float", "friction": "float"},
    "chargeEnergyData": {"recoverySpd": "float", "waitTime": "float", "tranformTime": "float"},
    "atkData": [{"spdMax": "float", "atkSound": "int", "friction": "float", "moveTime": "float",
                 "endTime": "float", "changeTime": "float"}],
    "counterStateData": {"spd": "float", "moveTime": "float", "friction": "float", "endTime": "float",
                         "counterTime": "float", "projectile": [SPAWN], "particleFx": [SPAWN]},
    "dashStateData": {"waitTime": "float", "changeTime": "float", "endTime": "float", "kiCost": "float"},
    "hitDataList": [HIT],
    "soundData": [{"soundIndex": "int", "clip": "str", "volume": "float", "pitch": "float", "isLoop": "bool"}],
    "ultimateCustom": "str",
    "comboAttackList": ["str"],
}
FIGHTER_ROW = {"name": "str", "display_name": "str", "skin_name": "str", "skeleton_set_index": "int", "image": "str",
               "level_data": "str", "ai_level": "int", "unlock_price": "int", "price_type": "int",
               "ignoreOnIOS": "bool"}
MAP_ROW = {"id": "int", "name": "str", "prefab": "str"}
RATE_FIELDS = ["defend_rate", "counter_atk_rate", "counter_strong_atk_rate", "counter_counter_rate",
               "counter_block_rate", "block_counter_rate", "melee_rate", "atk_combo_rate", "atk_strong_rate",
               "counter_tate", "stop_atk_rate", "dash_counter_rate", "dash_atk_combo_rate", "dash_atk_strong_rate",
               "dash_atk_counter_rate", "normal_skill_rate", "super_skill_rate", "charge_rate", "transorm_rate"]
AI_ROW = dict([("id", "int"), ("diffcult", "int"), ("melee_range", "float"), ("defend_move_range", "float"),
               ("strong_atk_range", "float")] + [(f, "int") for f in RATE_FIELDS] + [("action_delay", "float")])
MODE_ROW = {"id": "int", "name": "str", "reward": "int", "limit_time": "int", "trainer_img": "str", "rule": "str",
            "difficult": "int"}
MISSION_ROW = {"id": "int", "desciption": "str", "target": "int", "reward": "int", "reward_type": "int"}
MAP_INFO = {"left": "float", "right": "float", "sky": "float", "ground": "float", "p2SpawmPoint": VEC3,
            "p1SpawmPoint": VEC3}
TOWER_ROW = {"Enemies": ["str"], "Reward": {"Diamond": "int", "Coin": "int", "Fighter": "str"},
             "NumFighterRequire": "int", "Difficult": "int"}
DAY_ROW = {"DayIndex": "int", "Icon": "str", "Reward": "int", "Amount": "int"}


class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.cache = {}

    def err(self, where, msg):
        self.errors.append("%s: %s" % (where, msg))

    def path(self, resource):
        return os.path.join(self.root, resource + ".json")

    def exists(self, resource):
        return os.path.isfile(self.path(resource))

    def load(self, resource):
        if resource not in self.cache:
            try:
                with open(self.path(resource), encoding="utf-8") as fh:
                    self.cache[resource] = json.load(fh)
            except (OSError, ValueError) as e:
                self.err(resource, "cannot load (%s)" % e)
                self.cache[resource] = None
        return self.cache[resource]

    def shape(self, where, value, schema, exact_order=True):
        """Check members, their declaration order and their JSON types."""
        if isinstance(schema, str):
            ok = {
                "int": isinstance(value, int) and not isinstance(value, bool),
                "float": isinstance(value, float),
                "bool": isinstance(value, bool),
                "str": isinstance(value, str),
            }[schema]
            if not ok:
                self.err(where, "expected %s, got %r" % (schema, value))
            return
        if isinstance(schema, list):
            if not isinstance(value, list):
                self.err(where, "expected a list")
                return
            for i, item in enumerate(value):
                self.shape("%s[%d]" % (where, i), item, schema[0], exact_order)
            return
        if not isinstance(value, dict):
            self.err(where, "expected an object")
            return
        keys = list(value.keys())
        if exact_order and keys != list(schema.keys()):
            self.err(where, "members %s, expected %s" % (keys, list(schema.keys())))
        for k, sub in schema.items():
            if k in value:
                self.shape("%s.%s" % (where, k), value[k], sub, exact_order)

    # ------------------------------------------------------------------------------------------
    def run(self):
        fighters = self.check_roster()
        self.check_direct_ads(fighters)
        self.check_lists(fighters)
        forms = self.check_character_infos(fighters)
        self.check_effects()
        self.check_maps()
        self.check_ai()
        self.check_modes()
        self.check_missions()
        self.check_daily_reward(fighters)
        self.check_tower(fighters)
        self.check_art(fighters, forms)
        return self.errors

    def check_roster(self):
        t = self.load("DataTable/ConfigFighter")
        if not t:
            return []
        self.shape("ConfigFighter", t, {"records": [FIGHTER_ROW], "primaryKeyName": "str"})
        if t.get("primaryKeyName") != "name":
            self.err("ConfigFighter", "primaryKeyName should be name")
        rows = t.get("records", [])
        if len(rows) < 40:
            self.err("ConfigFighter", "only %d fighters" % len(rows))
        for key in ("name", "display_name", "image", "skin_name"):
            vals = [row[key] for row in rows]
            dup = sorted(set(v for v in vals if vals.count(v) > 1))
            if dup:
                self.err("ConfigFighter", "duplicate %s: %s" % (key, dup))
        sets = set(row["skeleton_set_index"] for row in rows)
        if not {0, 1, 2} <= sets:
            self.err("ConfigFighter", "skeleton sets used: %s" % sorted(sets))
        types = [row["price_type"] for row in rows]
        for name, value in CURRENCY.items():
            if value not in types:
                self.err("ConfigFighter", "no fighter priced %s" % name)
        if set(types) - set(CURRENCY.values()):
            self.err("ConfigFighter", "unknown price types %s" % sorted(set(types) - set(CURRENCY.values())))
        free = [i for i, row in enumerate(rows) if row["price_type"] == 0 and row["unlock_price"] == 0]
        if len(free) < 3 or 0 not in free or 1 not in free:
            self.err("ConfigFighter", "free fighters %s: need three including 0 and 1" % free)
        def count(ptype):
            return sum(1 for row in rows if row["price_type"] == CURRENCY[ptype])
        if count("COMMING_SOON") < 2:
            self.err("ConfigFighter", "need a few COMMING_SOON fighters")
        if not 1 <= count("NOEL_GIFT") <= 2:
            self.err("ConfigFighter", "need one or two NOEL_GIFT fighters")
        if count("DIRECT_ADS") != 10:
            self.err("ConfigFighter", "need exactly ten DIRECT_ADS fighters, have %d" % count("DIRECT_ADS"))
        playable = [row for row in rows if row["price_type"] != CURRENCY["COMMING_SOON"]]
        if len(playable) < 16:
            self.err("ConfigFighter", "only %d fighters are not COMMING_SOON" % len(playable))
        names = [row["name"] for row in rows]
        for n in FIXED_NAMES:
            if n not in names:
                self.err("ConfigFighter", "missing fixed fighter %r" % n)
        for i, row in enumerate(rows):
            where = "ConfigFighter[%d] %s" % (i, row["name"])
            forms = row["level_data"].split(",")
            if not 1 <= len(forms) <= 4:
                self.err(where, "%d forms" % len(forms))
            if any(f != f.strip() or not f for f in forms):
                self.err(where, "level_data entries must be non-empty and untrimmed-safe")
            if row["skin_name"] != forms[0]:
                self.err(where, "skin_name should be the base form's skin")
            pt = row["price_type"]
            price = row["unlock_price"]
            if pt in (CURRENCY["ADS"], CURRENCY["DIRECT_ADS"]) and price <= 0:
                self.err(where, "video price must be positive")
            if pt == CURRENCY["DIAMOND"] and price <= 0:
                self.err(where, "diamond price must be positive")
            if pt in (CURRENCY["ZENIE"], CURRENCY["DIAMOND"]) and price < 0:
                self.err(where, "negative price")
        zen_paid = [row for row in rows if row["price_type"] == 0 and row["unlock_price"] > 0]
        if not zen_paid:
            self.err("ConfigFighter", "no zeni-priced fighter")
        return rows

    def check_direct_ads(self, rows):
        d = self.load("Config/DirectAdsFighters")
        if not d:
            return
        recs = d.get("records", [])
        if [x["counter"] for x in recs] != SPEC_COUNTERS:
            self.err("DirectAdsFighters", "counters must be the ten progress counters in their order")
        direct = [row["name"] for row in rows if row["price_type"] == CURRENCY["DIRECT_ADS"]]
        mapped = [x["name"] for x in recs]
        if sorted(direct) != sorted(mapped) or len(set(mapped)) != len(mapped):
            self.err("DirectAdsFighters", "must map the DIRECT_ADS fighters one to one: %s vs %s" % (direct, mapped))
        for i, x in enumerate(recs):
            want = "CHAR_UNLOCKBYADS_%d" % (i + 1) if i < 4 else ""
            if x.get("analyticsEvent") != want:
                self.err("DirectAdsFighters", "entry %d event %r, expected %r" % (i, x.get("analyticsEvent"), want))

    def check_lists(self, rows):
        d = self.load("Config/RosterLists")
        if not d:
            return
        by = {row["name"]: row for row in rows}
        top = d.get("sTopFighter", [])
        if len(top) != 17 or len(set(top)) != 17:
            self.err("RosterLists", "sTopFighter must hold 17 distinct names")
        for n in top:
            if n not in by:
                self.err("RosterLists", "top fighter %r not in the roster" % n)
            elif by[n]["price_type"] == CURRENCY["COMMING_SOON"]:
                self.err("RosterLists", "top fighter %r is COMMING_SOON" % n)
        casino = d.get("sCharacterList", [])
        casino_rows = sorted(row["name"] for row in rows if row["price_type"] == CURRENCY["CASINO"])
        if len(casino) != 4 or sorted(casino) != casino_rows:
            self.err("RosterLists", "sCharacterList must be the four CASINO fighters")
        if d.get("sFighterRewardName") != "Boss2":
            self.err("RosterLists", "sFighterRewardName must be Boss2")
        ultra = d.get("ultraFxForms", [])
        if len(ultra) != 2:
            self.err("RosterLists", "exactly two ultra-aura forms")
        for n in ultra:
            info = self.load("CharacterInfo/" + n) if self.exists("CharacterInfo/" + n) else None
            if not info or info.get("fighterName") != n:
                self.err("RosterLists", "ultra form %r has no CharacterInfo with that fighterName" % n)
            elif not any(row["level_data"].split(",")[0] == n for row in rows):
                self.err("RosterLists", "ultra form %r is not a base form, so the name test never sees it" % n)

    def check_character_infos(self, rows):
        kinds = set()
        all_forms = {}
        for row in rows:
            names = row["level_data"].split(",")
            infos = []
            for k, n in enumerate(names):
                res = "CharacterInfo/" + n
                if not self.exists(res):
                    self.err(row["name"], "form %s has no CharacterInfo" % n)
                    continue
                info = self.load(res)
                if info is None:
                    continue
                infos.append(info)
                all_forms[n] = (row, k, info)
                self.check_info(res, info, n)
                self.check_untracked(res, info)
                kinds.add(info["ultimateCustom"] if info["ultimateCustom"] in ("S1", "S2", "S3") else "standard")
            if len(infos) != len(names):
                continue
            sounds = [[(s["soundIndex"]) for s in i["soundData"]] for i in infos]
            if any(s != sounds[0] for s in sounds):
                self.err(row["name"], "sound lists differ across forms")
            timbres = set(s["clip"].rsplit("_", 1)[-1] for i in infos for s in i["soundData"])
            if len(timbres) != 1:
                self.err(row["name"], "more than one timbre set across forms: %s" % sorted(timbres))
            for a, b in zip(infos, infos[1:]):
                if not b["maxHP"] > a["maxHP"]:
                    self.err(row["name"], "form %s does not raise maxHP" % b["fighterName"])
                if not b["moveSpd"]["x"] > a["moveSpd"]["x"]:
                    self.err(row["name"], "form %s is not faster" % b["fighterName"])
                da = {h["index"]: h["dame"] for h in a["hitDataList"]}
                db = {h["index"]: h["dame"] for h in b["hitDataList"]}
                if sum(db[i] for i in (1, 2, 3, 4, 5, 7)) <= sum(da[i] for i in (1, 2, 3, 4, 5, 7)):
                    self.err(row["name"], "form %s does not hit harder" % b["fighterName"])
                if b["maxKI"] < a["maxKI"]:
                    self.err(row["name"], "form %s lowers maxKI" % b["fighterName"])
            if row["skin_name"] != infos[0]["animatorController"]:
                self.err(row["name"], "skin_name differs from the base form's skin")
        for want in ("standard", "S1", "S2", "S3"):
            if want not in kinds:
                self.err("CharacterInfo", "no form uses the %s ultimate" % want)
        return all_forms

    def ref(self, where, path, allow_empty=True):
        if path == "":
            if not allow_empty:
                self.err(where, "empty template reference")
            return
        if not self.exists(path):
            self.err(where, "missing template %s" % path)

    def spawn_refs(self, where, spawn, need=True):
        self.ref(where, spawn["prefab"], allow_empty=not need)

    def check_info(self, res, info, name):
        self.shape(res, info, CHARACTER_INFO)
        if info.get("fighterName") != name:
            self.err(res, "fighterName %r should equal the form name" % info.get("fighterName"))
        atk = info["atkData"]
        if len(atk) < 4:
            self.err(res, "atkData has %d entries" % len(atk))
        for i, a in enumerate(atk):
            if not 0 < a["changeTime"] < a["endTime"]:
                self.err(res, "atkData[%d] changeTime %.3f not below endTime %.3f" % (i, a["changeTime"], a["endTime"]))
            if a["moveTime"] > a["endTime"]:
                self.err(res, "atkData[%d] lunge outlasts the step" % i)
        if len(info["comboAttackList"]) < 4:
            self.err(res, "comboAttackList has fewer than four entries")
        for n in info["comboAttackList"]:
            if n and n not in DEFAULT_ANIMATIONS:
                self.err(res, "combo animation %r is not in the default animation table" % n)
        for key in ("ultimateMoveData", "ultimateMoveS1Data", "ultimateMoveS2Data", "ultimateMoveS3Data"):
            u = info[key]
            if u["animationName"] and u["animationName"] not in DEFAULT_ANIMATIONS:
                self.err(res, "%s animation %r unknown" % (key, u["animationName"]))
            if u["kiCost"] > info["maxKI"]:
                self.err(res, "%s costs more ki than the form holds" % key)
            if not u["chargeEnergyTime"] <= u["projectile"]["timeCreate"] <= u["endTime"]:
                self.err(res, "%s: charge <= release <= end violated" % key)
            self.spawn_refs(res + "." + key, u["projectile"])
        if info["ultimateMoveS2Data"]["numProjectile"] < 2:
            self.err(res, "S2 numProjectile below 2")
        if info["ultimateMoveS3Data"]["numProjectile"] < 1:
            self.err(res, "S3 numProjectile below 1")
        for key in ("ultimateMoveS2Data", "ultimateMoveS3Data"):
            self.spawn_refs(res + "." + key, info[key]["chargeAuraPrefab"], need=False)
        u = info["ultimateMoveData"]
        for lst in ("prepareFx", "auraFx"):
            times = [p["timeCreate"] for p in u[lst]]
            if times != sorted(times):
                self.err(res, "%s not in ascending timeCreate" % lst)
            for p in u[lst]:
                self.spawn_refs(res + ".ultimateMoveData." + lst, p)
        nm = info["normalMoveData"]
        self.spawn_refs(res + ".normalMoveData.projectile", nm["projectile"])
        self.spawn_refs(res + ".normalMoveData.particleFx", nm["particleFx"], need=False)
        if nm["kiCost"] > info["maxKI"] or nm["endTime"] <= max(nm["projectile"]["timeCreate"], nm["particleFx"]["timeCreate"]):
            self.err(res, "normal move timing or cost invalid")
        c = info["counterStateData"]
        for lst in ("projectile", "particleFx"):
            times = [p["timeCreate"] for p in c[lst]]
            if times != sorted(times):
                self.err(res, "counter %s not in ascending timeCreate" % lst)
            for p in c[lst]:
                self.spawn_refs(res + ".counterStateData." + lst, p)
        if c["counterTime"] <= max([p["timeCreate"] for p in c["projectile"] + c["particleFx"]] + [0]):
            self.err(res, "counter ends before its projectiles spawn")
        for p in c["projectile"]:
            if self.exists(p["prefab"]):
                e = self.load(p["prefab"])
                if e and e.get("component") == "":
                    self.err(res, "counter projectile %s carries no projectile component" % p["prefab"])
        d = info["dashStateData"]
        if not d["waitTime"] < d["changeTime"] < d["endTime"]:
            self.err(res, "dash timing")
        sm = info["superMoveData"]
        if not sm["moveTime"] <= sm["endMoveTime"]:
            self.err(res, "strong attack dash outlasts its state")
        idx = [h["index"] for h in info["hitDataList"]]
        if len(set(idx)) != len(idx):
            self.err(res, "duplicate hit indices")
        missing = sorted(set(REQUIRED_HIT_INDICES) - set(idx))
        if missing:
            self.err(res, "missing hit indices %s" % missing)
        for h in info["hitDataList"]:
            self.ref(res + ".hitDataList", h["hitFx"])
            if h["hitType"] not in (0, 1, 2) or h["hitDirection"] not in (0, 1, 2):
                self.err(res, "hit %d has a bad type or direction" % h["index"])
            if h["dame"] <= 0 or h["stunTime"] <= 0:
                self.err(res, "hit %d deals nothing" % h["index"])
        for s in info["soundData"]:
            si = s["soundIndex"]
            if not 1 <= si < len(SOUND_INDEX):
                self.err(res, "bad soundIndex %d" % si)
                continue
            prefix = "Sounds/Fighter/%s_" % SOUND_INDEX[si].lower()
            if not s["clip"].startswith(prefix) or s["clip"][len(prefix):] not in ("1", "2", "3"):
                self.err(res, "clip %r does not match %s<1..3>" % (s["clip"], prefix))
            if not 0 < s["volume"] <= 1:
                self.err(res, "volume out of range")
        if [s["soundIndex"] for s in info["soundData"]] != list(range(1, len(SOUND_INDEX))):
            self.err(res, "soundData must list every SoundIndex from TELEPORT to GROUND_SMASH in order")

    def self_returning(self, where, path):
        """An instance nobody takes back must return itself to the pool."""
        if not path or not self.exists(path):
            return
        e = self.load(path)
        if e and not e.get("autoDestroy") and e.get("component") not in ("KiBlast", "CounterKi", "PowerOrb"):
            self.err(where, "%s is spawned untracked but never returns to the pool" % path)

    def check_untracked(self, res, info):
        for h in info["hitDataList"]:
            self.self_returning(res + ".hitFx", h["hitFx"])
        nm = info["normalMoveData"]
        self.self_returning(res + ".normalMoveData", nm["particleFx"]["prefab"])
        self.self_returning(res + ".normalMoveData", nm["projectile"]["prefab"])
        c = info["counterStateData"]
        for p in c["projectile"] + c["particleFx"]:
            self.self_returning(res + ".counterStateData", p["prefab"])
        for key in ("ultimateMoveS2Data", "ultimateMoveS3Data"):
            self.self_returning(res + "." + key, info[key]["chargeAuraPrefab"]["prefab"])
            self.self_returning(res + "." + key, info[key]["projectile"]["prefab"])
        u = info["ultimateMoveData"]
        for p in u["prepareFx"] + u["auraFx"] + [u["projectile"]]:
            if p["isAutoDestroy"]:
                self.self_returning(res + ".ultimateMoveData", p["prefab"])

    def check_effects(self):
        root = os.path.join(self.root, "Effects")
        for fn in sorted(os.listdir(root)):
            res = "Effects/" + fn[:-5]
            e = self.load(res)
            if e is None or fn == "FighterEffectSet.json":
                continue
            for key in ("name", "role", "component", "settings", "isSuperSkill", "collider", "autoDestroy",
                        "autoMove", "rotateFollow", "rotate", "lifetime", "speed", "size", "colors", "tint",
                        "blend", "sortingOrder", "fade", "scale", "shapes"):
                if key not in e:
                    self.err(res, "missing member %s" % key)
            if e.get("name") != fn[:-5]:
                self.err(res, "name differs from file name")
            if e.get("component") not in COMPONENTS:
                self.err(res, "unknown component %r" % e.get("component"))
            if e.get("blend") not in ("additive", "normal") or e.get("tint") not in ("kiColor", "none"):
                self.err(res, "bad blend or tint")
            for sh in e.get("shapes", []):
                if sh.get("kind") not in SHAPE_KINDS:
                    self.err(res, "unknown shape kind %r" % sh.get("kind"))
            comp = e.get("component")
            if comp and not e.get("collider"):
                self.err(res, "projectile without collider")
            if comp in ("KiBlast", "CounterKi") and e["collider"]["tag"] != "KI_BLAST":
                self.err(res, "blast collider must be tagged KI_BLAST")
            if comp in ("Zorvane", "PowerOrb", "FingerBeam") and e["collider"]["tag"] != "KI_BEAM":
                self.err(res, "beam collider must be tagged KI_BEAM")
            for piece in (e.get("pieces") or {}).values():
                self.ref(res + ".pieces", piece, allow_empty=False)
            for piece in (e.get("settings", {}).get("pieces") or {}).values():
                self.ref(res + ".settings.pieces", piece, allow_empty=False)
            if comp in ("KiBlast", "CounterKi") and e.get("autoDestroy"):
                self.err(res, "blast returns itself after lifeTime; an AutoDestroyFX would return it twice")
            if comp in ("KiBlast", "CounterKi") and e["settings"].get("lifeTime", 0) <= 0:
                self.err(res, "blast without a lifeTime")
            if comp == "FingerBeam" and not e.get("autoDestroy"):
                self.err(res, "a finger beam must return itself to the pool")
        fs = self.load("Effects/FighterEffectSet")
        if fs:
            for slot in ("jumpFXPrefab", "moveFXPrefab", "smokeFXPrefab", "blockFxPrefab", "groundSmash"):
                self.self_returning("FighterEffectSet." + slot, fs[slot]["prefab"])
            self.ref("FighterEffectSet", fs["ghostPrefab"], allow_empty=False)
            for k, v in fs.items():
                if isinstance(v, dict) and "prefab" in v:
                    self.ref("FighterEffectSet." + k, v["prefab"], allow_empty=False)

    def check_maps(self):
        t = self.load("DataTable/ConfigBattleMap")
        if not t:
            return
        self.shape("ConfigBattleMap", t, {"records": [MAP_ROW], "primaryKeyName": "str"})
        rows = t["records"]
        if len(rows) < 6:
            self.err("ConfigBattleMap", "only %d maps" % len(rows))
        palettes = set()
        for row in rows:
            res = "Map/" + row["prefab"]
            if not self.exists(res):
                self.err(res, "missing map")
                continue
            m = self.load(res)
            if m.get("tag") != "MAP":
                self.err(res, "tag must be MAP")
            info = m["MapInfo"]
            self.shape(res + ".MapInfo", info, MAP_INFO)
            if not (info["left"] < info["right"] and info["ground"] < info["sky"]):
                self.err(res, "bounds inverted")
            w = info["right"] - info["left"]
            if w < 2 * CAMERA_SIZE_FAR * ASPECT_MAX:
                self.err(res, "map narrower than the widest zoomed-out view")
            for sp in ("p1SpawmPoint", "p2SpawmPoint"):
                p = info[sp]
                if not (info["left"] + 15 < p["x"] < info["right"] - 15 and info["ground"] + 20 <= p["y"] < info["sky"] - 30):
                    self.err(res, "%s outside the arena" % sp)
            bodies = self.load("Config/FighterBodies")
            for b in (bodies or {}).get("records", []):
                for sp in ("p1SpawmPoint", "p2SpawmPoint"):
                    bottom = info[sp]["y"] - b["bodyBox"]["y"] / 2 - info["ground"]
                    if not -0.01 <= bottom < 2.0:
                        self.err(res, "%s: a %s fighter does not stand on the floor" % (sp, b["body"]))
            if abs(info["p2SpawmPoint"]["x"] - info["p1SpawmPoint"]["x"]) > 180:
                self.err(res, "spawn points start the fight zoomed out")
            layers = m["backdrop"]["layers"]
            if not 3 <= len(layers) <= 5:
                self.err(res, "%d backdrop layers" % len(layers))
            if layers[0]["kind"] != "sky_gradient" or layers[0]["cameraFollow"] != {"x": 1.0, "y": 1.0}:
                self.err(res, "first layer must be the screen-fixed sky")
            for lay in layers[1:]:
                self.check_cover(res + "." + lay["name"], info, lay)
            palettes.add(tuple(m["palette"]["sky"]))
            for c in m["palette"]["sky"] + [m["palette"]["far"], m["palette"]["mid"], m["palette"]["ground"]]:
                if hex_hsl(c)[1] > 0.3:
                    self.err(res, "backdrop colour %s too saturated" % c)
        if len(palettes) != len(rows):
            self.err("Map", "maps share a sky palette")

    def check_cover(self, where, info, lay):
        """Independent recomputation of the region a layer must fill."""
        fx, fy = lay["cameraFollow"]["x"], lay["cameraFollow"]["y"]
        need_x, need_y = [], []
        for aspect in (4.0 / 3.0, ASPECT_MAX):
            for size in (CAMERA_SIZE_NEAR, CAMERA_SIZE_FAR):
                hw = size * aspect
                cx = (info["left"] - CLAMP_OTHER_EDGES + hw, info["right"] + CLAMP_OTHER_EDGES - hw)
                cy = (info["ground"] - CLAMP_BELOW_GROUND + size, info["sky"] + CLAMP_OTHER_EDGES - size)
                for x in cx:
                    need_x += [x * (1 - fx) - hw, x * (1 - fx) + hw]
                for y in cy:
                    need_y += [y * (1 - fy) - size, y * (1 - fy) + size]
            hw = CAMERA_SIZE_CUTSCENE * aspect
            for x in (info["left"], info["right"]):
                need_x += [x * (1 - fx) - hw, x * (1 - fx) + hw]
            for y in (info["ground"] + CAMERA_CUTSCENE_RAISE, info["sky"] + CAMERA_CUTSCENE_RAISE):
                need_y += [y * (1 - fy) - CAMERA_SIZE_CUTSCENE, y * (1 - fy) + CAMERA_SIZE_CUTSCENE]
        cov = lay["cover"]
        if cov["xMin"] > min(need_x) or cov["xMax"] < max(need_x) or cov["yMin"] > min(need_y) or cov["yMax"] < max(need_y):
            self.err(where, "cover %s misses the reachable view" % cov)
        if lay["kind"] == "particles":
            return
        xs, ys = [], []
        for sh in lay["shapes"]:
            if sh["type"] in ("heightfield", "polygon"):
                xs += [p[0] for p in sh["points"]]
                ys += [p[1] for p in sh["points"]]
                if sh["type"] == "heightfield":
                    ys.append(sh["baseY"])
                    px = [p[0] for p in sh["points"]]
                    if px != sorted(px):
                        self.err(where, "heightfield points not left to right")
            elif sh["type"] == "rect":
                xs += [sh["min"][0], sh["max"][0]]
                ys += [sh["min"][1], sh["max"][1]]
        if not xs:
            self.err(where, "layer has no shapes")
            return
        if min(xs) > cov["xMin"] + 1 or max(xs) < cov["xMax"] - 1:
            self.err(where, "shapes do not span the cover horizontally")
        if lay["kind"] == "ground":
            if min(ys) > cov["yMin"] + 1:
                self.err(where, "ground strip does not reach the lowest view")
        elif min(ys) > cov["yMin"] + 1:
            self.err(where, "silhouettes leave a gap at the bottom of the view")

    def check_ai(self):
        t = self.load("DataTable/ConfigAI")
        if not t:
            return
        self.shape("ConfigAI", t, {"records": [AI_ROW], "primaryKeyName": "str"})
        if t["primaryKeyName"] != "id":
            self.err("ConfigAI", "key must be id")
        rows = t["records"]
        ids = [row["id"] for row in rows]
        if len(set(ids)) != len(ids):
            self.err("ConfigAI", "duplicate ids")
        if 0 not in ids:
            self.err("ConfigAI", "no profile with id 0 (the AI level before any draw)")
        strength = {}
        for row in rows:
            where = "ConfigAI[%d]" % row["id"]
            if not row["melee_range"] < row["defend_move_range"] < row["strong_atk_range"]:
                self.err(where, "ranges must rise from melee to strong attack")
            for f in RATE_FIELDS:
                if not 0 <= row[f] <= 100:
                    self.err(where, "%s out of 0..100" % f)
            if row["atk_combo_rate"] + row["atk_strong_rate"] > 100:
                self.err(where, "combo + strong shares exceed 100")
            if not 0 <= row["action_delay"] <= 1.5:
                self.err(where, "action_delay out of range")
            score = sum(row[f] for f in ("defend_rate", "counter_atk_rate", "block_counter_rate", "melee_rate",
                                         "dash_atk_combo_rate", "super_skill_rate", "transorm_rate"))
            score -= row["stop_atk_rate"] + 100 * row["action_delay"]
            strength.setdefault(row["diffcult"], []).append(score)
        for d in range(4):
            if len(strength.get(d, [])) < 2:
                self.err("ConfigAI", "difficulty %d has fewer than two profiles" % d)
        means = [sum(strength[d]) / len(strength[d]) for d in range(4) if d in strength]
        if means != sorted(means) or len(set(means)) != len(means):
            self.err("ConfigAI", "profiles do not get stronger from EASY to HELL: %s" % means)
        for d in range(3):
            if d in strength and d + 1 in strength and max(strength[d]) >= min(strength[d + 1]):
                self.err("ConfigAI", "difficulty %d overlaps difficulty %d" % (d, d + 1))

    def check_modes(self):
        t = self.load("DataTable/ConfigGameMode")
        if not t:
            return
        self.shape("ConfigGameMode", t, {"records": [MODE_ROW], "primaryKeyName": "str"})
        ids = sorted(row["id"] for row in t["records"])
        if ids != list(range(24)):
            self.err("ConfigGameMode", "ids must be 0..23 once each")
        for row in t["records"]:
            if row["difficult"] != row["id"] // 6:
                self.err("ConfigGameMode", "row %d difficulty" % row["id"])
            if not row["name"] or not row["rule"] or row["reward"] < 0:
                self.err("ConfigGameMode", "row %d incomplete" % row["id"])
        by = {row["id"]: row for row in t["records"]}
        for mode in (0, 1, 2):
            rewards = [by[mode + 6 * d]["reward"] for d in range(4)]
            if rewards != sorted(rewards) or rewards[0] <= 0:
                self.err("ConfigGameMode", "mode %d rewards must rise with difficulty" % mode)

    def check_missions(self):
        t = self.load("DataTable/ConfigDailyMission")
        if not t:
            return
        self.shape("ConfigDailyMission", t, {"records": [MISSION_ROW], "primaryKeyName": "str"})
        if [row["id"] for row in t["records"]] != [1, 2, 3, 4, 5]:
            self.err("ConfigDailyMission", "ids must be the five task types 1..5 in slot order")
        for row in t["records"]:
            if row["reward_type"] not in (0, 1) or row["target"] < 1 or row["reward"] < 1:
                self.err("ConfigDailyMission", "row %d invalid" % row["id"])
        complete_all = t["records"][-1]
        if complete_all["target"] > len(t["records"]) - 1:
            self.err("ConfigDailyMission", "COMPLETE_ALL target cannot be reached")

    def check_daily_reward(self, rows):
        d = self.load("Config/DailyRewardConfig")
        if not d:
            return
        self.shape("DailyRewardConfig", d, {"Record": [DAY_ROW]})
        recs = d["Record"]
        if len(recs) != 7:
            self.err("DailyRewardConfig", "calendar should have seven days")
        kinds = [x["Reward"] for x in recs]
        for k in (2, 3, 4):
            if k not in kinds:
                self.err("DailyRewardConfig", "fighter day %d missing" % k)
        for i, x in enumerate(recs):
            if x["DayIndex"] != i:
                self.err("DailyRewardConfig", "DayIndex %d at position %d" % (x["DayIndex"], i))
            if x["Reward"] in (0, 1) and x["Amount"] <= 0:
                self.err("DailyRewardConfig", "day %d pays nothing" % i)

    def check_tower(self, rows):
        d = self.load("Config/TowerConfig")
        if not d:
            return
        self.shape("TowerConfig", d, {"Record": [TOWER_ROW]})
        by = {row["name"]: row for row in rows}
        recs = d["Record"]
        if len(recs) < 30:
            self.err("TowerConfig", "only %d stages" % len(recs))
        kinds = set()
        rewarded = set()
        prev_diff, prev_req = 0, 0
        for s, st in enumerate(recs):
            where = "TowerConfig[%d]" % s
            if not 1 <= len(st["Enemies"]) <= 5:
                self.err(where, "%d enemies" % len(st["Enemies"]))
            for n in st["Enemies"]:
                if n not in by:
                    self.err(where, "enemy %r not in the roster" % n)
                elif by[n]["price_type"] == CURRENCY["COMMING_SOON"]:
                    self.err(where, "enemy %r is COMMING_SOON" % n)
            rw = st["Reward"]
            if rw["Diamond"] > 0:
                kinds.add("diamond")
            elif rw["Coin"] > 0:
                kinds.add("coin")
            else:
                kinds.add("fighter")
                if rw["Fighter"] not in by:
                    self.err(where, "reward fighter %r not in the roster" % rw["Fighter"])
                rewarded.add(rw["Fighter"])
            if st["Difficult"] < prev_diff or not 0 <= st["Difficult"] <= 3:
                self.err(where, "difficulty falls or is out of range")
            if st["NumFighterRequire"] < prev_req or st["NumFighterRequire"] < 1:
                self.err(where, "requirement falls")
            prev_diff, prev_req = st["Difficult"], st["NumFighterRequire"]
        if kinds != {"diamond", "coin", "fighter"}:
            self.err("TowerConfig", "rewards of all three kinds needed, have %s" % sorted(kinds))
        obtainable = sum(1 for row in rows if row["price_type"] != CURRENCY["COMMING_SOON"])
        if recs and recs[-1]["NumFighterRequire"] > obtainable:
            self.err("TowerConfig", "last stage needs more fighters than can be owned")
        tower = set(row["name"] for row in rows if row["price_type"] == CURRENCY["TOWER"])
        if not tower <= rewarded:
            self.err("TowerConfig", "TOWER fighters never rewarded: %s" % sorted(tower - rewarded))
        if recs and recs[-1]["Difficult"] != 3:
            self.err("TowerConfig", "the tower should end on HELL")

    def check_art(self, rows, forms):
        looks = self.load("Art/FighterLooks")
        if not looks:
            return
        skins = {s["skin"]: s for s in looks["skins"]}
        if "Stickman" not in skins or skins["Stickman"]["skeleton_set_index"] != 0:
            self.err("FighterLooks", "Stickman skin of set 0 missing")
        hair = set(looks["hairShapes"])
        extras = set(looks["extras"])
        for s in looks["skins"]:
            if s["hair"] not in hair:
                self.err("FighterLooks", "%s hair %r not in the vocabulary" % (s["skin"], s["hair"]))
            for e in s["extras"]:
                if e not in extras:
                    self.err("FighterLooks", "%s extra %r not in the vocabulary" % (s["skin"], e))
        row_by = {row["name"]: row for row in rows}
        for n, (row, k, info) in forms.items():
            skin = info["animatorController"]
            if skin not in skins:
                self.err("FighterLooks", "no look for skin %s" % skin)
                continue
            look = skins[skin]
            if look["skeleton_set_index"] != row["skeleton_set_index"]:
                self.err("FighterLooks", "%s drawn on the wrong skeleton set" % skin)
            if rgba(look["colors"]["accent"], 1.0) != info["kiColor"]:
                self.err("FighterLooks", "%s accent differs from kiColor" % skin)
            if k > 0 and not look["glowOutline"]:
                self.err("FighterLooks", "%s transformed without a glow outline" % skin)
        av = self.load("Art/Avatars")
        if av:
            images = [a["image"] for a in av["images"]]
            want = set(row["image"] for row in rows) | {"black"}
            if set(images) != want or len(images) != len(set(images)):
                self.err("Avatars", "avatar list must hold every image once plus 'black'")
        # default match: fighters 0 and 1 far apart on the colour wheel
        if len(rows) > 1:
            a = forms.get(rows[0]["level_data"].split(",")[0])
            b = forms.get(rows[1]["level_data"].split(",")[0])
            if a and b:
                ha = hex_hsl(skins[a[2]["animatorController"]]["colors"]["accent"])[0]
                hb = hex_hsl(skins[b[2]["animatorController"]]["colors"]["accent"])[0]
                if min(abs(ha - hb), 360 - abs(ha - hb)) < 120:
                    self.err("FighterLooks", "fighters 0 and 1 are too close on the colour wheel")


def regen_matches(root):
    gen = os.path.join(HERE, "gen_content.py")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, gen, "--out", tmp, "--quiet"], check=True)
        problems = []
        for dirpath, _, files in os.walk(tmp):
            for fn in files:
                rel = os.path.relpath(os.path.join(dirpath, fn), tmp)
                mine = os.path.join(root, rel)
                if not os.path.isfile(mine):
                    problems.append("%s: generated but not present" % rel)
                elif not filecmp.cmp(os.path.join(dirpath, fn), mine, shallow=False):
                    problems.append("%s: differs from the generator's output (hand-edited or stale)" % rel)
        for d in ("DataTable", "Config", "CharacterInfo", "Effects", "Map", "Art"):
            for dirpath, _, files in os.walk(os.path.join(root, d)):
                for fn in files:
                    rel = os.path.relpath(os.path.join(dirpath, fn), root)
                    if not os.path.isfile(os.path.join(tmp, rel)):
                        problems.append("%s: not produced by the generator" % rel)
        return problems


def main():
    ap = argparse.ArgumentParser(description="Check the generated Kestrix content.")
    ap.add_argument("--content", default=os.path.normpath(os.path.join(HERE, "..", "..", "content")))
    ap.add_argument("--no-regen", action="store_true")
    args = ap.parse_args()
    errors = Checker(args.content).run()
    if not args.no_regen:
        errors += regen_matches(args.content)
    for e in errors:
        print(e)
    if errors:
        print("FAILED: %d problem(s)" % len(errors))
        return 1
    print("content OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
