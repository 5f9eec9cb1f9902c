"""Small pure-python DSP kit for the Kestrix sound generator.

Signals are plain lists of floats. Everything is deterministic: noise comes
from a random.Random the caller seeds, nothing reads the clock.
"""
import math
import struct
import sys
import wave
from array import array

TAU = 2.0 * math.pi


def secs(s, sr):
    return max(1, int(round(s * sr)))


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------- curves

def ramp(n, sr, pts, log=False):
    """Piecewise-linear curve through (time, value) points, held at both ends.
    With log=True the interpolation runs on log(value) (good for pitch)."""
    times = [t for t, _ in pts]
    vals = [math.log(v) for _, v in pts] if log else [float(v) for _, v in pts]
    out = [vals[0]] * n
    for k in range(len(pts) - 1):
        ta, tb = times[k] * sr, times[k + 1] * sr
        a, b = max(0, int(math.ceil(ta))), min(n, int(math.ceil(tb)))
        if b <= a:
            continue
        va, dv, span = vals[k], vals[k + 1] - vals[k], max(tb - ta, 1e-9)
        out[a:b] = [va + dv * (i - ta) / span for i in range(a, b)]
    last = max(0, int(math.ceil(times[-1] * sr)))
    if last < n:
        out[last:] = [vals[-1]] * (n - last)
    if log:
        exp = math.exp
        out = [exp(v) for v in out]
    return out


def exp_decay(n, sr, tau, attack=0.0):
    """Linear attack then exponential decay with time constant tau."""
    na = int(attack * sr)
    k = math.exp(-1.0 / (max(tau, 1e-5) * sr))
    out = [0.0] * n
    v = 1.0
    for i in range(n):
        if i < na:
            out[i] = (i + 1) / na
        else:
            out[i] = v
            v *= k
    return out


def adsr(n, sr, a, d, s, r, gate):
    """Attack/decay/sustain/release; the release starts at `gate` seconds."""
    a = max(a, 1e-4)
    if gate >= a + d:
        pts = [(0, 0), (a, 1), (a + d, s), (gate, s), (gate + r, 0)]
    elif gate >= a:
        lvl = 1 + (s - 1) * (gate - a) / max(d, 1e-6)
        pts = [(0, 0), (a, 1), (gate, lvl), (gate + r, 0)]
    else:
        lvl = gate / a
        pts = [(0, 0), (gate, lvl), (gate + r, 0)]
    return ramp(n, sr, pts)


def sweep(n, sr, f0, f1, tau):
    """Exponential glide from f0 towards f1 with time constant tau."""
    exp = math.exp
    k = -1.0 / (tau * sr)
    d = f0 - f1
    return [f1 + d * exp(i * k) for i in range(n)]


# ---------------------------------------------------------------- sources

def _blep(t, dt):
    if t < dt:
        x = t / dt
        return x + x - x * x - 1.0
    if t > 1.0 - dt:
        x = (t - 1.0) / dt
        return x * x + x + x + 1.0
    return 0.0


def osc(freq, n, sr, shape="sine", phase=0.0, duty=0.5):
    """Oscillator; freq is a number or a per-sample list (Hz).
    saw and pulse are band-limited with polyBLEP."""
    fl = freq if isinstance(freq, list) else [float(freq)] * n
    inv = 1.0 / sr
    out = [0.0] * n
    p = phase % 1.0
    if shape == "sine":
        sin = math.sin
        for i in range(n):
            out[i] = sin(TAU * p)
            p += fl[i] * inv
            if p >= 1.0:
                p -= int(p)
    elif shape == "tri":
        for i in range(n):
            q = p + 0.25  # start at a zero crossing
            if q >= 1.0:
                q -= 1.0
            out[i] = 4.0 * abs(q - 0.5) - 1.0
            p += fl[i] * inv
            if p >= 1.0:
                p -= int(p)
    elif shape == "saw":
        blep = _blep
        for i in range(n):
            dt = fl[i] * inv
            out[i] = 2.0 * p - 1.0 - blep(p, dt)
            p += dt
            if p >= 1.0:
                p -= int(p)
    elif shape == "pulse":
        blep = _blep
        for i in range(n):
            dt = fl[i] * inv
            q = p - duty
            if q < 0.0:
                q += 1.0
            # difference of two saws: zero mean for any duty
            out[i] = (2.0 * p - blep(p, dt)) - (2.0 * q - blep(q, dt))
            p += dt
            if p >= 1.0:
                p -= int(p)
    else:
        raise ValueError(shape)
    return out


def fm(freq, n, sr, ratio, index, phase=0.0):
    """Two-operator FM; index is a number or a per-sample list."""
    fl = freq if isinstance(freq, list) else [float(freq)] * n
    il = index if isinstance(index, list) else [float(index)] * n
    inv = 1.0 / sr
    sin = math.sin
    out = [0.0] * n
    pc = phase
    pm = 0.0
    for i in range(n):
        out[i] = sin(TAU * pc + il[i] * sin(TAU * pm))
        f = fl[i] * inv
        pc += f
        pm += f * ratio
        if pc >= 1.0:
            pc -= int(pc)
        if pm >= 1.0:
            pm -= int(pm)
    return out


def noise(n, rng):
    r = rng.random
    return [r() * 2.0 - 1.0 for _ in range(n)]


def crackle(n, sr, rng, rate, amp=1.0, tau=(0.0008, 0.004), length=(0.002, 0.012)):
    """Random sparks; rate is events per second (number or per-sample list)."""
    rl = rate if isinstance(rate, list) else [float(rate)] * n
    rmax = max(rl) if rl else 0.0
    out = [0.0] * n
    if rmax <= 0:
        return out
    t = 0.0
    while True:
        t += -math.log(1.0 - rng.random()) / rmax
        i = int(t * sr)
        if i >= n:
            break
        if rng.random() * rmax > rl[i]:
            continue
        a = amp * (0.25 + 0.75 * rng.random()) * (1 if rng.random() < 0.5 else -1)
        m = secs(length[0] + (length[1] - length[0]) * rng.random(), sr)
        k = math.exp(-1.0 / ((tau[0] + (tau[1] - tau[0]) * rng.random()) * sr))
        v = a
        for j in range(i, min(n, i + m)):
            out[j] += v * (rng.random() * 2.0 - 1.0)
            v *= k
    return out


# ---------------------------------------------------------------- filters

def svf(x, sr, fc, q=0.707, mode="lp", step=8):
    """Topology-preserving state-variable filter. fc may be a per-sample list
    (coefficients refresh every `step` samples). mode: lp, bp (unity peak), hp."""
    n = len(x)
    out = [0.0] * n
    fl = fc if isinstance(fc, list) else None
    k = 1.0 / q
    cl, cb, ch = {"lp": (1, 0, 0), "bp": (0, k, 0), "hp": (0, 0, 1)}[mode]
    lim = sr * 0.45
    tan = math.tan
    pi_sr = math.pi / sr
    ic1 = ic2 = 0.0
    i = 0
    while i < n:
        f = fl[i] if fl is not None else fc
        f = 10.0 if f < 10.0 else (lim if f > lim else f)
        g = tan(f * pi_sr)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
        end = min(n, i + step)
        for j in range(i, end):
            v0 = x[j]
            v3 = v0 - ic2
            v1 = a1 * ic1 + a2 * v3
            v2 = ic2 + a2 * ic1 + a3 * v3
            ic1 = 2.0 * v1 - ic1
            ic2 = 2.0 * v2 - ic2
            out[j] = cl * v2 + cb * v1 + ch * (v0 - k * v1 - v2)
        i = end
    return out


def lp1(x, sr, fc):
    b = 1.0 - math.exp(-TAU * fc / sr)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += b * (v - y)
        out[i] = y
    return out


def hp1(x, sr, fc):
    b = 1.0 - math.exp(-TAU * fc / sr)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += b * (v - y)
        out[i] = v - y
    return out


def reverb(x, sr, room=0.8, damp=0.35, spread=0):
    """Four damped combs into two allpasses; returns the wet signal only."""
    sc = sr / 44100.0
    d = [int((v + spread) * sc) for v in (1116, 1277, 1422, 1557)]
    ad = [int((v + spread) * sc) for v in (556, 341)]
    b0, b1, b2, b3 = ([0.0] * v for v in d)
    l0, l1, l2, l3 = d
    a0, a1 = [0.0] * ad[0], [0.0] * ad[1]
    m0, m1 = ad
    i0 = i1 = i2 = i3 = j0 = j1 = 0
    f0 = f1 = f2 = f3 = 0.0
    d1, d2 = damp, 1.0 - damp
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        inp = v * 0.2
        y0 = b0[i0]; f0 = y0 * d2 + f0 * d1; b0[i0] = inp + f0 * room
        y1 = b1[i1]; f1 = y1 * d2 + f1 * d1; b1[i1] = inp + f1 * room
        y2 = b2[i2]; f2 = y2 * d2 + f2 * d1; b2[i2] = inp + f2 * room
        y3 = b3[i3]; f3 = y3 * d2 + f3 * d1; b3[i3] = inp + f3 * room
        i0 += 1; i1 += 1; i2 += 1; i3 += 1
        if i0 == l0: i0 = 0
        if i1 == l1: i1 = 0
        if i2 == l2: i2 = 0
        if i3 == l3: i3 = 0
        o = y0 + y1 + y2 + y3
        bo = a0[j0]; a0[j0] = o + bo * 0.5; o = bo - o
        j0 += 1
        if j0 == m0: j0 = 0
        bo = a1[j1]; a1[j1] = o + bo * 0.5; o = bo - o
        j1 += 1
        if j1 == m1: j1 = 0
        out[i] = o
    return out


def echo(x, sr, delay, fb=0.35, lp=3000.0):
    """Feedback delay with a darkening filter in the loop; wet only."""
    m = max(1, int(delay * sr))
    buf = [0.0] * m
    b = 1.0 - math.exp(-TAU * lp / sr)
    y = 0.0
    j = 0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        o = buf[j]
        y += b * (o - y)
        buf[j] = v + y * fb
        j += 1
        if j == m:
            j = 0
        out[i] = o
    return out


def circular(fn, x, warm, *args, **kw):
    """Runs a stateful effect on a looping signal: the tail of the loop is fed
    in first so the output is already in steady state where the loop starts."""
    n = len(x)
    pre = []
    while len(pre) < warm:
        pre = x + pre
    pre = pre[len(pre) - warm:]
    return fn(pre + x, *args, **kw)[warm:]


# ---------------------------------------------------------------- mixing

def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def gain(a, g):
    return [x * g for x in a]


def add_at(dst, src, off=0, g=1.0):
    """Adds src into dst starting at sample off, clipped to dst."""
    if off < 0:
        src, off = src[-off:], 0
    end = min(len(dst), off + len(src))
    if end > off:
        dst[off:end] = [a + g * b for a, b in zip(dst[off:end], src)]


def add_wrap(dst, src, off=0, g=1.0):
    """Adds src into a looping buffer, wrapping tails round to the start."""
    n = len(dst)
    off %= n
    pos = 0
    while pos < len(src):
        chunk = src[pos:pos + (n - off)]
        add_at(dst, chunk, off, g)
        pos += len(chunk)
        off = 0


def sat(x, drive=1.0):
    if drive <= 0:
        return list(x)
    th = math.tanh
    norm = 1.0 / th(drive)
    return [th(drive * v) * norm for v in x]


def fade(x, sr, fin=0.0, fout=0.0):
    n = len(x)
    x = list(x)
    a = min(n, int(fin * sr))
    for i in range(a):
        x[i] *= i / a
    b = min(n, int(fout * sr))
    for i in range(b):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return x


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def normalize(x, target):
    p = peak(x)
    return gain(x, target / p) if p > 0 else list(x)


def db(v):
    return 10 ** (v / 20.0)


def pan_gains(p):
    a = (p + 1.0) * math.pi / 4.0
    return math.cos(a), math.sin(a)


def rotate_to_zero_crossing(x):
    """Rotates a periodic signal so it starts at an upward zero crossing with
    the smallest step, which keeps the loop seam inaudible."""
    n = len(x)
    best, best_i = None, 0
    for i in range(n):
        a, b = x[i - 1], x[i]
        if a < 0.0 <= b:
            score = abs(b) + abs(a)
            if best is None or score < best:
                best, best_i = score, i
    return x[best_i:] + x[:best_i]


# ---------------------------------------------------------------- files

def write_wav(path, chans, sr):
    n = len(chans[0])
    inter = array("h")
    if len(chans) == 1:
        src = chans[0]
        vals = (int(round(max(-1.0, min(1.0, v)) * 32767)) for v in src)
        inter.extend(vals)
    else:
        for i in range(n):
            for c in chans:
                inter.append(int(round(max(-1.0, min(1.0, c[i])) * 32767)))
    if sys.byteorder == "big":
        inter.byteswap()
    with wave.open(str(path), "wb") as w:
        w.setnchannels(len(chans))
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(inter.tobytes())


def write_float_wav(path, chans, sr):
    """32-bit float WAV. The Vorbis encoder is fed float data because an
    integer source gets peak-normalised on the way to a float format."""
    n = len(chans[0])
    data = array("f")
    if len(chans) == 1:
        data.extend(chans[0])
    else:
        for i in range(n):
            for c in chans:
                data.append(c[i])
    if sys.byteorder == "big":
        data.byteswap()
    raw = data.tobytes()
    nc = len(chans)
    fmt = struct.pack("<HHIIHH", 3, nc, sr, sr * nc * 4, nc * 4, 32)
    fact = struct.pack("<I", n)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
            + b"data" + struct.pack("<I", len(raw)) + raw)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_wav(path):
    """Returns (sample_rate, [channel lists in -1..1])."""
    with wave.open(str(path), "rb") as w:
        nc, sw, sr, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if sw != 2:
        raise ValueError("expected 16-bit PCM: %s" % path)
    data = struct.unpack("<%dh" % (len(raw) // 2), raw)
    return sr, [[v / 32768.0 for v in data[c::nc]] for c in range(nc)]
