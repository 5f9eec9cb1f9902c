"""The three music loops. Each track is rendered as a few stems (drums, bass,
lead, harmony) into looping stereo buffers whose tails wrap round to the
start, then mixed through a shared reverb that is run in steady state, so the
last sample flows straight into the first."""
import math

from dsp import (TAU, secs, midi_hz, ramp, exp_decay, adsr, sweep, osc, fm, noise, svf,
                 reverb, echo, circular, hp1, mul, gain, add_at, add_wrap, sat, pan_gains, db)
from sfx import thump, burst, tail

SR = 32000


class Track:
    def __init__(self, name, bpm, bars, key):
        self.name, self.bpm, self.bars, self.key = name, bpm, bars, key
        self.beat = 60.0 / bpm
        self.n = int(round(bars * 4 * self.beat * SR))
        self.seconds = self.n / SR

    def at(self, beat):
        return int(round(beat * self.beat * SR))


class Bus:
    """A looping stereo stem with a mono reverb send."""

    def __init__(self, n):
        self.L, self.R, self.send = [0.0] * n, [0.0] * n, [0.0] * n

    def put(self, sig, off, g=1.0, pan=0.0, send=0.0):
        sig = tail(sig, SR)
        gl, gr = pan_gains(pan)
        add_wrap(self.L, sig, off, g * gl * 1.4142)
        add_wrap(self.R, sig, off, g * gr * 1.4142)
        if send:
            add_wrap(self.send, sig, off, g * send)

    def put_stereo(self, left, right, off, g=1.0, send=0.0):
        left, right = tail(left, SR), tail(right, SR)
        add_wrap(self.L, left, off, g)
        add_wrap(self.R, right, off, g)
        if send:
            add_wrap(self.send, [0.5 * (a + b) for a, b in zip(left, right)], off, g * send)


# ---------------------------------------------------------------- instruments

def kick(rng, soft=False):
    if soft:
        return thump(SR, 0.35, 95, 45, 0.03, 0.14, 1.0)
    s = thump(SR, 0.4, 150, 46, 0.03, 0.16, 1.6)
    add_at(s, burst(SR, rng, 0.006, 3000, 0.7, 0.0015, "hp"), 0, 0.35)
    return s


def snare(rng):
    n = secs(0.35, SR)
    tone = mul(osc(sweep(n, SR, 230, 180, 0.03), n, SR), exp_decay(n, SR, 0.05))
    body = burst(SR, rng, 0.35, 2500, 0.6, 0.12)
    fizz = burst(SR, rng, 0.2, 6500, 0.7, 0.05, "hp")
    return [0.55 * a + b + 0.35 * c for a, b, c in zip(tone, body, fizz + [0.0] * n)]


def clap(rng):
    n = secs(0.3, SR)
    out = [0.0] * n
    for k in range(3):
        add_at(out, burst(SR, rng, 0.02, 1500, 1.0, 0.004), int(k * 0.008 * SR), 0.7)
    add_at(out, burst(SR, rng, 0.28, 1400, 0.9, 0.08), int(0.024 * SR), 0.8)
    return out


def hat(rng, open_=False):
    return burst(SR, rng, 0.4 if open_ else 0.09, 7500, 0.7, 0.12 if open_ else 0.022, "hp")


def crash(rng):
    n = secs(2.0, SR)
    a = svf(noise(n, rng), SR, 4500, 0.7, "hp")
    b = svf(noise(n, rng), SR, 7000, 2.0, "bp")
    return mul([x + 0.5 * y for x, y in zip(a, b)], exp_decay(n, SR, 0.7, 0.001))


def tom(f):
    return thump(SR, 0.35, f * 1.35, f, 0.04, 0.13, 1.2)


def shaker(rng):
    return burst(SR, rng, 0.08, 6500, 0.8, 0.025, "hp", attack=0.006)


_cache = {}


def cached(key, fn):
    if key not in _cache:
        _cache[key] = fn()
    return _cache[key]


def bass(midi, dur, vel=1.0, bright=1.0):
    def make():
        f = midi_hz(midi)
        n = secs(dur + 0.06, SR)
        s = [a + 0.6 * b for a, b in zip(osc(f, n, SR, "saw"), osc(f * 0.5, n, SR, "sine"))]
        cut = [180 + 1500 * bright * vel * e for e in exp_decay(n, SR, 0.07)]
        s = svf(s, SR, cut, 1.3, "lp")
        return sat(mul(s, adsr(n, SR, 0.003, 0.12, 0.7, 0.04, dur)), 1.4)
    return cached(("bass", midi, round(dur, 4), round(vel, 3), bright), make)


def pulse_lead(midi, dur):
    """Battle lead: a narrow pulse with a detuned saw, delayed vibrato."""
    def make():
        f = midi_hz(midi)
        n = secs(dur + 0.12, SR)
        depth = ramp(n, SR, [(0, 0), (0.15, 0), (0.45, 0.011)])
        fl = [f * (1 + d * math.sin(TAU * 5.6 * i / SR)) for i, d in enumerate(depth)]
        s = [a + 0.35 * b for a, b in zip(osc(fl, n, SR, "pulse", duty=0.3),
                                          osc([x * 1.0035 for x in fl], n, SR, "saw"))]
        s = svf(s, SR, 3800, 0.8, "lp")
        return mul(s, adsr(n, SR, 0.004, 0.15, 0.75, 0.09, dur))
    return cached(("plead", midi, round(dur, 4)), make)


def saw_lead(midi, dur, from_midi=None):
    """Second battle lead: detuned saws that glide in from the previous note."""
    def make():
        f = midi_hz(midi)
        n = secs(dur + 0.1, SR)
        if from_midi is not None:
            fl = ramp(n, SR, [(0, midi_hz(from_midi)), (0.04, f)], log=True)
        else:
            fl = [f] * n
        depth = ramp(n, SR, [(0, 0), (0.2, 0), (0.5, 0.008)])
        fl = [x * (1 + d * math.sin(TAU * 6.0 * i / SR)) for i, (x, d) in enumerate(zip(fl, depth))]
        s = [a + b + 0.3 * c for a, b, c in zip(osc([x * 1.005 for x in fl], n, SR, "saw"),
                                                 osc([x * 0.995 for x in fl], n, SR, "saw", phase=0.4),
                                                 osc([x * 0.5 for x in fl], n, SR, "pulse"))]
        cut = [1200 + 3000 * e for e in exp_decay(n, SR, 0.15)]
        s = sat(svf(s, SR, cut, 1.5, "lp"), 1.3)
        return mul(s, adsr(n, SR, 0.006, 0.2, 0.7, 0.08, dur))
    return cached(("slead", midi, round(dur, 4), from_midi), make)


def soft_lead(midi, dur):
    """Menu lead: triangle with a soft octave sine and gentle vibrato."""
    def make():
        f = midi_hz(midi)
        n = secs(dur + 0.4, SR)
        depth = ramp(n, SR, [(0, 0), (0.2, 0), (0.6, 0.006)])
        fl = [f * (1 + d * math.sin(TAU * 5.0 * i / SR)) for i, d in enumerate(depth)]
        s = [a + 0.3 * b for a, b in zip(osc(fl, n, SR, "tri"), osc([2 * x for x in fl], n, SR))]
        s = svf(s, SR, 2500, 0.7, "lp")
        return mul(s, adsr(n, SR, 0.04, 0.3, 0.8, 0.35, dur))
    return cached(("soft", midi, round(dur, 4)), make)


def pad_voice(midis, dur, cutoff, attack, release, detune=0.0045):
    """Chord pad as a (left, right) pair: each side gets its own detuned saws."""
    def make():
        n = secs(dur + release, SR)
        env = adsr(n, SR, attack, 0.3, 0.85, release, dur)
        sides = []
        for side, dt in enumerate((1 + detune, 1 - detune)):
            acc = [0.0] * n
            for k, m in enumerate(midis):
                add_at(acc, osc(midi_hz(m) * dt, n, SR, "saw", phase=0.17 * k + 0.5 * side), 0, 0.5)
                add_at(acc, osc(midi_hz(m) * (2 - dt), n, SR, "saw", phase=0.71 * k), 0, 0.3)
            sides.append(mul(svf(acc, SR, cutoff, 0.7, "lp"), env))
        return sides
    return cached(("pad", tuple(midis), round(dur, 4), cutoff, attack, release), make)


def pluck(midi, dur=0.25, cutoff=2500):
    def make():
        n = secs(dur, SR)
        s = osc(midi_hz(midi), n, SR, "pulse", duty=0.5)
        return mul(svf(s, SR, cutoff, 0.9, "lp"), exp_decay(n, SR, 0.09, 0.002))
    return cached(("pluck", midi, dur, cutoff), make)


def bell(midi, dur=2.0):
    def make():
        n = secs(dur, SR)
        idx = [0.3 + 2.2 * e for e in exp_decay(n, SR, 0.4)]
        return mul(fm(midi_hz(midi), n, SR, 2.0, idx), exp_decay(n, SR, 0.8, 0.003))
    return cached(("bell", midi, dur), make)


def sub_bass(midi, dur):
    def make():
        f = midi_hz(midi)
        n = secs(dur + 0.3, SR)
        s = [a + 0.2 * b for a, b in zip(osc(f, n, SR), osc(f, n, SR, "tri"))]
        return mul(s, adsr(n, SR, 0.02, 0.3, 0.8, 0.3, dur))
    return cached(("sub", midi, round(dur, 4)), make)


def stab(midis, dur):
    def make():
        n = secs(dur + 0.15, SR)
        acc = [0.0] * n
        for k, m in enumerate(midis):
            add_at(acc, osc(midi_hz(m), n, SR, "saw", phase=0.3 * k), 0, 0.5)
            add_at(acc, osc(midi_hz(m) * 1.006, n, SR, "saw", phase=0.7 * k), 0, 0.5)
        cut = [500 + 3500 * e for e in exp_decay(n, SR, 0.06)]
        return mul(svf(acc, SR, cut, 1.2, "lp"), adsr(n, SR, 0.003, 0.08, 0.5, 0.08, dur))
    return cached(("stab", tuple(midis), round(dur, 4)), make)


def add_echo(bus, track, delay_beats, fb, wet, spread=0.5):
    """Ping-pong-ish echo on a finished bus (run in steady state for the loop)."""
    warm = min(track.n, SR * 3)
    dl = delay_beats * track.beat
    mono = [0.5 * (a + b) for a, b in zip(bus.L, bus.R)]
    el = circular(echo, mono, warm, SR, dl, fb, 3500)
    er = circular(echo, mono, warm, SR, dl * (1 + spread), fb, 3000)
    bus.L = [a + wet * b for a, b in zip(bus.L, el)]
    bus.R = [a + wet * b for a, b in zip(bus.R, er)]


# ---------------------------------------------------------------- battle (E minor, 132 bpm)

BATTLE = Track("battle", 132, 16, "E minor")
BATTLE_CHORDS = ["Em", "C", "D", "B", "Em", "C", "Am", "B",
                 "Am", "Em", "C", "D", "Am", "Em", "C/D", "B"]
CHORD_TONES = {  # pad voicings near middle C
    "Em": [59, 64, 67], "C": [60, 64, 67], "D": [62, 66, 69], "B": [59, 63, 66], "Am": [57, 60, 64],
    "Gm": [62, 67, 70], "F": [60, 65, 69], "Eb": [58, 63, 67], "Ab": [60, 63, 68], "Cm": [60, 63, 67],
    "Bb": [58, 62, 65],
}
ROOTS = {"Em": 40, "C": 36, "D": 38, "B": 35, "Am": 33,
         "Gm": 43, "F": 41, "Eb": 39, "Ab": 44, "Cm": 36, "Bb": 34}

BATTLE_LEAD = [
    # bar 1-4
    (0, .75, 76), (.75, .25, 71), (1, .5, 76), (1.5, .5, 78), (2, .75, 79), (2.75, .25, 78), (3, .5, 76), (3.5, .5, 74),
    (4, 1, 76), (5, .5, 74), (5.5, .5, 72), (6, 1, 71), (7, .5, 67), (7.5, .5, 69),
    (8, .75, 71), (8.75, .25, 69), (9, .5, 71), (9.5, .5, 74), (10, .75, 78), (10.75, .25, 76), (11, .5, 74), (11.5, .5, 69),
    (12, 1.5, 71), (13.5, .5, 75), (14, 1, 78), (15, .5, 83), (15.5, .5, 81),
    # bar 5-8
    (16, .75, 79), (16.75, .25, 78), (17, .5, 76), (17.5, .5, 71), (18, .5, 76), (18.5, .5, 79), (19, 1, 83),
    (20, .75, 84), (20.75, .25, 83), (21, .5, 79), (21.5, .5, 76), (22, 1.5, 79), (23.5, .5, 76),
    (24, .75, 81), (24.75, .25, 79), (25, .5, 76), (25.5, .5, 72), (26, .75, 74), (26.75, .25, 76), (27, .5, 79), (27.5, .5, 81),
    (28, 1, 83), (29, .5, 81), (29.5, .5, 78), (30, 1, 75), (31, 1, 71),
    # bar 9-12
    (32, .5, 69), (32.5, .5, 72), (33, .5, 76), (33.5, 1, 81), (34.5, .5, 79), (35, 1, 76),
    (36, .5, 79), (36.5, .5, 78), (37, .5, 76), (37.5, .5, 71), (38, .5, 67), (38.5, .5, 71), (39, 1, 76),
    (40, .5, 76), (40.5, .5, 79), (41, 1, 84), (42, .5, 83), (42.5, .5, 79), (43, 1, 76),
    (44, .75, 78), (44.75, .25, 79), (45, .5, 81), (45.5, .5, 78), (46, 1.5, 74), (47.5, .5, 69),
    # bar 13-16
    (48, .5, 72), (48.5, .5, 76), (49, .5, 81), (49.5, .5, 83), (50, 1, 84), (51, .5, 83), (51.5, .5, 81),
    (52, 1.5, 83), (53.5, .5, 79), (54, 1, 76), (55, 1, 71),
    (56, .5, 72), (56.5, .5, 76), (57, 1, 79), (58, .5, 74), (58.5, .5, 78), (59, 1, 81),
    (60, .5, 83), (60.5, .25, 81), (60.75, .25, 79), (61, .5, 78), (61.5, .5, 75), (62, 1, 71),
]


def battle_stem(stem, rng):
    t = BATTLE
    bus = Bus(t.n)
    if stem == "drums":
        k, s, h, ho, cr = kick(rng), snare(rng), hat(rng), hat(rng, True), crash(rng)
        toms = [tom(f) for f in (150, 120, 95)]
        for bar in range(t.bars):
            b0 = bar * 4
            fill = bar in (7, 15)
            for step in (0, 6, 8, 14):
                if fill and step == 14:
                    continue
                bus.put(k, t.at(b0 + step / 4), 0.9)
            for step in (4, 12):
                bus.put(s, t.at(b0 + step / 4), 0.7, 0.05, 0.25)
            hat_steps = range(0, 16, 1 if bar >= 8 else 2)
            for step in hat_steps:
                if fill and step >= 12:
                    continue
                vel = 0.3 if step % 4 == 0 else (0.22 if step % 2 == 0 else 0.13)
                bus.put(ho if step == 10 else h, t.at(b0 + step / 4), vel, 0.3)
            if bar in (0, 8):
                bus.put(cr, t.at(b0), 0.3, -0.35, 0.2)
            if fill:
                for j, step in enumerate((13, 14, 15)):
                    bus.put(toms[j], t.at(b0 + step / 4), 0.6, 0.3 - 0.3 * j, 0.2)
                for step in (12, 12.5, 13.5, 15.5):
                    bus.put(s, t.at(b0 + step / 4), 0.35 + 0.05 * step / 4, 0.05, 0.2)
            elif bar % 2 == 1:
                bus.put(s, t.at(b0 + 15 / 4), 0.18, 0.05)
    elif stem == "bass":
        offs = [0, 0, 12, 0, 0, 12, 7, 12]
        for bar, ch in enumerate(BATTLE_CHORDS):
            for i, o in enumerate(offs):
                c = ch
                if ch == "C/D":
                    c = "C" if i < 4 else "D"
                vel = 1.0 if i % 2 == 0 else 0.75
                bus.put(bass(ROOTS[c] + o, 0.42 * t.beat, vel), t.at(bar * 4 + i * 0.5), 0.42)
    elif stem == "lead":
        for beat, dur, m in BATTLE_LEAD:
            bus.put(pulse_lead(m, dur * t.beat * 0.95), t.at(beat), 0.45, 0.1, 0.3)
        add_echo(bus, t, 0.75, 0.3, 0.28)
    elif stem == "harmony":
        for bar, ch in enumerate(BATTLE_CHORDS):
            parts = [(ch, 0, 4)] if ch != "C/D" else [("C", 0, 2), ("D", 2, 2)]
            for c, start, length in parts:
                l, r = pad_voice(CHORD_TONES[c], length * t.beat, 1800, 0.05, 0.25)
                bus.put_stereo(l, r, t.at(bar * 4 + start), 0.2, 0.4)
        # the pad pumps against the kick pulse
        beat_n = t.beat * SR
        pump = [1.0 - 0.45 * math.exp(-((i % beat_n) / SR) / 0.12) for i in range(t.n)]
        bus.L, bus.R = mul(bus.L, pump), mul(bus.R, pump)
        arp = [0, 1, 2, 3, 2, 1, 2, 3]
        for bar in range(8, 16):
            ch = BATTLE_CHORDS[bar]
            for i in range(16):
                c = ch if ch != "C/D" else ("C" if i < 8 else "D")
                tones = CHORD_TONES[c] + [CHORD_TONES[c][0] + 12]
                bus.put(pluck(tones[arp[i % 8]] + 12), t.at(bar * 4 + i / 4), 0.09,
                        -0.5 if i % 2 else 0.5, 0.3)
    return bus


# ---------------------------------------------------------------- battle 2 (G minor, 144 bpm)

BATTLE2 = Track("battle_2", 144, 16, "G minor")
BATTLE2_CHORDS = ["Gm", "Gm", "F", "Eb", "Gm", "Gm", "Ab", "D",
                  "Cm", "Eb", "Bb", "F", "Cm", "Eb", "Ab", "D"]
BATTLE2_LEAD = [
    (0, .75, 79), (.75, .75, 74), (1.5, .5, 82), (2, .5, 81), (2.5, .5, 79), (3, .5, 77), (3.5, .5, 74),
    (4, .75, 79), (4.75, .75, 81), (5.5, .5, 82), (6, .75, 84), (6.75, .25, 82), (7, 1, 81),
    (8, .75, 77), (8.75, .75, 72), (9.5, .5, 81), (10, .5, 79), (10.5, .5, 77), (11, .5, 74), (11.5, .5, 72),
    (12, .75, 75), (12.75, .75, 79), (13.5, 1, 82), (14.5, .5, 79), (15, 1, 75),
    (16, .75, 79), (16.75, .75, 74), (17.5, .5, 82), (18, .5, 81), (18.5, .5, 79), (19, 1, 86),
    (20, .75, 84), (20.75, .75, 82), (21.5, .5, 81), (22, .5, 82), (22.5, .5, 81), (23, 1, 79),
    (24, .75, 80), (24.75, .75, 75), (25.5, .5, 84), (26, .5, 82), (26.5, .5, 80), (27, .5, 79), (27.5, .5, 75),
    (28, 1.5, 78), (29.5, .5, 81), (30, .75, 86), (30.75, .25, 84), (31, .5, 81), (31.5, .5, 78),
    (32, .5, 75), (32.5, .5, 79), (33, .75, 84), (33.75, .25, 86), (34, 1, 87), (35, .5, 86), (35.5, .5, 84),
    (36, 1, 82), (37, .5, 79), (37.5, .5, 75), (38, .5, 79), (38.5, .5, 82), (39, 1, 87),
    (40, .75, 86), (40.75, .25, 84), (41, .5, 82), (41.5, .5, 77), (42, .5, 74), (42.5, .5, 77), (43, 1, 82),
    (44, .75, 81), (44.75, .25, 82), (45, .5, 84), (45.5, .5, 81), (46, 1.5, 77), (47.5, .5, 72),
    (48, .75, 75), (48.75, .75, 79), (49.5, .5, 84), (50, .5, 82), (50.5, .5, 79), (51, .5, 75), (51.5, .5, 79),
    (52, .75, 82), (52.75, .75, 84), (53.5, .5, 86), (54, 1, 87), (55, .5, 86), (55.5, .5, 82),
    (56, .75, 84), (56.75, .75, 82), (57.5, .5, 80), (58, .5, 79), (58.5, .5, 80), (59, 1, 84),
    (60, 1, 86), (61, .5, 84), (61.5, .5, 81), (62, .75, 78), (62.75, .25, 81), (63, 1, 74),
]


def battle2_stem(stem, rng):
    t = BATTLE2
    bus = Bus(t.n)
    if stem == "drums":
        k, s, cl, h, ho, cr = kick(rng), snare(rng), clap(rng), hat(rng), hat(rng, True), crash(rng)
        for bar in range(t.bars):
            b0 = bar * 4
            roll = bar % 4 == 3
            for step in (0, 3, 6, 10):
                bus.put(k, t.at(b0 + step / 4), 0.9)
            for step in (4, 12):
                bus.put(s, t.at(b0 + step / 4), 0.65, -0.05, 0.25)
                if bar >= 8:
                    bus.put(cl, t.at(b0 + step / 4), 0.35, 0.15, 0.3)
            for step in range(16):
                if roll and step >= 12:
                    continue
                vel = (0.26, 0.1, 0.17, 0.12)[step % 4]
                bus.put(ho if step == 7 else h, t.at(b0 + step / 4), vel, -0.3)
            if roll:
                for j, step in enumerate(range(12, 16)):
                    for sub in (0, 0.5):
                        bus.put(s, t.at(b0 + (step + sub) / 4), 0.2 + 0.06 * j, -0.05, 0.2)
            if bar in (0, 8):
                bus.put(cr, t.at(b0), 0.3, 0.35, 0.2)
    elif stem == "bass":
        accents = (0, 3, 6, 8, 11, 14)
        for bar, ch in enumerate(BATTLE2_CHORDS):
            for step in range(16):
                o = 12 if step in (6, 14) else 0
                vel = 1.0 if step in accents else 0.45
                bus.put(bass(ROOTS[ch] + o, 0.2 * t.beat, vel, 0.8), t.at(bar * 4 + step / 4), 0.45)
    elif stem == "lead":
        prev_end, prev = None, None
        for beat, dur, m in BATTLE2_LEAD:
            glide = prev if prev_end is not None and abs(prev_end - beat) < 0.01 and dur <= 0.75 else None
            bus.put(saw_lead(m, dur * t.beat * 0.97, glide), t.at(beat), 0.36, -0.1, 0.3)
            prev_end, prev = beat + dur, m
        add_echo(bus, t, 0.75, 0.32, 0.25, 0.33)
    elif stem == "harmony":
        for bar, ch in enumerate(BATTLE2_CHORDS):
            tones = CHORD_TONES[ch]
            if bar < 8:
                l, r = pad_voice(tones, 4 * t.beat, 1500, 0.3, 0.4)
                bus.put_stereo(l, r, t.at(bar * 4), 0.2, 0.5)
            else:
                for step in (0, 3, 6, 10, 12):
                    bus.put(stab(tones + [tones[0] + 12], 0.35 * t.beat), t.at(bar * 4 + step / 4), 0.17,
                            0.3 if step % 2 else -0.3, 0.35)
    return bus


# ---------------------------------------------------------------- menu (F major, 96 bpm)

MENU = Track("menu", 96, 12, "F major")
MENU_CHORDS = [  # (name, pad voicing, bass root, bass fifth)
    ("Fmaj7", [53, 57, 60, 64], 41, 48), ("Am7", [57, 60, 64, 67], 45, 52),
    ("Bbmaj7", [58, 62, 65, 69], 46, 53), ("Csus4", [55, 60, 65, 67], 48, 55),
    ("Dm7", [57, 60, 62, 65], 50, 45), ("Am7", [57, 60, 64, 67], 45, 52),
    ("Bbmaj7", [58, 62, 65, 69], 46, 53), ("C", [55, 60, 64, 67], 48, 43),
    ("Gm7", [55, 58, 62, 65], 43, 50), ("Am7", [57, 60, 64, 67], 45, 52),
    ("Bbmaj7", [58, 62, 65, 69], 46, 53), ("Csus4", [55, 60, 65, 67], 48, 43),
]
MENU_LEAD = [
    (0, 1.5, 72), (1.5, .5, 69), (2, .5, 72), (2.5, 1.5, 77),
    (4, 1.5, 76), (5.5, .5, 72), (6, .5, 76), (6.5, 1.5, 79),
    (8, 1, 77), (9, .5, 74), (9.5, .5, 77), (10, 2, 81),
    (12, 1.5, 79), (13.5, .5, 77), (14, 2, 79),
    (16, 1.5, 81), (17.5, .5, 79), (18, .5, 77), (18.5, .5, 76), (19, 1, 74),
    (20, 1.5, 76), (21.5, .5, 72), (22, 2, 69),
    (24, 1, 74), (25, .5, 77), (25.5, .5, 81), (26, 1.5, 84), (27.5, .5, 81),
    (28, 3, 79), (31, 1, 76),
    (32, 1.5, 77), (33.5, .5, 74), (34, 1, 70), (35, 1, 74),
    (36, 1.5, 76), (37.5, .5, 79), (38, 2, 81),
    (40, 1, 82), (41, .5, 81), (41.5, .5, 77), (42, 2, 74),
    (44, 1, 72), (45, 1, 77), (46, 2, 76),
]


def menu_stem(stem, rng):
    t = MENU
    bus = Bus(t.n)
    if stem == "harmony":
        for bar, (_, tones, _, _) in enumerate(MENU_CHORDS):
            l, r = pad_voice(tones, 4 * t.beat, 900, 0.8, 1.2, 0.006)
            bus.put_stereo(l, r, t.at(bar * 4), 0.14, 0.6)
        pattern = [0, 2, 1, 3, 2, 1, 3, 2]
        for bar, (_, tones, _, _) in enumerate(MENU_CHORDS):
            for i, p in enumerate(pattern):
                if bar % 4 == 3 and i >= 6:
                    continue
                vel = 0.09 if i % 2 == 0 else 0.06
                bus.put(bell(tones[p] + 12), t.at(bar * 4 + i * 0.5), vel, -0.45 if i % 2 else 0.45, 0.5)
    elif stem == "bass":
        for bar, (_, _, root, fifth) in enumerate(MENU_CHORDS):
            bus.put(sub_bass(root, 1.9 * t.beat), t.at(bar * 4), 0.24)
            bus.put(sub_bass(fifth, 1.9 * t.beat), t.at(bar * 4 + 2), 0.19)
    elif stem == "lead":
        for beat, dur, m in MENU_LEAD:
            bus.put(soft_lead(m, dur * t.beat * 0.95), t.at(beat), 0.33, -0.1, 0.55)
        add_echo(bus, t, 1.5, 0.35, 0.22, 0.25)
    elif stem == "drums":
        k, sh = kick(rng, soft=True), shaker(rng)
        for bar in range(t.bars):
            for beat in (0, 2.5):
                bus.put(k, t.at(bar * 4 + beat), 0.45)
            for i in range(8):
                vel = 0.07 if i % 2 else 0.045
                bus.put(sh, t.at(bar * 4 + i * 0.5 + (0.04 if i % 2 else 0.0)), vel, 0.35, 0.3)
    return bus


TRACKS = {
    "battle": (BATTLE, battle_stem, 0.78, "battle loop, E minor, 132 bpm: drums, driving bass, pulse lead"),
    "battle_2": (BATTLE2, battle2_stem, 0.78, "battle loop, G minor, 144 bpm: 3-3-2 groove, 16th bass, gliding saw lead"),
    "menu": (MENU, menu_stem, 0.86, "menu loop, F major, 96 bpm: pads, bells and a soft lead"),
}
STEMS = ("drums", "bass", "lead", "harmony")


def render_stem(track, stem, rng):
    t, fn, _, _ = TRACKS[track]
    return fn(stem, rng)


def master(track, buses, rng_unused=None, peak_db=-6.0):
    t, _, room, _ = TRACKS[track]
    n = t.n
    L, R, send = [0.0] * n, [0.0] * n, [0.0] * n
    for b in buses:
        add_at(L, b.L)
        add_at(R, b.R)
        add_at(send, b.send)
    warm = min(n, SR * 4)
    rl = circular(reverb, send, warm, SR, room, 0.35, 0)
    rr = circular(reverb, send, warm, SR, room, 0.35, 23)
    L = circular(hp1, [a + b for a, b in zip(L, rl)], warm, SR, 20.0)
    R = circular(hp1, [a + b for a, b in zip(R, rr)], warm, SR, 20.0)
    # tame drum peaks a little, then set the level below the effects
    p = max(max(map(abs, L)), max(map(abs, R)))
    drive = 1.6
    th = math.tanh
    norm = 1.0 / th(drive)
    L = [th(drive * v / p) * norm for v in L]
    R = [th(drive * v / p) * norm for v in R]
    p = max(max(map(abs, L)), max(map(abs, R)))
    g = db(peak_db) / p
    return gain(L, g), gain(R, g)
