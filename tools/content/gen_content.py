#!/usr/bin/env python3
"""Generate Kestrix's authored data content (JSON) under content/.

Usage (from anywhere):
    python3 tools/content/gen_content.py            # writes into <repo>/content
    python3 tools/content/gen_content.py --out DIR  # writes into DIR instead

Standard library only and deterministic: every run writes the same bytes.
Writes DataTable/, Config/, CharacterInfo/, Effects/, Map/, Art/, UI/HudLayout.json and README.md;
it never touches content/Sounds, content/Music or content/Skeletons.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from kcommon import Writer, CURRENCY  # noqa: E402
import keffects  # noqa: E402
import khud  # noqa: E402
import kfighters  # noqa: E402
import kmaps  # noqa: E402
import ktables  # noqa: E402
from kroster import (ROSTER, BODY_NAMES, DIRECT_ADS_COUNTERS, TOP_FIGHTERS, CASINO_FIGHTERS,  # noqa: E402
                     ULTRA_AURA_FORMS, form_names, image_name)

OWNED_DIRS = ["DataTable", "Config", "CharacterInfo", "Effects", "Map", "Art"]


def build(writer):
    # data tables
    writer.add("DataTable/ConfigFighter.json", ktables.fighter_table())
    writer.add("DataTable/ConfigBattleMap.json", ktables.table(kmaps.battle_map_table(), "id"))
    writer.add("DataTable/ConfigAI.json", ktables.ai_table())
    writer.add("DataTable/ConfigGameMode.json", ktables.game_mode_table())
    writer.add("DataTable/ConfigDailyMission.json", ktables.daily_mission_table())

    # reward, tower and roster configuration
    writer.add("Config/DailyRewardConfig.json", ktables.daily_reward_config())
    writer.add("Config/TowerConfig.json", ktables.tower_config())
    writer.add("Config/DirectAdsFighters.json", ktables.direct_ads_config())
    writer.add("Config/RosterLists.json", ktables.roster_lists())
    writer.add("Config/FighterBodies.json", ktables.fighter_bodies())

    # per-form fighter records
    for f in ROSTER:
        for k, form in enumerate(form_names(f)):
            writer.add("CharacterInfo/%s.json" % form, kfighters.character_info(f, k))

    # effect and projectile templates
    for e in keffects.build_effects():
        writer.add("Effects/%s.json" % e["name"], e)
    writer.add("Effects/FighterEffectSet.json", keffects.fighter_effect_set())

    # the battle interface's layout
    writer.add("UI/HudLayout.json", khud.hud_layout())

    # maps
    for m in kmaps.MAPS:
        writer.add("Map/%s.json" % m["prefab"], kmaps.build_map(m))

    # looks for the skeleton and avatar generators
    skins = [kfighters.STICKMAN_LOOK]
    for f in ROSTER:
        for k in range(f["forms"]):
            look = kfighters.form_look(f, k)
            # Proportions and hair cut only shape the drawing: the art generators read them from here.
            look["build"] = f["build"]
            look["cut"] = f["cut"]
            skins.append(look)
    writer.add("Art/FighterLooks.json", {
        "bodyTypes": [{"skeleton_set_index": i, "name": n} for i, n in enumerate(BODY_NAMES)],
        "hairShapes": kfighters.HAIR_SHAPES,
        "extras": kfighters.EXTRAS,
        "skins": skins,
    })
    avatars = [kfighters.avatar(f) for f in ROSTER] + [kfighters.BLACK_AVATAR]
    writer.add("Art/Avatars.json", {"path": "UI/MenuAvatar/{0}", "images": avatars})

    writer.add("README.md", readme())


PRICE_LABEL = {
    "ZENIE": "Zeni (ZENIE, 0)",
    "DIAMOND": "Diamonds (DIAMOND, 1)",
    "ADS": "Total rewarded videos (ADS, 2)",
    "DIRECT_ADS": "Videos for this fighter (DIRECT_ADS, 3)",
    "COMMING_SOON": "Coming soon (COMMING_SOON, 4)",
    "NOEL_GIFT": "Seasonal gift (NOEL_GIFT, 5)",
    "CASINO": "Lucky spin prize (CASINO, 6)",
    "TOWER": "Tower reward (TOWER, 8)",
}

ULT_LABEL = {"B": "beam", "G": "giant blast", "S1": "S1 orb", "S2": "S2 volley", "S3": "S3 ring"}


def roster_section():
    lines = []
    counters = dict(DIRECT_ADS_COUNTERS)
    for ptype in CURRENCY:
        rows = [(i, f) for i, f in enumerate(ROSTER) if f["price"][0] == ptype]
        if not rows:
            continue
        lines.append("### %s" % PRICE_LABEL[ptype])
        lines.append("")
        lines.append("| ID | name | shown as | body | forms | price | ultimates | notes |")
        lines.append("|---|---|---|---|---|---|---|---|")
        for i, f in rows:
            notes = []
            if f["name"] in counters:
                notes.append("counter `%s`" % counters[f["name"]])
            if f["name"] in TOP_FIGHTERS:
                notes.append("top fighter")
            if f["name"] in CASINO_FIGHTERS:
                notes.append("wheel #%d" % (CASINO_FIGHTERS.index(f["name"]) + 1))
            notes.append(f["lore"])
            ults = ", ".join(ULT_LABEL[u] for u in f["ults"])
            lines.append("| %d | %s | %s | %s | %d | %d | %s | %s |" % (
                i, f["name"], f["display"], BODY_NAMES[f["body"]], f["forms"], f["price"][1], ults,
                "; ".join(notes)))
        lines.append("")
    return "\n".join(lines)


def readme():
    return README_TEMPLATE.replace("@ROSTER@", roster_section()).replace(
        "@ULTRA@", ", ".join('"%s"' % n for n in ULTRA_AURA_FORMS))


README_TEMPLATE = """# Kestrix content

> Generated by `tools/content/gen_content.py`; do not edit these files by hand.
> Regenerate with `python3 tools/content/gen_content.py` and check with
> `python3 tools/content/check_content.py` (both from the repository root, standard library only).
> The generator owns `DataTable/`, `Config/`, `CharacterInfo/`, `Effects/`, `Map/`, `Art/` and this README;
> `Sounds/`, `Music/` and `Skeletons/` are made by their own tools.

## Art direction

Kestrix is a ring of wind-worn arenas floating above an endless storm sea. Its fighters are
storm-riders who pull ki out of the weather. Everything is drawn by code from these files.

- **Scale.** A standing fighter is about 50 units tall (body boxes in `Config/FighterBodies`);
  the camera shows 260 units of height (orthographic size 130), 350 when the fighters are more than
  180 apart (175), 140 in an ultimate close-up (70). Arenas are 1200 to 1600 units wide and
  230 to 250 high: low enough that the camera, zoomed in or out, keeps fighters on the floor at the same height
  on screen, in the band between the touch controls and the gauges (`UI/HudLayout`).
- **Silhouettes first.** Three skeleton sets: 0 slim (long limbs, narrow waist), 1 standard, 2 heavy
  (broad shoulders, thick forearms, low centre). Each fighter adds one strong head shape (hair or
  headgear) and one to four extras (cape, tail, pauldrons, sash, gauntlets, coat...) so that its black
  silhouette alone identifies it. No thin details: nothing narrower than 2 units at size 175.
- **Palette.** Per skin: primary and secondary costume colours, skin, hair, and the accent, which is the
  form's `kiColor`: auras, blasts, beams and after-images all take it, so a blast's owner is obvious.
  Accents are strongly saturated (about 80 %), costumes run from near-black to bold colour, and
  backdrops stay below 30 % saturation and darker, so they never compete. Fighters 0 and 1 (the default and tutorial match) sit opposite on the colour wheel
  (azure against ember).
- **Line weight and shading.** Every part is a base shape plus a shadow shape at 0.72 of its lightness
  (two-tone cel shading) over a dark outline copy (#15141a) grown by 1.2 units at the standard scale.
  Transformed forms add a glow outline in a lighter accent outside the dark one.
- **Forms.** A transformation changes more than hue: brighter, more saturated accent, a new hair or
  headgear shape, hair tinted towards the ki colour, the secondary colour drifting to the accent, a glow
  outline and a stronger aura (`auraStrength`).
- **Effects.** Additive glows built from radial gradients, streaks and rings; white-hot cores (#fffdf4)
  with a rim in the owner's ki colour (templates marked `"tint": "kiColor"`). Hit sparks are warm stars that
  grow with the weight of the hit (block < normal < guard break < hard < counter, the lightest about 40
  units across so it reads at phone size); guard breaks crack in orange; blocks show an opaque cool blue
  shield arc (#6fb4ff) that reads on a pale sky too. A struck body flashes for a few frames in its hit's
  colour (white, warm white, orange, a blue shimmer for a block, gold when countered).
  Dust and smoke are normal-blended greys (#8a8070, #6a6670). After-images fade in a quarter second.
- **Backdrops.** Four to five parallax layers: sky gradient (screen-fixed, with an optional sun or
  moon disc), far silhouettes, a drifting air layer (clouds, rain, embers, snow, dust or fireflies), mid
  silhouettes and the ground strip with a lighter lip at floor level. Each map has its own time of day
  and palette, and one thing a thumbnail knows it by: the caldera's glowing cones, lava cracks and rising
  embers, the steppe's pale far range, cloud bank, shaded mesas and grass.

## Layout and resource paths

A resource path is the file's path under `content/` without `.json`: `content/Map/GaleHarbor.json` is
"Map/GaleHarbor". Template references inside the files (`prefab`, `hitFx`, `clip`) are resource paths;
an empty string means none.

| Folder | Holds | Read by |
|---|---|---|
| `DataTable/` | the five tables `ConfigFighter`, `ConfigBattleMap`, `ConfigAI`, `ConfigGameMode`, `ConfigDailyMission` | boot table loader |
| `Config/` | `DailyRewardConfig`, `TowerConfig`; `DirectAdsFighters` (the ten per-fighter video counters); `RosterLists` (`sTopFighter`, `sCharacterList`, `sFighterRewardName`, the two ultra-aura forms); `FighterBodies` (body, edge and attack boxes per skeleton set) | rewards, tower, collection menus, fighter templates |
| `CharacterInfo/` | one record per fighter form, named `<Slug>_<n>` (n = 1 for the base form) | battle set-up ("CharacterInfo/{0}") |
| `Effects/` | effect and projectile templates, plus `FighterEffectSet` (the effect slots and offsets of the fighter template, and `hitFlash`: how a struck body lights up for each kind of hit) | effect pool, fighter templates |
| `Map/` | one map per `ConfigBattleMap.prefab`: `MapInfo`, spawn points, backdrop | "Map/{0}" |
| `Art/` | `FighterLooks` (look of every skin, including "Stickman"), `Avatars` (every avatar image, including "black") | skeleton and avatar generators |

### File formats in brief

- Tables: `{"records": [...], "primaryKeyName": "..."}`; record members in declaration order; enums as
  integers (`CurrencyType` ZENIE 0, DIAMOND 1, ADS 2, DIRECT_ADS 3, COMMING_SOON 4, NOEL_GIFT 5, CASINO 6,
  TOWER 8).
- CharacterInfo: every field of the record in declaration order; colours `{"r","g","b","a"}` in 0..1;
  vectors `{"x","y"}` / `{"x","y","z"}`; `Projectile` and `ParticleEffect` as
  `{"prefab","timeCreate","offset","isAutoDestroy"}`; enums (`SoundIndex`, `HitDataIndexName`,
  `HitType`, `HitDirection`) as integers. Offsets are in body space from the body centre, +x towards
  the facing side. `ultimateCustom` is "" for the standard ultimate.
- Sounds: clips "Sounds/Fighter/<lower-case SoundIndex name>_<v>", v = the fighter's timbre set 1..3;
  every form of a fighter lists the same 18 sounds in `SoundIndex` order.
- Effects: `component` names the game component the template carries (KiBlast, CounterKi, Zorvane,
  PowerOrb, FingerBeam, or "" for a plain effect) and `settings` holds its fields; `collider` (or null),
  `autoDestroy` (AutoDestroyFX, or null), `autoMove` (AutoMoveFX, or null), `rotateFollow`, `rotate`;
  the look is `size`, `colors` (core, rim), `tint` ("kiColor" or "none"), `blend` ("additive" or
  "normal"), `fade`, `scale` over the lifetime and `shapes`, drawn in order, each of one kind:
  `radial_glow`, `ring` (optional `arc` in degrees), `streak`, `flame_sheet`, `star_burst`, `beam_piece`,
  `particles`. A shape's `color` names "core" or "rim". Beams list their three `pieces`; piece sizes are
  in pixels at 0.25 units per pixel.
- Maps: `MapInfo` {left, right, sky, ground, p2SpawmPoint, p1SpawmPoint}, the tag "MAP", and
  `backdrop.layers`: each layer has `cameraFollow` (world position = local point + camera position x
  follow), `drift` (units per second), `sortingOrder`, `cover` (the local rectangle its shapes fill) and
  shapes of type `heightfield` (top points filled down to `baseY`), `polygon` (star-shaped, fan from
  `center`), `rect` and `disc` (sky discs in `screen_fraction` space: centre as fractions of the view
  from its top-left, radius as a fraction of the view height). A shape's own `color` overrides the
  layer's. `blend` is "normal" or "additive" (glows). The air layer holds one `particles` block that wraps
  inside its area, upwards too when its particles rise or fall.
- `UI/HudLayout`: the battle interface's layout in canvas pixels (1280x720, y down): `controls` (the
  joystick's touch region and base, the five buttons as circles, the dead zone), `leftGauge` (the right one
  mirrors it), `pauseButton`, and `coveredAlpha` (how far a control fades while a fighter is beneath it).
- Looks: `hair` is one of the hair shapes and `extras` a list of the extras defined at the top of
  `Art/FighterLooks`; `build` ("", "lean", "broad", "stout") reshapes the body on the set's bones and
  `cut` picks a cut of the hair shape, so fighters of one family share a shape but not a silhouette.

## Special aura forms

The permanent extra aura (`UltraFXPrefab`, "Effects/UltraAura", a violet storm crackle) is added to
the two forms whose `fighterName` is one of: @ULTRA@ (God Black Rendo and Vyrn IV). A form's
`fighterName` equals its record name. The name test runs once, when the fighter is built from its base
form, so both names are base forms and the aura stays on for the whole fight, through every
transformation.

## Roster by price type

Fighter ID = position in `DataTable/ConfigFighter`. Ultimates are listed per form.

@ROSTER@
## How to add a fighter

1. Add an entry to `tools/content/kroster.py` (append it: a fighter's position is its ID and the save
   files refer to fighters by `name`, so never reorder or rename existing ones). Give it a unique
   `name` and `display`, a body type, 1 to 4 forms, a price, a tier, a ki hue far from its neighbours,
   a palette, hair shapes per form from the vocabulary, extras and one ultimate kind per form.
2. If it is a top, lucky-spin, video-counter or tower-reward fighter, add it to the matching list there
   or in `ktables.py`.
3. Run `python3 tools/content/gen_content.py`, then `python3 tools/content/check_content.py`.
4. Regenerate the skeletons (skins are named like the forms) and avatars from `Art/`, and commit the
   generator change together with its output.
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.normpath(os.path.join(HERE, "..", "..", "content")))
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()
    w = Writer(args.out)
    build(w)
    written = w.write_all()
    # Drop stale generated files (renamed forms, effects or maps) in the owned folders only.
    wanted = set(os.path.normpath(p) for p in written)
    removed = 0
    for d in OWNED_DIRS:
        root = os.path.join(args.out, d)
        if not os.path.isdir(root):
            continue
        for dirpath, _, files in os.walk(root):
            for fn in files:
                rel = os.path.normpath(os.path.relpath(os.path.join(dirpath, fn), args.out))
                if fn.endswith(".json") and rel not in wanted:
                    os.remove(os.path.join(dirpath, fn))
                    removed += 1
    if not args.quiet:
        print("wrote %d files under %s (%d stale removed)" % (len(written), args.out, removed))


if __name__ == "__main__":
    main()
