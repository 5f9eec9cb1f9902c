"""Writes the layouts of the reward screens (content/Prefabs/UI): the lucky spin, the daily reward
calendar (and its read-only twin), the seasonal gift dialog, and the daily-task panel and reward
buttons of the main menu (patched into MainMenu.json in place). Run from the repository root:

    python3 tools/content/reward_layouts.py

The output is stable: the same input writes the same bytes.
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UI = os.path.join(ROOT, "content", "Prefabs", "UI")

GOLD = "#ffc83d"
PAPER = "#f4f1ea"
INK = "#15141a"
BUTTON = "#2a2833fa"
GREEN = "#2f9e58fa"


def text(value, size=32, font="title", color=PAPER, align="MiddleCenter", wrap=False):
    return {"value": value, "font": font, "size": size, "color": color, "align": align, "wrap": wrap}


def at(anchor, pos, size, pivot=None):
    d = {"anchorMin": list(anchor), "anchorMax": list(anchor), "pos": list(pos), "size": list(size)}
    d["pivot"] = list(pivot if pivot is not None else anchor if anchor in ((0.5, 1), (0.5, 0)) else (0.5, 0.5))
    return d


def node(name, place, children=None, **extra):
    d = {"name": name, "kind": "node"}
    d.update(place)
    d.update(extra)
    if children:
        d["children"] = children
    return d


def label(name, place, value, size=32, **kw):
    extra = {k: kw.pop(k) for k in list(kw) if k in ("active",)}
    d = {"name": name, "kind": "text"}
    d.update(place)
    d["text"] = text(value, size, **kw)
    d.update(extra)
    return d


def picture(name, place, path, color="#ffffffff", **extra):
    d = {"name": name, "kind": "image"}
    d.update(place)
    d["color"] = color
    d["image"] = {"kind": "file", "path": path, "preserveAspect": True}
    d.update(extra)
    return d


def panel(name, place, color, radius=24, children=None, **extra):
    d = {"name": name, "kind": "panel"}
    d.update(place)
    d["color"] = color
    d["image"] = {"kind": "panel", "radius": radius}
    d.update(extra)
    if children:
        d["children"] = children
    return d


def button(name, place, value, size=40, color=BUTTON, children=None, **extra):
    d = {"name": name, "kind": "button"}
    d.update(place)
    d["color"] = color
    if value is not None:
        d["text"] = text(value, size)
    d.update(extra)
    if children:
        d["children"] = children
    return d


def frame(size, children):
    """The dialogs' shared look: gold edge, dark panel, top sheen."""
    return {"name": "Content", "kind": "node", "size": list(size), "children": [
        {"name": "Frame", "kind": "panel", "stretch": True, "color": "#ffc83de6", "image": {"kind": "panel", "radius": 28}},
        {"name": "Panel", "kind": "panel", "stretch": True, "offsetMin": [3, 3], "offsetMax": [-3, -3],
         "color": "#0e0d14f5", "image": {"kind": "panel", "radius": 26}},
        {"name": "Sheen", "kind": "image", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [0, -3],
         "size": [-6, 120], "image": {"kind": "gradient", "from": "#ffffff14", "to": "#ffffff00"}},
    ] + children}


def dialog(name, size, children):
    return {"_UILayer": "Popup", "root": {"name": name, "kind": "node", "stretch": True, "children": [
        {"name": "Dim", "kind": "image", "stretch": True, "color": "#05040ab8", "raycast": True, "image": {"kind": "plain"}},
        frame(size, children)]}}


def currency(name, icon, x):
    return panel(name, at((1, 1), (x, -46), (190, 56), (0.5, 0.5)), "#15141ae6", 28, [
        picture(name + "Icon", at((0, 0.5), (30, 0), (44, 44)), icon),
        label(name.replace("Button", "Text"), at((0, 0.5), (124, 0), (120, 50)), "0", 36, align="MiddleLeft"),
    ])


def casino_menu():
    slots = []
    for k in range(8):
        slots.append(node("Reward%d" % k, at((0.5, 0.5), (0, 0), (96, 96)), [
            {"name": "Reward%dHighlight" % k, "kind": "image", **at((0.5, 0.5), (0, 0), (150, 150)), "color": "#ffc83d66",
             "image": {"kind": "glow"}, "active": False},
            node("Reward%dImage" % k, at((0.5, 0.5), (0, 10), (58, 58))),
            label("Reward%dText" % k, at((0.5, 0.5), (0, -34), (96, 34)), "", 30),
        ]))
    wheel = node("Wheel", at((0.5, 0.5), (-190, -24), (480, 480)), [
        {"name": "WheelGlow", "kind": "image", **at((0.5, 0.5), (0, 0), (640, 640)), "color": "#ffc83d30",
         "image": {"kind": "glow"}},
        node("RotateGroup", {"stretch": True}, [node("WheelArt", {"stretch": True})] + slots),
        picture("Pointer", at((0.5, 1), (0, 34), (58, 72)), "UI/Casino/wheel_pointer"),
    ])
    side = panel("SpinPanel", at((0.5, 0.5), (360, -24), (400, 500)), "#0e0d14e6", 28, [
        label("SpinTitle", at((0.5, 1), (0, -22), (360, 50)), "SPIN TO WIN", 46, color=GOLD),
        label("SpinHint", at((0.5, 1), (0, -76), (360, 60)), "A free spin every 15 minutes.\nZeni, diamonds or a rare fighter!",
              22, font="body", wrap=True),
        label("CooldownText", at((0.5, 1), (0, -152), (360, 40)), "Free on 00:00:00", 32, color="#9fd8ff"),
        button("FreeButton", at((0.5, 1), (0, -192), (320, 110)), "SPIN", 48, color="#3b2a6efa", default=True, children=[
            panel("FreeText", at((1, 1), (-26, -4), (108, 40), (0.5, 0.5)), GOLD, 18, text=text("FREE!", 30, color=INK)),
            picture("PriceIcon", at((0.5, 0), (-30, 6), (26, 26)), "UI/Icons/zeni"),
            label("PriceText", at((0.5, 0), (12, 6), (60, 26)), "x30", 26, color=GOLD, align="MiddleLeft"),
        ]),
        button("AdsButton", at((0.5, 1), (0, -310), (320, 76)), "VIDEO SPIN", 40, children=[
            picture("VideoIcon", at((0, 0.5), (36, 0), (44, 44)), "UI/Icons/video"),
        ]),
        button("BackButton", at((0.5, 0), (0, 20), (240, 62)), "BACK", 36),
    ])
    return {"_UILayer": "Menu", "root": {"name": "CasinoMenu", "kind": "node", "stretch": True, "children": [
        {"name": "Background", "kind": "image", "stretch": True, "raycast": True,
         "image": {"kind": "file", "path": "UI/Menu/mode_backdrop"}, "color": "#8c8aa0ff"},
        {"name": "Shade", "kind": "image", "stretch": True, "image": {"kind": "gradient", "from": "#07060b40", "to": "#07060bd0"}},
        label("Title", at((0, 1), (40, -46), (520, 80), (0, 0.5)), "LUCKY SPIN", 72, color=GOLD, align="MiddleLeft"),
        currency("ZenieButton", "UI/Icons/zeni", -330),
        currency("DiamondButton", "UI/Icons/diamond", -120),
        wheel,
        side,
    ]}}


def calendar(name, readonly):
    cards = []
    w, gap = 128, 12
    x0 = -(7 * w + 6 * gap) / 2 + w / 2
    for i in range(7):
        cards.append(panel("Day%d" % i, at((0.5, 0.5), (x0 + i * (w + gap), 6), (w, 190)), "#1b1a24f0", 18, [
            panel("NextMark%d" % i, {"stretch": True, "offsetMin": [-4, -4], "offsetMax": [4, 4]}, "#5fe07a", 22, active=False),
            panel("CardFace%d" % i, {"stretch": True}, "#1b1a24ff", 18),
            label("DayText%d" % i, at((0.5, 1), (0, -8), (w, 34)), "DAY %d" % (i + 1), 30),
            node("Icon%d" % i, at((0.5, 0.5), (0, 4), (76, 76))),
            label("RewardAmountText%d" % i, at((0.5, 0), (0, 10), (w, 34)), "", 30, color=GOLD),
            picture("ClaimedObj%d" % i, at((0.5, 0.5), (0, 4), (88, 88)), "UI/Icons/cleared", active=False),
        ]))
    children = [
        label("TitleText", at((0.5, 1), (0, -26), (700, 60)), "DAILY REWARD", 60, color=GOLD),
        label("SubText", at((0.5, 1), (0, -86), (800, 34)),
              "Come back every day: each day opens the next reward." if not readonly else "Your daily rewards, day by day.",
              24, font="body"),
    ] + cards
    if readonly:
        children.append(button("CloseButton", at((0.5, 0), (0, 26), (240, 72)), "CLOSE", 40, default=True))
    else:
        children.append(button("ClaimButton", at((0.5, 0), (0, 26), (280, 76)), "CLAIM", 46, color=GREEN, default=True))
    return dialog(name, (1040, 460), children)


def noel_gift():
    fighters = []
    for i in range(2):
        x = -150 + 300 * i
        fighters.append(panel("FighterCard%d" % i, at((0.5, 0.5), (x, 14), (250, 250)), "#1b1a24f0", 22, [
            {"name": "Fighter%d" % i, "kind": "skeleton", "stretch": True, "offsetMin": [10, 40], "offsetMax": [-10, -10],
             "skeleton": "SkeletonSets"},
            label("FighterName%d" % i, at((0.5, 0), (0, 8), (240, 34)), "", 30),
        ]))
    return dialog("NoelGiftDialog", (760, 520), [
        picture("GiftIcon", at((0, 1), (60, -50), (72, 72)), "UI/Icons/gift"),
        label("TitleText", at((0.5, 1), (0, -26), (560, 60)), "SEASONAL GIFT", 60, color=GOLD),
        label("StatusText", at((0.5, 1), (0, -84), (660, 34)), "", 26, font="body"),
    ] + fighters + [
        button("ClaimButton", at((0.5, 0), (-140, 26), (240, 72)), "CLAIM", 44, color=GREEN, default=True),
        button("CloseButton", at((0.5, 0), (140, 26), (240, 72)), "CLOSE", 40),
    ])


def task_row(i):
    return panel("Task%d" % i, at((0.5, 1), (0, -70 - i * 74), (428, 70), (0.5, 1)), "#1b1a24f0", 14, [
        label("LBL_TASK_DESCRIPTION%d" % i, at((0, 1), (12, -4), (246, 42), (0, 1)), "", 17, font="bodyBold",
              align="MiddleLeft", wrap=True),
        label("LBL_TASK_PROGRESS%d" % i, at((0, 0), (12, 4), (246, 22), (0, 0)), "PROGRESS: 0/0", 16, font="body",
              color="#9fd8ff", align="MiddleLeft"),
        picture("OBJ_ZENIE%d" % i, at((1, 0.5), (-168, 0), (28, 28)), "UI/Icons/zeni"),
        picture("OBJ_DIAMOND%d" % i, at((1, 0.5), (-168, 0), (28, 28)), "UI/Icons/diamond", active=False),
        label("LBL_REWARD%d" % i, at((1, 0.5), (-128, 0), (50, 30)), "x0", 26, color=GOLD, align="MiddleLeft"),
        button("BTN_CLAIM%d" % i, at((1, 0.5), (-50, 0), (92, 48)), None, color=GREEN, children=[
            label("LBL_CLAIM%d" % i, {"stretch": True}, "CLAIM", 24),
        ]),
    ])


def task_panel():
    box = panel("DailyTaskBox", at((1, 1), (230, -255), (460, 508), (0.5, 0.5)), "#ffc83de6", 24, [
        panel("DailyTaskInner", {"stretch": True, "offsetMin": [3, 3], "offsetMax": [-3, -3]}, "#0e0d14ff", 22),
        label("DailyTaskTitle", at((0.5, 1), (0, -12), (420, 50)), "DAILY TASKS", 46, color=GOLD),
    ] + [task_row(i) for i in range(5)] + [
        button("BTN_DAILY_TASK_X2", at((0, 0), (16, 14), (136, 54), (0, 0)), "X2 ALL", 28, children=[
            picture("X2VideoIcon", at((0, 1), (14, -2), (26, 26)), "UI/Icons/video")]),
        button("BTN_DAILY_TASK_REFRESH", at((0.5, 0), (0, 14), (136, 54), (0.5, 0)), "REFRESH", 26, children=[
            picture("RefreshVideoIcon", at((0, 1), (14, -2), (26, 26)), "UI/Icons/video")]),
        button("DailyTaskCloseButton", at((1, 0), (-16, 14), (136, 54), (1, 0)), "CLOSE", 30),
    ])
    return {"name": "DailyTaskPanel", "kind": "node", "stretch": True, "active": False, "children": [
        {"name": "DailyTaskDim", "kind": "image", "stretch": True, "color": "#05040a90", "raycast": True,
         "image": {"kind": "plain"}},
        box,
    ]}


def patch_main_menu():
    path = os.path.join(UI, "MainMenu.json")
    with open(path) as f:
        doc = json.load(f)
    kids = doc["root"]["children"]
    kids[:] = [k for k in kids if k["name"] not in ("DailyTaskPanel", "GiftButton", "CalendarButton")]
    kids.append(button("CalendarButton", at((0, 1), (24, -24), (190, 60), (0, 1)), "CALENDAR", 32))
    kids.append(button("GiftButton", at((1, 1), (-24, -24), (150, 60), (1, 1)), "GIFT", 32, children=[
        picture("GiftIcon", at((0, 0.5), (26, 0), (40, 40)), "UI/Icons/gift"),
        panel("GiftNotify", at((1, 1), (-6, -6), (36, 36), (0.5, 0.5)), GOLD, 18, active=False,
              text=text("!", 28, color=INK)),
    ]))
    kids.append(task_panel())
    return path, doc


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    write(os.path.join(UI, "CasinoMenu.json"), casino_menu())
    write(os.path.join(UI, "DailyRewardDialog.json"), calendar("DailyRewardDialog", False))
    write(os.path.join(UI, "DailyLoginDialog.json"), calendar("DailyLoginDialog", True))
    write(os.path.join(UI, "NoelGiftDialog.json"), noel_gift())
    write(*patch_main_menu())
    print("wrote the reward layouts under content/Prefabs/UI")


if __name__ == "__main__":
    main()
