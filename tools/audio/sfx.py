"""Fighter and interface sound designs. Each design takes the sample rate, a
seeded random.Random and (for fighter sounds) a timbre variant, and returns
(samples, loops)."""
import math
from types import SimpleNamespace

from dsp import (TAU, secs, midi_hz, ramp, exp_decay, adsr, sweep, osc, fm, noise,
                 crackle, svf, hp1, lp1, reverb, echo, circular, mul, gain, add_at,
                 add_wrap, sat, fade, rotate_to_zero_crossing)

# Three timbre sets: 1 light and sharp, 2 standard, 3 heavy and deep.
VARIANTS = {
    1: SimpleNamespace(pm=1.30, lm=0.80, drive=1.2, bright=1.35, sub=0.55, word="light, sharp"),
    2: SimpleNamespace(pm=1.00, lm=1.00, drive=1.7, bright=1.00, sub=0.85, word="standard"),
    3: SimpleNamespace(pm=0.72, lm=1.30, drive=2.4, bright=0.72, sub=1.15, word="heavy, deep"),
}


class Mix:
    def __init__(self, sr, dur):
        self.sr = sr
        self.out = [0.0] * secs(dur, sr)

    def add(self, sig, g=1.0, at=0.0):
        add_at(self.out, tail(sig, self.sr), int(at * self.sr), g)


# ---------------------------------------------------------------- layers

def tail(x, sr, s=0.012):
    """Short fade at a layer's end so a cut-off layer never clicks."""
    return fade(x, sr, 0, min(s, len(x) / (4.0 * sr)))


def thump(sr, dur, f0, f1, ptau, atau, drive=1.0, attack=0.001):
    n = secs(dur, sr)
    s = osc(sweep(n, sr, f0, f1, ptau), n, sr)
    return tail(sat(mul(s, exp_decay(n, sr, atau, attack)), drive), sr)


def burst(sr, rng, dur, fc, q, atau, mode="bp", attack=0.0005):
    n = secs(dur, sr)
    return tail(mul(svf(noise(n, rng), sr, fc, q, mode), exp_decay(n, sr, atau, attack)), sr)


def whoosh(sr, rng, dur, fpts, q, apts, power=2.0):
    n = secs(dur, sr)
    fc = ramp(n, sr, fpts, log=True)
    env = [max(v, 0.0) ** power for v in ramp(n, sr, apts)]
    return tail(mul(svf(noise(n, rng), sr, fc, q, "bp"), env), sr)


def ring(sr, dur, f, ratios, amps, tau, attack=0.0005, beat=0.0):
    """Inharmonic metallic ring; higher partials die sooner."""
    n = secs(dur, sr)
    out = [0.0] * n
    for r, a in zip(ratios, amps):
        if f * r * (1 + beat) > 0.45 * sr:
            continue  # would alias
        env = exp_decay(n, sr, tau / (0.6 + 0.4 * r), attack)
        s = osc(f * r, n, sr)
        if beat:
            s = [0.5 * (x + y) for x, y in zip(s, osc(f * r * (1 + beat), n, sr, phase=0.25))]
        add_at(out, mul(s, env), 0, a)
    return tail(out, sr)


def saw_stack(sr, dur, freqs, cutoff, q=0.9, detune=0.006):
    """Detuned saw pair per note through one low-pass (cutoff number or list)."""
    n = secs(dur, sr)
    out = [0.0] * n
    for i, f in enumerate(freqs):
        fl = f if isinstance(f, list) else [f] * n
        add_at(out, osc(fl, n, sr, "saw", phase=0.13 * i), 0, 0.5)
        add_at(out, osc([x * (1 + detune) for x in fl], n, sr, "saw", phase=0.61 * i), 0, 0.5)
    return svf(out, sr, cutoff, q, "lp")


def with_reverb(x, sr, wet, room=0.8, damp=0.4, tail=0.0):
    x = list(x) + [0.0] * secs(tail, sr) if tail else list(x)
    w = reverb(x, sr, room, damp)
    return [a + wet * b for a, b in zip(x, w)]


def with_echo(x, sr, delay, fb, wet, tail=0.0):
    x = list(x) + [0.0] * secs(tail, sr) if tail else list(x)
    w = echo(x, sr, delay, fb)
    return [a + wet * b for a, b in zip(x, w)]


# ---------------------------------------------------------------- hits and swings

def punch(sr, rng, v, w):
    """Noise burst, low thump and a quick pitch drop; w from 0 (jab) to 1 (smash)."""
    dur = (0.22 + 0.5 * w) * v.lm
    m = Mix(sr, dur + 0.35 * w)
    m.add(thump(sr, dur, (210 - 80 * w) * v.pm, (64 - 24 * w) * v.pm, 0.022 + 0.02 * w,
                (0.05 + 0.14 * w) * v.lm, v.drive), 0.55 + 0.45 * v.sub)
    m.add(burst(sr, rng, dur, (950 - 350 * w) * v.bright, 0.8, (0.03 + 0.07 * w) * v.lm, "lp"), 0.8)
    m.add(burst(sr, rng, 0.09, (2700 + 900 * (1 - w)) * v.bright, 0.9, 0.012 + 0.012 * w), 1.0 - 0.35 * w)
    m.add(burst(sr, rng, 0.008, 5200 * v.bright, 0.7, 0.0016, "hp"), 0.6)
    if w >= 0.6:
        m.add(sat(burst(sr, rng, 0.25 * v.lm, 1300 * v.bright, 1.4, 0.07 * v.lm), 3.0), 0.45 * w, 0.004)
    if w >= 0.9:
        m.add(burst(sr, rng, dur + 0.3, 200 * v.pm, 0.7, 0.32 * v.lm, "lp"), 0.9 * v.sub)
    out = m.out
    if w >= 0.6:
        out = with_reverb(out, sr, 0.12 + 0.1 * w)
    return fade(out, sr, 0, 0.02)


def guard_hit(sr, rng, v):
    """Blocked impact: a short thud under a ringing energy-shield ping."""
    dur = 0.48 * v.lm
    m = Mix(sr, dur)
    m.add(thump(sr, 0.2, 190 * v.pm, 70 * v.pm, 0.02, 0.05 * v.lm, v.drive), 0.6 * v.sub + 0.2)
    m.add(burst(sr, rng, 0.15, 800 * v.bright, 0.8, 0.03, "lp"), 0.6)
    m.add(ring(sr, dur, 1250 * v.pm, [1, 2.41, 3.93, 5.8], [1, 0.6, 0.4, 0.25], 0.2 * v.lm, beat=0.004), 0.5)
    n = secs(0.05, sr)
    zap = mul(osc(sweep(n, sr, 1900 * v.pm, 850 * v.pm, 0.015), n, sr, "pulse", duty=0.3), exp_decay(n, sr, 0.015))
    m.add(zap, 0.18)
    m.add(burst(sr, rng, 0.01, 6000 * v.bright, 0.7, 0.002, "hp"), 0.5)
    return fade(with_reverb(m.out, sr, 0.15), sr, 0, 0.03)


def swing(sr, rng, v, level):
    """Attack swings: filtered noise sweeps, longer and lower for later combo steps."""
    b = v.bright
    if level == 1:
        d = 0.2 * v.lm
        m = Mix(sr, d)
        m.add(whoosh(sr, rng, d, [(0, 700 * b), (0.35 * d, 3300 * b), (d, 1400 * b)], 1.4,
                     [(0, 0), (0.3 * d, 1), (d, 0)]), 1.0)
        m.add(whoosh(sr, rng, d, [(0, 4000 * b), (d, 7000 * b)], 2.0, [(0, 0), (0.35 * d, 1), (d, 0)], 3), 0.3)
        return fade(m.out, sr, 0, 0.01)
    if level == 2:
        d = 0.3 * v.lm
        m = Mix(sr, d)
        for k, (at, top) in enumerate(((0.0, 2600), (0.07 * v.lm, 3600))):
            dd = d - at
            m.add(whoosh(sr, rng, dd, [(0, 600 * b), (0.4 * dd, top * b), (dd, 1200 * b)], 1.3,
                         [(0, 0), (0.35 * dd, 1), (dd, 0)]), 0.8 + 0.2 * k, at)
        m.add(whoosh(sr, rng, d, [(0, 250 * b), (d, 500 * b)], 0.8, [(0, 0), (0.4 * d, 1), (d, 0)]), 0.5)
        return fade(m.out, sr, 0, 0.01)
    d = 0.44 * v.lm
    m = Mix(sr, d)
    m.add(whoosh(sr, rng, d, [(0, 300 * b), (0.38 * d, 1900 * b), (d, 450 * b)], 1.0,
                 [(0, 0), (0.4 * d, 1), (d, 0)]), 1.0)
    n = secs(d, sr)
    wf = ramp(n, sr, [(0, 60 * v.pm), (0.4 * d, 115 * v.pm), (d, 55 * v.pm)], log=True)
    we = [x * x for x in ramp(n, sr, [(0, 0), (0.4 * d, 1), (d, 0)])]
    m.add(sat(mul(osc(wf, n, sr), we), v.drive), 0.45 * v.sub)
    m.add(sat(whoosh(sr, rng, d, [(0, 900 * b), (d, 700 * b)], 3.0, [(0, 0), (0.45 * d, 1), (d, 0)], 3), 2.5), 0.25)
    return fade(m.out, sr, 0, 0.015)


def jump(sr, rng, v):
    d = 0.3 * v.lm
    m = Mix(sr, d)
    m.add(whoosh(sr, rng, d, [(0, 400 * v.bright), (0.6 * d, 3000 * v.bright), (d, 2200 * v.bright)], 1.1,
                 [(0, 0), (0.1 * d, 1), (d, 0)], 1.5), 1.0)
    m.add(thump(sr, 0.12, 105 * v.pm, 50 * v.pm, 0.02, 0.035, v.drive), 0.55 * v.sub)
    n = secs(0.14, sr)
    m.add(mul(osc(ramp(n, sr, [(0, 350 * v.pm), (0.12, 1100 * v.pm)], log=True), n, sr),
              exp_decay(n, sr, 0.05, 0.005)), 0.14)
    return fade(m.out, sr, 0, 0.015)


# ---------------------------------------------------------------- ki

def teleport(sr, rng, v):
    d = 0.45 * v.lm
    m = Mix(sr, d + 0.15)
    n = secs(0.1 * v.lm, sr)
    f = ramp(n, sr, [(0, 400 * v.pm), (0.09 * v.lm, 3200 * v.pm)], log=True)
    e = ramp(n, sr, [(0, 0), (0.01, 1), (0.085 * v.lm, 0.6), (0.1 * v.lm, 0)])
    m.add(mul(fm(f, n, sr, 2.0, 1.5), e), 0.5)
    n2 = secs(0.12 * v.lm, sr)
    f2 = ramp(n2, sr, [(0, 2600 * v.pm), (0.11 * v.lm, 500 * v.pm)], log=True)
    e2 = ramp(n2, sr, [(0, 0), (0.005, 1), (0.12 * v.lm, 0)])
    m.add(mul(fm(f2, n2, sr, 1.5, 1.0), e2), 0.35, 0.14 * v.lm)
    ns = secs(0.32 * v.lm, sr)
    trem = [0.6 + 0.4 * math.sin(TAU * 55 * i / sr) for i in range(ns)]
    env = ramp(ns, sr, [(0, 0), (0.04, 1), (0.16 * v.lm, 0.3), (0.32 * v.lm, 0)])
    m.add(mul(mul(svf(noise(ns, rng), sr, 5000 * v.bright, 0.7, "hp"), trem), env), 0.35)
    m.add(whoosh(sr, rng, 0.12 * v.lm, [(0, 600 * v.bright), (0.1 * v.lm, 5000 * v.bright)], 1.2,
                 [(0, 0), (0.09 * v.lm, 1), (0.12 * v.lm, 0)]), 0.45)
    return fade(with_echo(m.out, sr, 0.06, 0.3, 0.35), sr, 0, 0.03)


def ki_charge_start(sr, rng, v):
    d = 1.0 * v.lm
    m = Mix(sr, d + 0.2)
    m.add(thump(sr, 0.5, 120 * v.pm, 45 * v.pm, 0.03, 0.15 * v.lm, v.drive), 0.7 * v.sub)
    b = v.bright
    m.add(whoosh(sr, rng, d, [(0, 250 * b), (0.5 * d, 2600 * b), (d, 1800 * b)], 0.9,
                 [(0, 0), (0.25 * d, 1), (d, 0)]), 0.8)
    n = secs(d, sr)
    f0 = 82 * v.pm
    glide = ramp(n, sr, [(0, 0.7), (0.4 * d, 1.0)], log=True)
    cut = ramp(n, sr, [(0, 200 * b), (0.5 * d, 2000 * b)], log=True)
    hum = saw_stack(sr, d, [[f0 * r * g for g in glide] for r in (1, 1.5, 2)], cut, 1.2)
    m.add(mul(hum, ramp(n, sr, [(0, 0), (0.3 * d, 1), (d, 0)])), 0.3)
    cr = crackle(n, sr, rng, ramp(n, sr, [(0, 10), (0.5 * d, 60), (d, 20)]))
    m.add(svf(cr, sr, 2500 * b, 0.7, "hp"), 0.6)
    return fade(with_reverb(m.out, sr, 0.2), sr, 0, 0.05)


def ki_charge_loop(sr, rng, v):
    """Seamless loop: an endlessly rising hum (octave-spaced partials gliding up
    one octave per loop, so the end meets the start), wobble, noise and crackle."""
    T = 2.4 * v.lm
    n = int(round(T * sr))
    T = n / sr
    K = 6
    fb = 30.0 * v.pm
    ln2 = math.log(2.0)
    # phase offsets chain each partial onto the next at the loop point
    offs = [0.0]
    for k in range(K - 1):
        offs.append((offs[-1] + fb * 2 ** k * T / ln2) % 1.0)
    harm = ((1, 1.0), (2, 0.45), (3, 0.2))
    m_wob = max(1, round(5.5 * T))
    m_slow = max(1, round(0.9 * T))
    sin = math.sin
    out = [0.0] * n
    for i in range(n):
        u = i / n
        g = 2.0 ** u - 1.0
        s = 0.0
        for k in range(K):
            pos = (k + u) / K
            amp = sin(math.pi * pos) ** 2 * (1.15 - 0.5 * pos)
            ph = fb * 2 ** k * T / ln2 * g + offs[k]
            for h, ha in harm:
                s += amp * ha * sin(TAU * h * ph)
        out[i] = s * (1.0 + 0.18 * sin(TAU * m_wob * u))
    out = gain(out, 0.28)
    f_sub = max(1, round(41 * v.pm * T)) / T
    add_at(out, [sin(TAU * f_sub * i / sr) for i in range(n)], 0, 0.22 * v.sub)
    bed = circular(svf, noise(n, rng), min(n, sr // 2), sr, 700 * v.bright, 0.8, "bp")
    add_at(out, [b * (0.7 + 0.3 * sin(TAU * m_slow * i / n)) for i, b in enumerate(bed)], 0, 0.35)
    tail = secs(0.05, sr)
    cr_raw = crackle(n + tail, sr, rng, 28)
    cr = cr_raw[:n]
    add_wrap(cr, cr_raw[n:], 0)
    add_at(out, circular(svf, cr, min(n, sr // 4), sr, 2800 * v.bright, 0.7, "hp"), 0, 0.5)
    return rotate_to_zero_crossing(out), True


def normal_skill(sr, rng, v):
    """Ki blast: bright zap with a tail."""
    d = 0.8 * v.lm
    m = Mix(sr, d)
    n = secs(0.35 * v.lm, sr)
    zap = osc(sweep(n, sr, 2400 * v.pm, 220 * v.pm, 0.05 * v.lm), n, sr, "pulse", duty=0.35)
    m.add(svf(mul(zap, exp_decay(n, sr, 0.12 * v.lm, 0.001)), sr, 6000, 0.7), 0.45)
    n2 = secs(0.25, sr)
    m.add(mul(fm(1800 * v.pm, n2, sr, 1.41, exp_decay(n2, sr, 0.08)), exp_decay(n2, sr, 0.06)), 0.25)
    m.add(burst(sr, rng, 0.1, 4000 * v.bright, 0.7, 0.025, "hp"), 0.5)
    m.add(whoosh(sr, rng, d, [(0, 2200 * v.bright), (d, 600 * v.bright)], 1.0, [(0, 0), (0.02, 1), (d, 0)], 2.5), 0.6)
    m.add(thump(sr, 0.25, 95 * v.pm, 45 * v.pm, 0.02, 0.06 * v.lm, v.drive), 0.4 * v.sub)
    return fade(with_echo(m.out, sr, 0.085, 0.35, 0.3), sr, 0, 0.04)


def final_skill_charge(sr, rng, v):
    """Ultimate wind-up: a rising saw chord, accelerating tremolo, a noise riser
    and thickening crackle, ending in a glint."""
    d = 1.7 * v.lm
    m = Mix(sr, d)
    n = secs(d, sr)
    f0 = 70 * v.pm
    rise = ramp(n, sr, [(0, 0.6), (d, 1.0)], log=True)
    cut = ramp(n, sr, [(0, 250 * v.bright), (d, 5000 * v.bright)], log=True)
    chord = saw_stack(sr, d, [[f0 * r * g for g in rise] for r in (1, 1.5, 2, 3)], cut, 2.0)
    rate = ramp(n, sr, [(0, 3), (d, 18)])
    ph = 0.0
    trem = [0.0] * n
    for i in range(n):
        trem[i] = 1.0 - 0.35 * (0.5 + 0.5 * math.sin(TAU * ph))
        ph += rate[i] / sr
    env = ramp(n, sr, [(0, 0), (0.85 * d, 1), (d, 0.6)])
    m.add(mul(mul(chord, trem), env), 0.4)
    m.add(whoosh(sr, rng, d, [(0, 300 * v.bright), (d, 6000 * v.bright)], 1.1, [(0, 0), (0.9 * d, 1), (d, 0.3)]), 0.5)
    cr = crackle(n, sr, rng, ramp(n, sr, [(0, 5), (d, 120)]))
    m.add(svf(cr, sr, 2600 * v.bright, 0.7, "hp"), 0.5)
    m.add(ring(sr, 0.4, 2600 * v.pm, [1, 2.7, 4.1], [1, 0.4, 0.2], 0.12), 0.3, 0.88 * d)
    return fade(with_reverb(m.out, sr, 0.18), sr, 0.005, 0.08)


def final_skill_launch(sr, rng, v):
    """Ultimate release: a blast, then a saw and noise beam bed with a slow wobble."""
    d = 1.9 * v.lm
    m = Mix(sr, d)
    m.add(thump(sr, 0.6, 140 * v.pm, 40 * v.pm, 0.03, 0.18 * v.lm, v.drive), 0.7 * v.sub)
    n = secs(0.3, sr)
    zap = osc(sweep(n, sr, 3000 * v.pm, 200 * v.pm, 0.05), n, sr, "pulse", duty=0.4)
    m.add(mul(zap, exp_decay(n, sr, 0.12)), 0.3)
    m.add(burst(sr, rng, 0.4, 3000 * v.bright, 0.7, 0.1, "lp"), 0.6)
    nb = secs(d, sr)
    f = 95 * v.pm
    wob = [1.0 + 0.35 * math.sin(TAU * 3.2 * i / sr) for i in range(nb)]
    bed = saw_stack(sr, d, [f, 2 * f * 0.996, 0.5 * f], [1400 * v.bright * w for w in wob], 1.5, 0.007)
    nz = svf(noise(nb, rng), sr, 1800 * v.bright, 0.6, "bp")
    nz = [x * (0.75 + 0.25 * math.sin(TAU * 4.1 * i / sr)) for i, x in enumerate(nz)]
    env = ramp(nb, sr, [(0, 0), (0.06, 1), (0.55 * d, 0.75), (d, 0)])
    m.add(mul(sat([a + 0.8 * b for a, b in zip(bed, nz)], 1.3), env), 0.55, 0.03)
    return fade(with_reverb(m.out, sr, 0.15), sr, 0, 0.05)


def transform(sr, rng, v):
    """Power-up: a riser into an explosion and a shimmering major chord."""
    d = 2.8 * v.lm
    m = Mix(sr, d)
    tb = 0.7 * v.lm
    b = v.bright
    m.add(whoosh(sr, rng, tb, [(0, 200 * b), (tb, 4000 * b)], 1.2, [(0, 0), (tb, 1)]), 0.6)
    n = secs(tb, sr)
    rf = ramp(n, sr, [(0, 55 * v.pm), (tb, 220 * v.pm)], log=True)
    m.add(mul(saw_stack(sr, tb, [rf], ramp(n, sr, [(0, 300), (tb, 3000)], log=True), 1.3),
              ramp(n, sr, [(0, 0), (tb, 1)])), 0.35)
    ne = secs(d - tb, sr)
    cut = ramp(ne, sr, [(0, 4000 * b), (1.2 * v.lm, 300 * b)], log=True)
    boom = mul(svf(noise(ne, rng), sr, cut, 0.7, "lp"), exp_decay(ne, sr, 0.6 * v.lm, 0.002))
    m.add(sat(boom, 2.0), 0.9, tb)
    m.add(thump(sr, 1.2, 90 * v.pm, 30 * v.pm, 0.05, 0.4 * v.lm, v.drive), 0.8 * v.sub, tb)
    m.add(burst(sr, rng, 0.1, 3500 * b, 0.8, 0.02), 0.6, tb)
    fs = 330 * v.pm
    trem = [0.75 + 0.25 * math.sin(TAU * 7 * i / sr) for i in range(ne)]
    sh = [0.0] * ne
    for r in (1, 1.25, 1.5, 2, 2.5):
        add_at(sh, osc(fs * r, ne, sr, "sine"), 0, 0.2)
        add_at(sh, osc(fs * r * 1.003, ne, sr, "tri"), 0, 0.08)
    m.add(mul(mul(sh, trem), exp_decay(ne, sr, 0.9 * v.lm, 0.05)), 0.5, tb)
    nd = secs(d, sr)
    cr = crackle(nd, sr, rng, ramp(nd, sr, [(0, 10), (tb, 90), (d, 5)]))
    m.add(svf(cr, sr, 2500 * b, 0.7, "hp"), 0.5)
    return fade(with_reverb(m.out, sr, 0.35, 0.84), sr, 0, 0.1)


def counter(sr, rng, v):
    """Parry: a quick whoosh into a metallic shing."""
    d = 0.75 * v.lm
    m = Mix(sr, d)
    m.add(whoosh(sr, rng, 0.14, [(0, 900 * v.bright), (0.1, 4500 * v.bright)], 1.2,
                 [(0, 0), (0.1, 1), (0.14, 0)]), 0.7)
    at = 0.08
    m.add(ring(sr, d - at, 1480 * v.pm, [1, 2.32, 4.25, 6.63, 9.1], [1, 0.7, 0.5, 0.35, 0.2],
               0.35 * v.lm, beat=0.003), 0.45, at)
    m.add(burst(sr, rng, 0.12, 6000 * v.bright, 0.7, 0.05, "hp"), 0.5, at)
    m.add(thump(sr, 0.15, 160 * v.pm, 80 * v.pm, 0.02, 0.04, v.drive), 0.35 * v.sub, at)
    return fade(with_echo(m.out, sr, 0.07, 0.25, 0.25), sr, 0, 0.04)


def ground_smash(sr, rng, v):
    """Body hitting the ground: a low boom, a noise body and scattering rubble."""
    d = 1.4 * v.lm
    m = Mix(sr, d)
    m.add(thump(sr, d, 130 * v.pm, 34 * v.pm, 0.035, 0.28 * v.lm, v.drive), 0.8 * v.sub + 0.1)
    n = secs(d, sr)
    cut = ramp(n, sr, [(0, 2500 * v.bright), (0.6 * v.lm, 200 * v.bright)], log=True)
    m.add(mul(svf(noise(n, rng), sr, cut, 0.7, "lp"), exp_decay(n, sr, 0.35 * v.lm, 0.001)), 0.9)
    m.add(burst(sr, rng, d, 120 * v.pm, 0.7, 0.6 * v.lm, "lp"), 0.7 * v.sub)
    rate = ramp(n, sr, [(0, 0), (0.05, 80), (0.9 * v.lm, 0)])
    rub = crackle(n, sr, rng, rate, 1.0, (0.003, 0.01), (0.005, 0.03))
    m.add(svf(rub, sr, 1800 * v.bright, 1.0, "bp"), 0.9)
    out = sat(m.out, 1.4)
    return fade(with_reverb(out, sr, 0.15), sr, 0, 0.08)


def _fighter_designs():
    return {
        "TELEPORT": (teleport, "teleport zip out and back in"),
        "KI_CHARGE_START": (ki_charge_start, "ki aura ignition: thump, rising whoosh and hum"),
        "KI_CHARGE_LOOP": (lambda sr, r, v: ki_charge_loop(sr, r, v), "ki charging loop: endlessly rising hum with crackle"),
        "JUMP": (jump, "jump / guard-up whoosh with a light thud"),
        "ATK_1": (lambda sr, r, v: swing(sr, r, v, 1), "quick attack swish"),
        "ATK_2": (lambda sr, r, v: swing(sr, r, v, 2), "double attack swish"),
        "ATK_3": (lambda sr, r, v: swing(sr, r, v, 3), "heavy attack swing with a low whomp"),
        "HIT_1": (lambda sr, r, v: punch(sr, r, v, 0.1), "light jab impact"),
        "HIT_2": (lambda sr, r, v: punch(sr, r, v, 0.35), "medium punch impact"),
        "HIT_3": (guard_hit, "guarded impact: thud under a shield ping"),
        "HIT_4": (lambda sr, r, v: punch(sr, r, v, 0.65), "heavy kick impact with crunch"),
        "HIT_5": (lambda sr, r, v: punch(sr, r, v, 1.0), "smash impact with a boom tail"),
        "NORMAL_SKILL": (normal_skill, "ki blast: bright zap with a tail"),
        "FINAL_SKILL_CHARGE": (final_skill_charge, "ultimate wind-up: rising chord, tremolo and crackle"),
        "FINAL_SKILL_LAUNCH": (final_skill_launch, "ultimate release: blast then a wobbling beam bed"),
        "TRANSFORM": (transform, "transformation: riser, explosion and shimmer"),
        "COUNTER": (counter, "counter parry: whoosh into a metallic shing"),
        "GROUND_SMASH": (ground_smash, "body slamming the ground: boom and rubble"),
    }


FIGHTER_DESIGNS = _fighter_designs()


def render_fighter(name, variant, sr, rng):
    fn, desc = FIGHTER_DESIGNS[name]
    res = fn(sr, rng, VARIANTS[variant])
    sig, loops = res if isinstance(res, tuple) else (res, False)
    return sig, loops, "%s (%s)" % (desc, VARIANTS[variant].word)


# ---------------------------------------------------------------- interface

def blip(sr, f, dur, tau, shape="sine"):
    n = secs(dur, sr)
    s = osc(f, n, sr, shape)
    s = [a + 0.25 * b for a, b in zip(s, osc(2 * f, n, sr))]
    return fade(mul(s, exp_decay(n, sr, tau, 0.001)), sr, 0, 0.004)


def ui_click(sr, rng):
    m = Mix(sr, 0.07)
    m.add(blip(sr, 1400, 0.07, 0.018), 1.0)
    m.add(burst(sr, rng, 0.004, 6000, 0.7, 0.001, "hp"), 0.15)
    return m.out


def ui_back(sr, rng):
    m = Mix(sr, 0.17)
    m.add(blip(sr, midi_hz(84), 0.07, 0.025, "tri"), 1.0)
    m.add(blip(sr, midi_hz(79), 0.11, 0.04, "tri"), 0.9, 0.055)
    return m.out


def ui_choose(sr, rng):
    m = Mix(sr, 0.24)
    m.add(blip(sr, midi_hz(84), 0.08, 0.03, "tri"), 0.9)
    m.add(blip(sr, midi_hz(91), 0.18, 0.06, "tri"), 1.0, 0.06)
    m.add(blip(sr, midi_hz(96), 0.16, 0.05), 0.25, 0.07)
    return m.out


def brass_stab(sr, notes, dur, tau, cut0=3000, cut1=600, ctau=0.2, drive=1.4):
    n = secs(dur, sr)
    cut = sweep(n, sr, cut0, cut1, ctau)
    s = saw_stack(sr, dur, [midi_hz(m) for m in notes], cut, 1.0, 0.005)
    return sat(mul(s, exp_decay(n, sr, tau, 0.005)), drive)


def crash(sr, rng, dur, tau):
    n = secs(dur, sr)
    a = svf(noise(n, rng), sr, 4500, 0.7, "hp")
    b = svf(noise(n, rng), sr, 7000, 2.0, "bp")
    return mul([x + 0.5 * y for x, y in zip(a, b)], exp_decay(n, sr, tau, 0.001))


def ui_ready(sr, rng):
    m = Mix(sr, 1.3)
    m.add(brass_stab(sr, [45, 52, 59, 64, 71], 0.9, 0.35), 0.5)
    m.add(thump(sr, 0.5, 120, 72, 0.05, 0.15, 1.2), 0.6)
    m.add(brass_stab(sr, [47, 54, 61, 66, 73], 0.9, 0.3), 0.35, 0.32)
    m.add(thump(sr, 0.5, 135, 80, 0.05, 0.12, 1.2), 0.4, 0.32)
    return fade(with_reverb(m.out, sr, 0.3, 0.82), sr, 0, 0.1)


def ui_fight(sr, rng):
    m = Mix(sr, 1.5)
    at = 0.16
    m.add(whoosh(sr, rng, at, [(0, 500), (at, 6000)], 1.0, [(0, 0), (at, 1)]), 0.5)
    n = secs(at, sr)
    m.add(mul(osc(ramp(n, sr, [(0, 200), (at, 1200)], log=True), n, sr, "saw"), ramp(n, sr, [(0, 0), (at, 1)])), 0.15)
    m.add(thump(sr, 0.6, 160, 40, 0.03, 0.2, 2.0), 0.8, at)
    m.add(burst(sr, rng, 0.3, 2500, 0.6, 0.09), 0.5, at)
    m.add(crash(sr, rng, 1.3, 0.5), 0.35, at)
    m.add(brass_stab(sr, [40, 47, 52, 59, 64], 1.3, 0.5, 5000, 900, 0.3, 2.0), 0.45, at)
    return fade(with_reverb(m.out, sr, 0.3, 0.8), sr, 0, 0.12)


def ui_ko(sr, rng):
    m = Mix(sr, 2.4)
    m.add(thump(sr, 2.0, 110, 28, 0.06, 0.7, 2.0), 0.9)
    n = secs(1.6, sr)
    cut = sweep(n, sr, 5000, 150, 0.25)
    m.add(sat(mul(svf(noise(n, rng), sr, cut, 0.8, "lp"), exp_decay(n, sr, 0.5, 0.001)), 2.5), 0.6)
    m.add(crash(sr, rng, 2.2, 0.9), 0.3)
    m.add(brass_stab(sr, [28, 35, 40], 2.2, 1.0, 900, 300, 0.5, 1.8), 0.5)
    nw = secs(1.3, sr)
    wf = ramp(nw, sr, [(0, 220), (1.2, 55)], log=True)
    m.add(mul(osc(wf, nw, sr, "tri"), ramp(nw, sr, [(0, 0), (0.05, 1), (1.3, 0)])), 0.25)
    return fade(with_reverb(m.out, sr, 0.4, 0.86), sr, 0, 0.2)


def bell(sr, f, dur, tau):
    n = secs(dur, sr)
    return mul(fm(f, n, sr, 2.0, [0.3 + 2.2 * e for e in exp_decay(n, sr, 0.4)]), exp_decay(n, sr, tau, 0.002))


def ui_win(sr, rng):
    m = Mix(sr, 2.6)
    step = 0.075
    for i, note in enumerate((74, 78, 81, 86, 90)):
        m.add(brass_stab(sr, [note], 0.3, 0.12, 4000, 1500, 0.1, 1.2), 0.35, i * step)
    at = 0.42
    chord = [62, 66, 69, 74, 78, 81]
    n = secs(2.1, sr)
    s = saw_stack(sr, 2.1, [midi_hz(x) for x in chord], sweep(n, sr, 4500, 1400, 0.4), 0.9, 0.006)
    m.add(sat(mul(s, adsr(n, sr, 0.01, 0.3, 0.6, 1.2, 0.7)), 1.3), 0.35, at)
    for k, note in enumerate((86, 90, 93)):
        m.add(bell(sr, midi_hz(note), 1.6, 0.6), 0.15, at + 0.04 * k)
    m.add(thump(sr, 0.6, 110, 73, 0.05, 0.25, 1.2), 0.5, at)
    m.add(crash(sr, rng, 1.5, 0.5), 0.15, at)
    return fade(with_reverb(m.out, sr, 0.35, 0.84), sr, 0, 0.15)


def ui_lose(sr, rng):
    m = Mix(sr, 2.8)
    step = 0.28
    for i, note in enumerate((67, 63, 62)):
        n = secs(0.4, sr)
        f = midi_hz(note)
        s = [a + 0.4 * b for a, b in zip(osc(f, n, sr, "tri"), osc(f, n, sr, "saw"))]
        m.add(mul(svf(s, sr, 1500, 0.7), adsr(n, sr, 0.01, 0.1, 0.7, 0.12, 0.26)), 0.45, i * step)
    at = 3 * step
    n = secs(2.8 - at, sr)
    droop = ramp(n, sr, [(0, 1.0), (0.6, 1.0), (1.9, 2 ** (-0.6 / 12))], log=True)
    vib = [1 + 0.004 * math.sin(TAU * 5 * i / sr) for i in range(n)]
    f = midi_hz(60)
    lead = [a + 0.4 * b for a, b in zip(osc([f * x * y for x, y in zip(droop, vib)], n, sr, "tri"),
                                        osc([f * x for x in droop], n, sr, "saw"))]
    env = adsr(n, sr, 0.02, 0.3, 0.7, 0.9, 0.9)
    m.add(mul(svf(lead, sr, 1500, 0.7), env), 0.45, at)
    pad = saw_stack(sr, 2.8 - at, [midi_hz(x) * d for x in (48, 55, 63) for d in [1]], 700, 0.8, 0.008)
    m.add(mul(pad, adsr(n, sr, 0.1, 0.5, 0.6, 1.0, 0.8)), 0.3, at)
    m.add(thump(sr, 0.8, 70, 45, 0.08, 0.3, 1.0), 0.35, at)
    return fade(with_reverb(m.out, sr, 0.4, 0.86), sr, 0, 0.2)


MENU_DESIGNS = {
    "BACK": (ui_back, "back: short descending two-tone blip", -3.0),
    "FIGHT": (ui_fight, "fight banner: rising sweep into a power-chord hit", -1.0),
    "READY": (ui_ready, "ready banner: two rising suspended stabs", -1.5),
    "KO": (ui_ko, "KO banner: heavy impact with a long decay", -1.0),
    "CLICK": (ui_click, "button click: short clean blip", -3.0),
    "CHOOSE": (ui_choose, "selection: short ascending two-tone blip", -2.5),
    "YOU_WIN": (ui_win, "win banner: bright major flourish", -1.5),
    "YOU_LOSE": (ui_lose, "lose banner: falling minor figure", -2.0),
}
