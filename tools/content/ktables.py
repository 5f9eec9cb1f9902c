"""Data tables (DataTable/*) and the reward and tower tables (Config/*)."""

import random

from kcommon import CURRENCY, DIFFICULTY, GAME_MODES, r
from kroster import (ROSTER, DIRECT_ADS_COUNTERS, TOP_FIGHTERS, CASINO_FIGHTERS, TOURNAMENT_PRIZE,
                     ULTRA_AURA_FORMS, form_names, image_name)


def table(records, key):
    # Members in the table type's declaration order.
    return {"records": records, "primaryKeyName": key}


def fighter_table():
    rows = []
    for f in ROSTER:
        forms = form_names(f)
        ptype, price = f["price"]
        rows.append({
            "name": f["name"],
            "display_name": f["display"],
            "skin_name": forms[0],
            "skeleton_set_index": f["body"],
            "image": image_name(f),
            "level_data": ",".join(forms),
            "ai_level": f["tier"],
            "unlock_price": price,
            "price_type": CURRENCY[ptype],
            "ignoreOnIOS": False,
        })
    return table(rows, "name")


# --- AI profiles ---------------------------------------------------------------

# (difficulty, skill 0..1, style) per profile; the id is the row position, so id 0
# exists for a match whose AI level was never drawn (training keeps the default 0).
AI_PROFILES = [
    ("EASY", 0.08, "balanced"), ("EASY", 0.16, "aggressive"), ("EASY", 0.22, "defensive"),
    ("MEDIUM", 0.38, "balanced"), ("MEDIUM", 0.45, "ranged"), ("MEDIUM", 0.52, "aggressive"),
    ("HARD", 0.62, "defensive"), ("HARD", 0.70, "balanced"), ("HARD", 0.76, "aggressive"),
    ("HELL", 0.86, "ranged"), ("HELL", 0.93, "balanced"), ("HELL", 1.00, "aggressive"),
]

STYLE_BIAS = {
    "balanced": {},
    "aggressive": {"melee_rate": 8, "atk_combo_rate": 5, "stop_atk_rate": -6, "defend_rate": -6,
                   "counter_atk_rate": -4, "dash_atk_combo_rate": 5},
    "defensive": {"defend_rate": 8, "counter_atk_rate": 8, "block_counter_rate": 6, "melee_rate": -6,
                  "atk_combo_rate": -5, "atk_strong_rate": 3},
    "ranged": {"normal_skill_rate": 10, "super_skill_rate": 6, "charge_rate": 6, "melee_rate": -8},
}


# Whole-difficulty caps on top of the skill curve. Rookies do not read a wind-up: they
# rarely teleport into an ultimate being charged, so a newcomer's ultimates go off
# (kestrix-sim --difficulty EASY, player_ultimate_landed_share, stays above 0.7).
DIFFICULTY_CAP = {
    "EASY": {"dash_counter_rate": 2},
}

# Whole-difficulty shifts of a rate. Seasoned riders reach for their ultimate more often, so
# the player meets beams with beams and clashes show up in ordinary fights
# (kestrix-sim 400 MEDIUM matches hold 20 or more; scripts/balance.sh checks it).
DIFFICULTY_BIAS = {
    "MEDIUM": {"super_skill_rate": 15},
}


def ai_record(i, diff, s, style):
    def rate(base, span, field):
        v = base + span * s + STYLE_BIAS[style].get(field, 0) + DIFFICULTY_BIAS.get(diff, {}).get(field, 0)
        return int(max(0, min(100, round(v))))

    melee = 34.0 + 12.0 * s
    defend_move = 70.0 + 40.0 * s
    strong = 110.0 + 50.0 * s
    rec = {
        "id": i,
        "diffcult": DIFFICULTY[diff],
        "melee_range": r(melee, 1),
        "defend_move_range": r(defend_move, 1),
        "strong_atk_range": r(strong, 1),
        "defend_rate": rate(10, 65, "defend_rate"),
        "counter_atk_rate": rate(8, 60, "counter_atk_rate"),
        "counter_strong_atk_rate": rate(10, 55, "counter_strong_atk_rate"),
        "counter_counter_rate": rate(10, 50, "counter_counter_rate"),
        "counter_block_rate": rate(10, 50, "counter_block_rate"),
        "block_counter_rate": rate(10, 60, "block_counter_rate"),
        "melee_rate": rate(25, 60, "melee_rate"),
        "atk_combo_rate": rate(66, -16, "atk_combo_rate"),
        "atk_strong_rate": rate(20, -10, "atk_strong_rate"),
        "counter_tate": 0,
        "stop_atk_rate": rate(62, -56, "stop_atk_rate"),
        "dash_counter_rate": rate(5, 60, "dash_counter_rate"),
        "dash_atk_combo_rate": rate(10, 70, "dash_atk_combo_rate"),
        "dash_atk_strong_rate": rate(10, 65, "dash_atk_strong_rate"),
        "dash_atk_counter_rate": rate(10, 60, "dash_atk_counter_rate"),
        "normal_skill_rate": rate(15, 25, "normal_skill_rate"),
        "super_skill_rate": rate(40, -30, "super_skill_rate"),
        "charge_rate": rate(30, -15, "charge_rate"),
        "transorm_rate": rate(10, 70, "transorm_rate"),
        "action_delay": r(0.9 - 0.8 * s, 3),
    }
    for field, cap in DIFFICULTY_CAP.get(diff, {}).items():
        rec[field] = min(rec[field], cap)
    # combo + strong must leave room for the counter share of melee tasks
    assert rec["atk_combo_rate"] + rec["atk_strong_rate"] <= 100
    return rec


def ai_table():
    return table([ai_record(i, d, s, st) for i, (d, s, st) in enumerate(AI_PROFILES)], "id")


# --- game modes ----------------------------------------------------------------

MODE_TEXT = {
    "ARCADE": ("ARCADE", "Face a challenger drawn from the storm circuit. Win the duel to earn zeni."),
    "VERSUS": ("VERSUS", "Pick your rival yourself. One duel, one winner, zeni for the victor."),
    "SURVIVAL": ("SURVIVAL", "Five challengers in one battle and no healing between them. "
                             "The more you defeat, the bigger the purse, even if you fall."),
    "TRANING": ("TRAINING", "Practise combos, counters and ultimates freely. Nobody falls here and no zeni is paid."),
    "TOURNAMENT": ("TOURNAMENT", "Sixteen riders, four rounds, one champion. Win every round to claim the champion's prize."),
    "TOWER": ("TOWER", "Climb the storm tower stage by stage against fixed chains of opponents. "
                       "Every fighter you own adds 1% damage."),
}

DIFF_TEXT = {
    "EASY": "Rookie opponents who hesitate and rarely block.",
    "MEDIUM": "Seasoned riders who punish careless combos.",
    "HARD": "Veterans who block, counter and chase every knock-down.",
    "HELL": "Storm lords: instant reactions, and your fighter takes 20% more damage.",
}

MODE_REWARD = {  # zeni per won match by difficulty
    "ARCADE": [20, 30, 45, 70],
    "VERSUS": [15, 25, 35, 55],
    "SURVIVAL": [25, 35, 50, 80],
    "TRANING": [0, 0, 0, 0],
    "TOURNAMENT": [0, 0, 0, 0],
    "TOWER": [0, 0, 0, 0],
}

MODE_TRAINER = {"ARCADE": "Rendo", "VERSUS": "Jexa", "SURVIVAL": "Oru", "TRANING": "Pell",
                "TOURNAMENT": "Boss2", "TOWER": "Kurdane"}  # roster names; the row stores their avatar


def game_mode_table():
    rows = []
    diffs = ["EASY", "MEDIUM", "HARD", "HELL"]
    for d, diff in enumerate(diffs):
        for m, mode in enumerate(GAME_MODES):
            name, rule = MODE_TEXT[mode]
            rows.append({
                "id": m + 6 * d,
                "name": name,
                "reward": MODE_REWARD[mode][d],
                "limit_time": 0 if mode == "TRANING" else 99,
                "trainer_img": image_name(next(f for f in ROSTER if f["name"] == MODE_TRAINER[mode])),
                "rule": rule + "\n" + DIFF_TEXT[diff],
                "difficult": d,
            })
    return table(rows, "id")


def daily_mission_table():
    rows = [
        {"id": 1, "desciption": "Play 2 Versus matches", "target": 2, "reward": 20, "reward_type": CURRENCY["ZENIE"]},
        {"id": 2, "desciption": "Play 3 Arcade matches", "target": 3, "reward": 30, "reward_type": CURRENCY["ZENIE"]},
        {"id": 3, "desciption": "Play 1 Survival battle", "target": 1, "reward": 3, "reward_type": CURRENCY["DIAMOND"]},
        {"id": 4, "desciption": "Spin the Lucky Spin 2 times (a revive by video counts too)", "target": 2, "reward": 2,
         "reward_type": CURRENCY["DIAMOND"]},
        {"id": 5, "desciption": "Claim 4 other daily tasks", "target": 4, "reward": 5, "reward_type": CURRENCY["DIAMOND"]},
    ]
    return table(rows, "id")


# --- daily reward calendar ------------------------------------------------------

def daily_reward_config():
    by = {f["name"]: f for f in ROSTER}
    days = [
        ("Gold", 50, "UI/Icons/zeni"),
        ("Diamond", 5, "UI/Icons/diamond"),
        ("Nimbar", 1, "UI/MenuAvatar/" + image_name(by["Boss4"])),
        ("Gold", 100, "UI/Icons/zeni"),
        ("Girl_Kelvari", 1, "UI/MenuAvatar/" + image_name(by["Boss8"])),
        ("Diamond", 10, "UI/Icons/diamond"),
        ("BlackRendo3", 1, "UI/MenuAvatar/" + image_name(by["GOD BLACK RENDO"])),
    ]
    kinds = {"Diamond": 0, "Gold": 1, "Nimbar": 2, "Girl_Kelvari": 3, "BlackRendo3": 4}
    return {"Record": [{"DayIndex": i, "Icon": icon, "Reward": kinds[k], "Amount": amt}
                       for i, (k, amt, icon) in enumerate(days)]}


# --- tower -----------------------------------------------------------------------

TOWER_STAGES = 36
TOWER_FIGHTER_REWARDS = {9: "Wendt", 19: "Sevra", 29: "Kurdane"}


def tower_config():
    pool = [f for f in ROSTER if f["price"][0] != "COMMING_SOON"]
    rows = []
    for s in range(TOWER_STAGES):
        rng = random.Random(9000 + s)
        p = s / (TOWER_STAGES - 1)
        n = min(5, 1 + s // 7 + (1 if s % 5 == 4 else 0))
        max_tier = 1 + int(p * 3.0 + 0.5)
        min_tier = 1 + int(p * 2.0)
        cands = [f["name"] for f in pool if min_tier <= f["tier"] <= max_tier]
        if s == TOWER_STAGES - 1:
            enemies = ["Kurdane", "Boss4", "Boss8", "Boss2", "GOD BLACK RENDO"]
        else:
            enemies = rng.sample(cands, n)
            # the last opponent of a stage is its strongest
            tiers = {f["name"]: f["tier"] for f in pool}
            enemies.sort(key=lambda nm: (tiers[nm], nm))
        if s < 8:
            diff = 0
        elif s < 16:
            diff = 1
        elif s < 26:
            diff = 2
        else:
            diff = 3
        if s in TOWER_FIGHTER_REWARDS:
            reward = {"Diamond": 0, "Coin": 0, "Fighter": TOWER_FIGHTER_REWARDS[s]}
        elif s == TOWER_STAGES - 1:
            reward = {"Diamond": 100, "Coin": 0, "Fighter": ""}
        elif s % 2 == 0:
            reward = {"Diamond": 0, "Coin": 50 + 15 * s, "Fighter": ""}
        else:
            reward = {"Diamond": 3 + s // 4, "Coin": 0, "Fighter": ""}
        rows.append({
            "Enemies": enemies,
            "Reward": reward,
            "NumFighterRequire": 1 + (2 * s) // 3,
            "Difficult": diff,
        })
    return {"Record": rows}


# --- roster lists the game code reads ------------------------------------------------

def direct_ads_config():
    rows = []
    for i, (name, counter) in enumerate(DIRECT_ADS_COUNTERS):
        rows.append({"name": name, "counter": counter,
                     "analyticsEvent": "CHAR_UNLOCKBYADS_%d" % (i + 1) if i < 4 else ""})
    return {"records": rows}


def roster_lists():
    return {
        "sTopFighter": list(TOP_FIGHTERS),
        "sCharacterList": list(CASINO_FIGHTERS),
        "sFighterRewardName": TOURNAMENT_PRIZE,
        "ultraFxForms": list(ULTRA_AURA_FORMS),
    }


def fighter_bodies():
    # Body boxes per skeleton set, centred on the fighter's root. All are 50 tall so that
    # a fighter placed at a spawn point (ground + 25) stands exactly on the floor.
    return {
        "records": [
            {"skeleton_set_index": 0, "body": "slim", "bodyBox": {"x": 20.0, "y": 50.0},
             "colliderSize": {"x": 20.0, "y": 50.0}, "attackBox": {"x": 26.0, "y": 30.0},
             "attackBoxOffset": {"x": 18.0, "y": 4.0}, "height": 50.0},
            {"skeleton_set_index": 1, "body": "standard", "bodyBox": {"x": 22.0, "y": 50.0},
             "colliderSize": {"x": 22.0, "y": 50.0}, "attackBox": {"x": 28.0, "y": 32.0},
             "attackBoxOffset": {"x": 19.0, "y": 3.0}, "height": 52.0},
            {"skeleton_set_index": 2, "body": "heavy", "bodyBox": {"x": 28.0, "y": 50.0},
             "colliderSize": {"x": 28.0, "y": 50.0}, "attackBox": {"x": 32.0, "y": 34.0},
             "attackBoxOffset": {"x": 22.0, "y": 2.0}, "height": 56.0},
        ]
    }
