"""The battle interface's layout ("UI/HudLayout"): touch controls and top panels.

Canvas pixels of the 1280x720 reference, origin top-left, y down. The fight
plays in a band: fighters standing on the floor show their body centre at
about y 460-520 at both zoom levels (the maps' ceilings are set for it), and
their heads stay below the top panels unless they fly to the ceiling. So the
controls keep to the bottom 170 pixels and the corners, and the gauges are
slim strips in the top corners with the pause button between them.
"""

def circle(x, y, radius):
    return {"x": float(x), "y": float(y), "radius": float(radius)}


def rect(x, y, w, h):
    return {"x": float(x), "y": float(y), "w": float(w), "h": float(h)}


# The right thumb rests on ATK in the corner; KI and BLOCK sit one step left,
# CHARGE and TELEPORT one more, upper row above lower row.
LAYOUT = {
    "controls": {
        # A thumb landing anywhere here takes the joystick (the base follows it).
        "joystickRegion": rect(0, 430, 540, 290),
        "joystick": circle(122, 628, 72),
        "buttons": {
            "ATK": circle(1192, 628, 62),
            "KI": circle(1078, 590, 40),
            "BLOCK": circle(1078, 676, 40),
            "CHARGE": circle(974, 594, 36),
            "TELEPORT": circle(974, 678, 36),
        },
        "deadZone": 0.1,
    },
    "leftGauge": rect(10, 8, 380, 72),
    "pauseButton": rect(612, 8, 56, 56),
    "coveredAlpha": 0.35,
}


def hud_layout():
    return LAYOUT
