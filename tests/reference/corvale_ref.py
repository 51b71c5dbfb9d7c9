#!/usr/bin/env python3
"""Reference model of the Corvale processing chain, in plain Python.

Python floats are IEEE doubles and the math module calls the C library's
pow/exp/tan/tanh/atan, so evaluating every expression in the same order as
the plug-in, and rounding to single precision in exactly the same places,
reproduces the plug-in's output bit for bit.  Nothing here is written for
speed at the expense of that: where a faster form is used (the half-band
sums skip their zero taps) it is exact, and the literal form takes over
whenever the shortcut could differ (non-finite values in a delay line).

Used three ways:
  * as a library: Corvale, the primitives, and render() (the host driver);
  * from the command line, rendering a 32-bit float WAV to a 64-bit float
    WAV the way our command-line renderer drives the plug-in;
  * by test_reference_selfcheck.py, which checks the primitives against the
    published reference numbers.

Standard library only: it must run on a bare Debian 12 with python3.
"""

import argparse
import math
import struct
import sys
from array import array
from functools import reduce
from operator import add, mul

# ---------------------------------------------------------------------------
# Single-precision rounding
# ---------------------------------------------------------------------------

_F32 = struct.Struct('<f')


def f32(x):
    """Round a double to the nearest single-precision value (as a double).

    struct refuses finite values that round past FLT_MAX; the C conversion
    gives an infinity of the same sign there, and so must we.
    """
    try:
        return _F32.unpack(_F32.pack(x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


_MIN_NORMAL = 2.2250738585072014e-308  # smallest positive normal double

# ---------------------------------------------------------------------------
# ParamSmoother
# ---------------------------------------------------------------------------


class ParamSmoother:
    """One-pole smoother for control values (pole a, complement b, state z)."""

    __slots__ = ('a', 'b', 'z')

    def __init__(self):
        self.a = math.exp(-0.02617993877991494)
        self.b = 1.0 - self.a
        self.z = 0.0

    def retune(self, fs):
        """1 ms pole at sample rate fs: fs*0.001 first, then -2pi over it."""
        self.a = math.exp(-6.283185307179586 / (fs * 0.001))
        self.b = 1.0 - self.a

    def step(self, target):
        z = target * self.b + self.z * self.a
        # A zero exponent field (zero or subnormal) is flushed to +0 so the
        # state never decays into denormal arithmetic.  NaN is left alone.
        if -_MIN_NORMAL < z < _MIN_NORMAL:
            z = 0.0
        self.z = z
        return z

    def snap(self, value):
        self.z = value


# ---------------------------------------------------------------------------
# Biquad
# ---------------------------------------------------------------------------

BIQUAD_LOWPASS = 0
BIQUAD_HIGHPASS = 1
BIQUAD_BANDPASS = 2
BIQUAD_NOTCH = 3
BIQUAD_PEAK = 4
BIQUAD_LOW_SHELF = 5
BIQUAD_HIGH_SHELF = 6

_PI = 3.141592653589793


class Biquad:
    """Second-order section, transposed direct form II, float in and out."""

    __slots__ = ('type', 'b0', 'b1', 'b2', 'a1', 'a2',
                 'frequency', 'q', 'gain_db', 'z1', 'z2')

    def __init__(self, type_=None, frequency=None, q=None, gain_db=None):
        if type_ is None:
            # Default construction does not run the designer: pass-through.
            self.type = 0
            self.b0, self.b1, self.b2, self.a1, self.a2 = 1.0, 0.0, 0.0, 0.0, 0.0
            self.frequency, self.q, self.gain_db = 0.5, 0.707, 0.0
        else:
            self.type = type_
            self.b0, self.b1, self.b2, self.a1, self.a2 = 1.0, 0.0, 0.0, 0.0, 0.0
            self.frequency, self.q, self.gain_db = frequency, q, gain_db
            self.design()
        self.z1 = 0.0
        self.z2 = 0.0

    def set(self, type_, frequency, q, gain_db):
        # Redesign only: the state runs on, so a running section can be
        # retuned every block without a click.
        self.type = type_
        self.frequency = frequency
        self.q = q
        self.gain_db = gain_db
        self.design()

    def set_type(self, type_):
        self.type = type_
        self.design()

    def set_frequency(self, frequency):
        self.frequency = frequency
        self.design()

    def set_q(self, q):
        self.q = q
        self.design()

    def set_gain_db(self, gain_db):
        self.gain_db = gain_db
        self.design()

    def design(self):
        gain_db = self.gain_db
        q = self.q
        # V and K are evaluated for every type, as the plug-in does.
        V = math.pow(10.0, math.fabs(gain_db) / 20.0)
        K = math.tan(self.frequency * _PI)
        t = self.type
        if t < 0 or t > 6:
            # An unknown type (negative ones included, as the plug-in tests
            # it unsigned) keeps the previous coefficients.
            return
        K2 = K * K
        if t <= 3:
            r = K / q
            n = 1.0 / ((r + 1.0) + K2)
            km1 = K2 - 1.0
            a1 = (km1 + km1) * n
            a2 = ((1.0 - r) + K2) * n
            if t == BIQUAD_LOWPASS:
                b0 = K2 * n
                b1 = b0 + b0
                b2 = b0
            elif t == BIQUAD_HIGHPASS:
                b0 = n
                b1 = n * -2.0
                b2 = n
            elif t == BIQUAD_BANDPASS:
                b0 = r * n
                b1 = 0.0
                b2 = -b0
            else:  # notch
                b0 = (K2 + 1.0) * n
                b1 = (km1 + km1) * n
                b2 = b0
        else:
            k = (1.0 / q) * K
            v = (V / q) * K
            boost = gain_db >= 0.0  # NaN compares false: cut branch
            if t == BIQUAD_PEAK:
                km1 = K2 - 1.0
                if boost:
                    n = 1.0 / ((k + 1.0) + K2)
                    b0 = ((v + 1.0) + K2) * n
                    b1 = (km1 + km1) * n
                    b2 = ((1.0 - v) + K2) * n
                    a1 = b1
                    a2 = ((1.0 - k) + K2) * n
                else:
                    n = 1.0 / ((v + 1.0) + K2)
                    b0 = ((k + 1.0) + K2) * n
                    b1 = (km1 + km1) * n
                    b2 = ((1.0 - k) + K2) * n
                    a1 = b1
                    a2 = ((1.0 - v) + K2) * n
            elif t == BIQUAD_LOW_SHELF:
                W = (K * V) * K
                km1 = K2 - 1.0
                wm1 = W - 1.0
                if boost:
                    n = 1.0 / ((k + 1.0) + K2)
                    b0 = ((v + 1.0) + W) * n
                    b1 = (wm1 + wm1) * n
                    b2 = ((1.0 - v) + W) * n
                    a1 = (km1 + km1) * n
                    a2 = ((1.0 - k) + K2) * n
                else:
                    n = 1.0 / ((v + 1.0) + W)
                    b0 = ((k + 1.0) + K2) * n
                    b1 = (km1 + km1) * n
                    b2 = ((1.0 - k) + K2) * n
                    a1 = (wm1 + wm1) * n
                    a2 = ((1.0 - v) + W) * n
            else:  # high shelf
                km1 = K2 - 1.0
                kmv = K2 - V
                if boost:
                    n = 1.0 / ((k + 1.0) + K2)
                    b0 = ((v + V) + K2) * n
                    b1 = (kmv + kmv) * n
                    b2 = ((V - v) + K2) * n
                    a1 = (km1 + km1) * n
                    a2 = ((1.0 - k) + K2) * n
                else:
                    n = 1.0 / ((v + V) + K2)
                    b0 = ((k + 1.0) + K2) * n
                    b1 = (km1 + km1) * n
                    b2 = ((1.0 - k) + K2) * n
                    a1 = (kmv + kmv) * n
                    a2 = ((V - v) + K2) * n
        self.b0, self.b1, self.b2, self.a1, self.a2 = b0, b1, b2, a1, a2

    def process(self, x):
        # The section's interface is single precision both ways, so a
        # cascade hands float values from section to section.
        x = f32(x)
        y = x * self.b0 + self.z1
        self.z1 = (x * self.b1 + self.z2) - y * self.a1
        self.z2 = x * self.b2 - y * self.a2
        return f32(y)


# ---------------------------------------------------------------------------
# Circuit-modelled filter networks
# ---------------------------------------------------------------------------

# Per coefficient: (A1, A0, B1, B0, C1, C0) for b0..b3.
_HPN_NUM = (
    (1.19251175512278e-17, 1.19251175512278e-11, 1.52886122451638e-15,
     1.52886122451638e-09, 9.30159168995765e-20, 9.30159168995765e-14),
    (-3.57753526536833e-17, -1.19251175512278e-11, -4.58658367354914e-15,
     -1.52886122451638e-09, -2.7904775069873e-19, -9.30159168995765e-14),
    (3.57753526536833e-17, -1.19251175512278e-11, 4.58658367354914e-15,
     -1.52886122451638e-09, 2.7904775069873e-19, -9.30159168995765e-14),
    (-1.19251175512278e-17, 1.19251175512278e-11, -1.52886122451638e-15,
     1.52886122451638e-09, -9.30159168995765e-20, 9.30159168995765e-14),
)

# Per coefficient: (D1, D2, ..., D11) for a0..a3.
_HPN_DEN = (
    (2.38507121095426e-17, 1.25370320278968e-11, 3.05781418131778e-07,
     3.05778360378751e-15, 1.52890709065889e-09, 1.19254783648923e-11,
     -1.52884593559836e-07, 1.86035554454432e-19, 9.77888736680688e-14,
     1.22317306769902e-09, 1.52890709065889e-05),
    (-7.15521363286278e-17, -1.25370320278968e-11, 3.05781418131778e-07,
     -9.17335081136254e-15, -1.52890709065889e-09, -1.19254783648923e-11,
     -1.52884593559836e-07, -5.58106663363297e-19, -9.77888736680688e-14,
     1.22317306769902e-09, 1.58672127197666e-05),
    (7.15521363286278e-17, -1.25370320278968e-11, -3.05781418131778e-07,
     9.17335081136254e-15, -1.52890709065889e-09, -1.19254783648923e-11,
     1.52884593559836e-07, 5.58106663363297e-19, -9.77888736680688e-14,
     -1.22317306769902e-09, 1.58672127197666e-05),
    (-2.38507121095426e-17, 1.25370320278968e-11, -3.05781418131778e-07,
     -3.05778360378751e-15, 1.52890709065889e-09, 1.19254783648923e-11,
     1.52884593559836e-07, -1.86035554454432e-19, 9.77888736680688e-14,
     -1.22317306769902e-09, 1.52890709065889e-05),
)


class HighpassNetwork:
    """Third-order high-pass from the circuit model, direct form I."""

    __slots__ = ('x', 'y', 'x1', 'x2', 'x3', 'y1', 'y2', 'y3',
                 'a0', 'a1', 'a2', 'a3', 'b0', 'b1', 'b2', 'b3')

    def __init__(self):
        for name in self.__slots__:
            setattr(self, name, 0.0)

    def clear_history(self):
        for name in ('x', 'y', 'x1', 'x2', 'x3', 'y1', 'y2', 'y3'):
            setattr(self, name, 0.0)

    def design(self, rate, pot):
        k = rate
        q = 1.0 - pot
        k2 = math.pow(k, 2.0)
        s = k2 * q
        t = q * k
        b = []
        for A1, A0, B1, B0, C1, C0 in _HPN_NUM:
            A = k * A1 + A0
            B = k * B1 + B0
            C = k * C1 + C0
            b.append(((k2 * A + B * s) * q + A * s) + k2 * C)
        a = []
        for D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11 in _HPN_DEN:
            outer = (((k * D1 + D2) * k + D3) * k + (k * D4 + D5) * s) * q
            middle = ((k * D1 + D6) * k + D7) * t
            cubic = ((k * D8 + D9) * k + D10) * k
            a.append(((outer + middle) + cubic) + D11)
        self.b0, self.b1, self.b2, self.b3 = b
        self.a0, self.a1, self.a2, self.a3 = a

    def process(self, inp):
        # The coefficients are never normalised: the division by a0 is part
        # of every sample, as in the circuit model's form.
        y = ((((((self.x1 * self.b1 + inp * self.b0) + self.x2 * self.b2)
                + self.b3 * self.x3) - self.y1 * self.a1) - self.y2 * self.a2)
             - self.a3 * self.y3) / self.a0
        self.x3 = self.x2
        self.x2 = self.x1
        self.x1 = inp
        self.y3 = self.y2
        self.y2 = self.y1
        self.y1 = y
        self.x = inp
        self.y = y
        return y


# (E1, E2, E3, E4, E5, E6, E7) for a0 and a2.
_LPN_A0 = (1.2899790801313e-11, 3.51890235626487e-07, 1.65381933350167e-09,
           3.51876453936525e-07, 1.00618368250242e-13, 5.4893801785915e-09,
           0.000293230378280438)
_LPN_A2 = (1.2899790801313e-11, -3.51890235626487e-07, 1.65381933350167e-09,
           -3.51876453936525e-07, 1.00618368250242e-13, -5.4893801785915e-09,
           0.000293230378280438)


class LowpassNetwork:
    """Second-order low-pass from the circuit model, direct form I."""

    __slots__ = ('x', 'y', 'x1', 'x2', 'y1', 'y2',
                 'a0', 'a1', 'a2', 'b0', 'b1', 'b2')

    def __init__(self):
        for name in self.__slots__:
            setattr(self, name, 0.0)

    def clear_history(self):
        for name in ('x', 'y', 'x1', 'x2', 'y1', 'y2'):
            setattr(self, name, 0.0)

    def design(self, rate, pot):
        k = rate
        q = 1.0 - pot
        k2 = math.pow(k, 2.0)
        t = q * k
        # The numerator of the circuit does not depend on rate or pot.
        self.b0 = 0.000293227446005978
        self.b1 = 0.000186454892011955
        self.b2 = 0.000293227446005978

        def den(E1, E2, E3, E4, E5, E6, E7):
            inner = ((k * E1 + E2) * k + k2 * (q * E3)) * q + (k * E1 + E4) * t
            return (inner + (k * E5 + E6) * k) + E7

        self.a0 = den(*_LPN_A0)
        self.a2 = den(*_LPN_A2)
        self.a1 = ((((k2 * (q * -3.30763866700334e-09)
                      - k2 * 2.5799581602626e-11) * q)
                    - k2 * (q * 2.5799581602626e-11))
                   - k2 * 2.01236736500483e-13) + 0.000186460756560875

    def process(self, inp):
        y = ((((self.x1 * self.b1 + inp * self.b0) + self.b2 * self.x2)
              - self.y1 * self.a1) - self.a2 * self.y2) / self.a0
        self.x2 = self.x1
        self.x1 = inp
        self.y2 = self.y1
        self.y1 = y
        self.x = inp
        self.y = y
        return y


# ---------------------------------------------------------------------------
# Half-band filters
# ---------------------------------------------------------------------------

# Taps at odd offsets 1, 3, 5, ... from the centre; every even offset other
# than the centre (0.5) is zero.
HALFBAND_ODD_TAPS = (
    0.317956, -0.105047, 0.061915, -0.043056, 0.032309, -0.025272, 0.020254,
    -0.01647, 0.013505, -0.011119, 0.009163, -0.007542, 0.006187, -0.005051,
    0.004099, -0.003301, 0.002635, -0.002082, 0.001627, -0.001255, 0.000954,
    -0.000713, 0.000524, -0.000377, 0.000264, -0.00018, 0.000118, -7.5e-05,
    4.5e-05, -2.5e-05, 1.2e-05, -5e-06,
)
DECIMATOR_ODD_TAPS = (
    0.316897, -0.101933, 0.056928, -0.036479, 0.0245, -0.016631, 0.011189,
    -0.007364, 0.00469, -0.002862, 0.001653, -0.000891, 0.000438, -0.000189,
    6.7e-05, -1.6e-05,
)


def _full_kernel(odd_taps):
    """Taps by offset 0..N from the centre, zeros included."""
    n = 2 * len(odd_taps)
    h = [0.0] * (n + 1)
    h[0] = 0.5
    for i, tap in enumerate(odd_taps):
        h[2 * i + 1] = tap
    return tuple(h)


HALFBAND_KERNEL = _full_kernel(HALFBAND_ODD_TAPS)     # offsets 0..64
DECIMATOR_KERNEL = _full_kernel(DECIMATOR_ODD_TAPS)   # offsets 0..32

# Non-zero taps in summation order (outermost pair first).
_HB_SUM_TAPS = tuple(HALFBAND_KERNEL[64 - j] for j in range(1, 64, 2))
_DEC_SUM_TAPS = tuple(DECIMATOR_KERNEL[32 - j] for j in range(1, 32, 2))

_isfinite = math.isfinite


class HalfbandFilter:
    """129-tap linear-phase half-band low-pass, one sample in, one out.

    The delay line is kept newest first: line[0] is d1, line[128] is d129.
    """

    __slots__ = ('offset', 'line', 'nonfinite')

    def __init__(self):
        self.offset = 1e-15
        self.line = [0.0] * 129
        self.nonfinite = 0  # calls left while a non-finite value is in line

    def reset(self):
        # The offset keeps its sign: the alternation runs on across a reset.
        self.line = [0.0] * 129
        self.nonfinite = 0

    def process(self, x):
        # The alternating offset keeps the line off denormals on silence.
        off = -self.offset
        self.offset = off
        u = x + off
        line = self.line
        line.pop()
        line.insert(0, u)
        if not _isfinite(u):
            self.nonfinite = 129
        if self.nonfinite:
            self.nonfinite -= 1
            return self._process_literal(off)
        # Zero taps contribute +-0 to a sum that starts at +0, which changes
        # nothing while every value is finite, so only the odd pairs are
        # summed here, in the same order as the full sum.
        s = reduce(add, map(mul, _HB_SUM_TAPS,
                            map(add, line[1:64:2], line[127:64:-2])), 0.0)
        s = s + 0.5 * line[64]
        return s - off

    def _process_literal(self, off):
        """Every tap, zeros included (0 * inf must give NaN here too)."""
        line = self.line
        h = HALFBAND_KERNEL
        s = 0.0
        for j in range(64):
            s = s + h[64 - j] * (line[j] + line[128 - j])
        s = s + 0.5 * line[64]
        return s - off


class HalfbandDecimator:
    """65-tap half-band decimator: two doubled-rate samples in, one out, gain 2.

    line[0] is d0 (the newest, the second sample of the last call), line[64]
    is d64.
    """

    __slots__ = ('line', 'fallen', 'nonfinite')

    def __init__(self):
        self.line = [0.0] * 65
        self.fallen = 0.0     # the older of the two values shifted out: d65
        self.nonfinite = 0

    def reset(self):
        self.line = [0.0] * 65
        self.fallen = 0.0
        self.nonfinite = 0

    def process(self, first, second):
        line = self.line
        self.fallen = line[64]
        line[0:0] = (second, first)
        del line[65:]
        if not (_isfinite(first) and _isfinite(second)):
            self.nonfinite = 34
        if self.nonfinite:
            self.nonfinite -= 1
            s = self._sum_literal()
        else:
            # Only even positions (the second samples) meet non-zero taps;
            # the first samples reach the output through the centre tap.
            s = reduce(add, map(mul, _DEC_SUM_TAPS,
                                map(add, line[2:33:2], line[64:33:-2])), 0.0)
            s = s + 0.5 * line[33]
        # The gain of 2 restores the level halved by the stuffed zeros.
        return s + s

    def _sum_literal(self):
        line = self.line
        g = DECIMATOR_KERNEL
        s = 0.0
        s = s + g[32] * (line[1] + self.fallen)
        for j in range(1, 32):
            s = s + g[32 - j] * (line[j + 1] + line[65 - j])
        return s + 0.5 * line[33]


# ---------------------------------------------------------------------------
# Parameters
# ---------------------------------------------------------------------------

K_GAIN, K_OUTPUT, K_HPF, K_LPF, K_FILTER_BYPASS, K_PREAMP_BYPASS, \
    K_MIC_PRE, K_PHASE, K_OVERSAMPLING = range(9)
NUM_PARAMS = 9

# index: (name used by the renderer, min, max, default, step, stepped)
PARAMS = (
    ('gain', 0.0, 12.0, 4.0, 1.0, True),
    ('output', -24.0, 24.0, 0.0, 0.1, False),
    ('hpf', 0.0, 4.0, 0.0, 1.0, True),
    ('lpf', 0.0, 4.0, 0.0, 1.0, True),
    ('filter', 0.0, 1.0, 0.0, 1.0, True),
    ('preamp', 0.0, 1.0, 1.0, 1.0, True),
    ('mic', 0.0, 1.0, 0.0, 1.0, True),
    ('phase', 0.0, 1.0, 0.0, 1.0, True),
    ('oversampling', 0.0, 1.0, 0.0, 1.0, True),
)
PARAM_INDEX = {p[0]: i for i, p in enumerate(PARAMS)}


def round_half_away(x):
    """Nearest integer, halves away from zero (C round()), as a double."""
    if not _isfinite(x):
        return x
    t = float(math.trunc(x))
    if math.fabs(x - t) >= 0.5:   # x - t is exact
        t += math.copysign(1.0, x)
    return math.copysign(t, x) if t == 0.0 else t


def constrain(index, v):
    """The parameter object's rule: round to the step if stepped, then clamp.

    A NaN passes through unchanged (every comparison with it is false);
    OnParamChange then ignores it.
    """
    _, lo, hi, _, step, stepped = PARAMS[index]
    if stepped:
        v = round_half_away(v / step) * step
    if v < lo:
        v = lo
    if v > hi:
        v = hi
    return v


def _trunc_int(value):
    """Conversion of a parameter value toward zero to an int32."""
    return int(value)


_HPF_POTS = (0.0, 0.6, 0.75, 0.9, 0.95)
_LPF_POTS = (1.0, 0.9992, 0.9943, 0.988, 0.97)

# Colouring sections: (member, type, f in Hz, q, gainDb), in declaration
# order, which is also the order in which they are redesigned.
COLOURING = (
    ('post_bandpass', BIQUAD_BANDPASS, 5000.0, 0.0004, 0.0),
    ('pre_low_shelf', BIQUAD_LOW_SHELF, 100.0, 0.8, -3.0),
    ('post_low_shelf', BIQUAD_LOW_SHELF, 110.0, 0.8, 3.1),
    ('pre_peak', BIQUAD_PEAK, 850.0, 0.28, 2.0),
    ('post_peak', BIQUAD_PEAK, 830.0, 0.28, -1.7),
    ('pre_high_shelf', BIQUAD_HIGH_SHELF, 4030.0, 0.28, -1.5),
    ('post_high_shelf', BIQUAD_HIGH_SHELF, 4000.0, 0.28, 1.7),
)


# ---------------------------------------------------------------------------
# The plug-in
# ---------------------------------------------------------------------------


class Corvale:
    """The processing side of the plug-in: parameters, reset, blocks."""

    def __init__(self, sample_rate):
        self.sample_rate = float(sample_rate)
        self.latency = 0  # the framework's current latency (record: 0)

        self.drive_smoother = ParamSmoother()
        self.output_smoother = ParamSmoother()
        self.gain_smoother = ParamSmoother()
        self.lpf_smoother = ParamSmoother()
        self.hpf_smoother = ParamSmoother()

        # What the parameter defaults produce, so that a block processed
        # before any parameter delivery still runs on sane values.
        self.gain_factor = 10
        self.output_gain = 1.0
        self.hpf_pot = 0.0
        self.lpf_pot = 1.0
        self.oversample_factor = 0
        self.phase_flip = 0
        self.preamp_in = 1
        self.filter_in = 0
        self.mic_pre = 0
        self.oversample_latency = 0
        self.lowpass_latency = 0

        self.anti_denormal = 1e-15

        # Whether the stages that run only in some settings ran in the last
        # block with frames: oversampling, low-pass, fixed high-pass.
        self.stages_ran = (False, False, False)

        # [channel][0] interpolation, [channel][1] decimation
        self.halfband = [[HalfbandFilter(), HalfbandFilter()],
                         [HalfbandFilter(), HalfbandFilter()]]
        self.lowpass_decimator = [HalfbandDecimator(), HalfbandDecimator()]
        self.lowpass_net = [LowpassNetwork(), LowpassNetwork()]
        self.highpass_net = [HighpassNetwork(), HighpassNetwork()]
        self.highpass_fixed = [HighpassNetwork(), HighpassNetwork()]
        for name, _, _, _, _ in COLOURING:
            setattr(self, name, [Biquad(), Biquad()])

        self.param_values = [constrain(i, p[3]) for i, p in enumerate(PARAMS)]

    # -- parameters --------------------------------------------------------

    def set_param(self, index, value):
        """The framework's set: store the constrained value."""
        self.param_values[index] = constrain(index, value)

    def on_param_change(self, index):
        if not 0 <= index < NUM_PARAMS:
            return
        value = self.param_values[index]
        if value != value:
            # A NaN value carries no position: keep the current state.
            return
        if index == K_OUTPUT:
            self.output_gain = math.pow(10.0, value / 20.0)
            return
        pos = _trunc_int(value)
        if index == K_GAIN:
            if 0 <= pos <= 12:
                # Truncated to an integer factor on purpose: step 1 gives 1.
                self.gain_factor = int(math.pow(10.0, 0.25 * float(pos)))
        elif index == K_HPF:
            if 0 <= pos <= 4:
                self.hpf_pot = _HPF_POTS[pos]
        elif index == K_LPF:
            if pos == 0:
                self.lowpass_latency = 0
                self.lpf_pot = 1.0
            elif 1 <= pos <= 4:
                self.lpf_pot = _LPF_POTS[pos]
                self.lowpass_latency = 17
        elif index == K_FILTER_BYPASS:
            if pos in (0, 1):
                self.filter_in = pos
        elif index == K_PREAMP_BYPASS:
            if pos in (0, 1):
                self.preamp_in = pos
        elif index == K_MIC_PRE:
            self.mic_pre = pos
        elif index == K_PHASE:
            self.phase_flip = pos
        elif index == K_OVERSAMPLING:
            if pos == 0:
                self.oversample_factor = 0
                self.oversample_latency = 0
            elif pos == 1:
                self.oversample_factor = 2
                self.oversample_latency = 64

    def on_reset(self):
        for dec in self.lowpass_decimator:
            dec.reset()
        for stage in (0, 1):
            for ch in (0, 1):
                self.halfband[ch][stage].reset()
        self.drive_smoother.snap(math.pow(10.0, -2.0))
        self.output_smoother.snap(self.output_gain)
        self.gain_smoother.snap(float(self.gain_factor))
        self.hpf_smoother.snap(self.hpf_pot)
        self.lpf_smoother.snap(self.lpf_pot)
        # Biquads, networks and the anti-denormal offset run on untouched.

    def current_latency(self):
        return (self.filter_in * self.lowpass_latency
                + self.oversample_latency * self.preamp_in)

    # -- saturation --------------------------------------------------------

    def _shape(self, x, doubled, k):
        """One shaper evaluation: two gain-smoother steps, drive, voicing.

        The drive uses the second smoother step and the make-up division the
        first, so that small signals leave at the level they came in.
        """
        gs = self.gain_smoother
        target = float(self.gain_factor)
        g1 = gs.step(target)
        g2 = gs.step(target)
        if doubled:
            # twice the input: makes up for the zero stuffing ahead of it
            A = ((x + x) * k) * g2
        else:
            A = (k * x) * g2
        A2 = A * A
        A3 = A * A2
        A4 = A * A3
        if self.mic_pre == 0:
            s = math.tanh(A) - (0.1 * math.tanh(A3) - 0.6 * math.tanh(A4))
        else:
            A7 = ((A4 * A) * A) * A
            s = ((math.tanh(A) - (0.05 * math.tanh(A2) + 0.7 * math.tanh(A3)))
                 + 0.6 * math.atan(A7))
        return (s / g1) / k

    # -- block processing --------------------------------------------------

    def _refresh(self, fs):
        """Block-rate retuning and redesign; states are never cleared."""
        for sm in (self.lpf_smoother, self.hpf_smoother, self.output_smoother,
                   self.gain_smoother, self.drive_smoother):
            sm.retune(fs)
        rate = fs + fs
        self.lowpass_net[0].design(rate, self.lpf_smoother.step(self.lpf_pot))
        self.lowpass_net[1].design(rate, self.lpf_smoother.step(self.lpf_pot))
        self.highpass_net[0].design(rate, self.hpf_smoother.step(self.hpf_pot))
        self.highpass_net[1].design(rate, self.hpf_smoother.step(self.hpf_pot))
        self.highpass_fixed[0].design(rate, 0.0)
        self.highpass_fixed[1].design(rate, 0.0)
        for name, type_, f, q, gain_db in COLOURING:
            for section in getattr(self, name):
                section.set(type_, f / fs, q, gain_db)

    def _clear_stages_switched_back_in(self):
        """A stage idle since some earlier block starts again from silence,
        rather than playing out what it held when it stopped."""
        running = (self.oversample_factor > 0, self.lpf_pot != 1.0,
                   self.filter_in == 0)
        was = self.stages_ran
        if running[0] and not was[0]:
            for ch in (0, 1):
                self.halfband[ch][0].reset()
                self.halfband[ch][1].reset()
        if running[1] and not was[1]:
            for ch in (0, 1):
                self.lowpass_net[ch].clear_history()
                self.lowpass_decimator[ch].reset()
        if running[2] and not was[2]:
            for ch in (0, 1):
                self.highpass_fixed[ch].clear_history()
        self.stages_ran = running

    def process_block(self, inputs, outputs, n_frames):
        fs = self.sample_rate
        self._refresh(fs)
        if n_frames >= 1:
            self._clear_stages_switched_back_in()
            self._run(inputs, outputs, n_frames)
        latency = self.current_latency()
        if latency != self.latency:
            self.latency = latency
        return self.latency

    def _run(self, inputs, outputs, n_frames):
        in_l, in_r = inputs[0], inputs[1]
        out_l, out_r = outputs[0], outputs[1]
        drive_target = math.pow(10.0, -2.0)
        drive = self.drive_smoother
        output_sm = self.output_smoother
        shape = self._shape
        pls_l, pls_r = self.pre_low_shelf
        ppk_l, ppk_r = self.pre_peak
        phs_l, phs_r = self.pre_high_shelf
        qls_l, qls_r = self.post_low_shelf
        qpk_l, qpk_r = self.post_peak
        qhs_l, qhs_r = self.post_high_shelf
        qbp_l, qbp_r = self.post_bandpass
        hb_up_l, hb_dn_l = self.halfband[0]
        hb_up_r, hb_dn_r = self.halfband[1]
        fix_l, fix_r = self.highpass_fixed
        hpn_l, hpn_r = self.highpass_net
        lpn_l, lpn_r = self.lowpass_net
        dec_l, dec_r = self.lowpass_decimator
        isfinite = _isfinite
        isinf = math.isinf

        for i in range(n_frames):
            # 1. drive scale of this sample, once for both channels
            k = drive.step(drive_target)

            # 2. offset and entry into single precision.  A sample that is
            # not a finite float (or would overflow float with the offset)
            # enters as silence rather than poisoning every filter state.
            ad = -self.anti_denormal
            self.anti_denormal = ad
            x_l = in_l[i]
            x_r = in_r[i]
            if isfinite(x_l):
                e_l = f32(x_l + ad)
                if isinf(e_l):
                    e_l = 0.0
            else:
                e_l = 0.0
            if isfinite(x_r):
                e_r = f32(x_r + ad)
                if isinf(e_r):
                    e_r = 0.0
            else:
                e_r = 0.0

            # 3. input colouring
            pre_l = phs_l.process(ppk_l.process(pls_l.process(e_l)))
            pre_r = phs_r.process(ppk_r.process(pls_r.process(e_r)))

            # 4. saturation: oversampled path first, then the base rate,
            # which always runs so the gain smoother advances the same way.
            if self.oversample_factor > 0:
                os_l = os_r = 0.0
                for j in range(self.oversample_factor):
                    if j == 0:
                        up_l = hb_up_l.process(pre_l)
                        up_r = hb_up_r.process(pre_r)
                    else:
                        up_l = hb_up_l.process(0.0)
                        up_r = hb_up_r.process(0.0)
                    su_l = shape(up_l, True, k)
                    su_r = shape(up_r, True, k)
                    down_l = hb_dn_l.process(su_l)
                    down_r = hb_dn_r.process(su_r)
                    if j == 0:
                        os_l = down_l
                        os_r = down_r
            base_l = shape(pre_l, False, k)
            base_r = shape(pre_r, False, k)
            if self.oversample_factor != 0:
                sh_l, sh_r = os_l, os_r
            else:
                sh_l, sh_r = base_l, base_r
            if self.preamp_in != 0:
                st_l, st_r = sh_l, sh_r
            else:
                st_l, st_r = pre_l, pre_r

            # 5. polarity
            if self.phase_flip != 0:
                st_l = -st_l
                st_r = -st_r

            # 6. filter section
            filter_in = self.filter_in
            if filter_in == 0:
                fx_l = fix_l.process(st_l)
                fx_r = fix_r.process(st_r)
            else:
                fx_l, fx_r = st_l, st_r
            hp_l = hpn_l.process(fx_l)
            hp_r = hpn_r.process(fx_r)
            # Decided on the target, not the gliding pot: the low-pass path
            # switches in at once.
            if self.lpf_pot == 1.0:
                sec_l, sec_r = hp_l, hp_r
            else:
                lr_l = lpn_l.process(hp_l)
                lr_r = lpn_r.process(hp_r)
                lz_l = lpn_l.process(0.0)
                lz_r = lpn_r.process(0.0)
                sec_l = dec_l.process(lr_l, lz_l)
                sec_r = dec_r.process(lr_r, lz_r)

            # 7. output trim, one smoother step per channel
            if filter_in != 0:
                tr_l = output_sm.step(self.output_gain) * sec_l
                tr_r = output_sm.step(self.output_gain) * sec_r
            else:
                tr_l = output_sm.step(self.output_gain) * fx_l
                tr_r = output_sm.step(self.output_gain) * fx_r

            # 8. output colouring
            po_l = qbp_l.process(qhs_l.process(qpk_l.process(qls_l.process(tr_l))))
            po_r = qbp_r.process(qhs_r.process(qpk_r.process(qls_r.process(tr_r))))

            # 9. output write; full bypass hands back the input as it came
            if self.preamp_in + self.filter_in != 0:
                out_l[i] = po_l - ad
                out_r[i] = po_r - ad
            else:
                out_l[i] = x_l - ad
                out_r[i] = x_r - ad


# ---------------------------------------------------------------------------
# Host driver: how the command-line renderer drives the plug-in
# ---------------------------------------------------------------------------


def render(sample_rate, channels, block_size, params=None, events=(),
           on_latency=None):
    """Render one or two channels of single-precision input.

    params: {index: value} overriding the defaults before the first block.
    events: iterable of (block, index, value), applied before their block in
            the given order.
    on_latency: optional callback(block, latency) called when the latency
            reported after a block differs from the previous report.
    Returns (outputs, latency_changes): one list of doubles per input
    channel, and the list of (block, latency) changes.
    """
    if block_size < 1:
        raise ValueError('block size must be at least 1')
    if len(channels) not in (1, 2):
        raise ValueError('one or two channels expected')
    plug = Corvale(sample_rate)
    for index in range(NUM_PARAMS):
        value = PARAMS[index][3]
        if params and index in params:
            value = params[index]
        plug.set_param(index, value)
    for index in range(NUM_PARAMS):
        plug.on_param_change(index)
    plug.on_reset()

    by_block = {}
    for block, index, value in events:
        by_block.setdefault(block, []).append((index, value))

    n = len(channels[0])
    left = channels[0]
    right = channels[1] if len(channels) == 2 else None
    out_l = []
    out_r = []
    changes = []
    reported = plug.latency
    block = 0
    for start in range(0, n, block_size):
        for index, value in by_block.get(block, ()):
            plug.set_param(index, value)
            plug.on_param_change(index)
        m = min(block_size, n - start)
        in_l = left[start:start + m]
        in_r = right[start:start + m] if right is not None else [0.0] * m
        o_l = [0.0] * m
        o_r = [0.0] * m
        latency = plug.process_block((in_l, in_r), (o_l, o_r), m)
        if latency != reported:
            reported = latency
            changes.append((block, latency))
            if on_latency:
                on_latency(block, latency)
        out_l.extend(o_l)
        out_r.extend(o_r)
        block += 1
    outputs = [out_l] if right is None else [out_l, out_r]
    return outputs, changes


# ---------------------------------------------------------------------------
# WAV files
# ---------------------------------------------------------------------------

_FLOAT_SUBTYPE_TAIL = b'\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71'


def read_wav_float32(path):
    """Read a 32-bit IEEE float WAV. Returns (rate, [channel lists])."""
    with open(path, 'rb') as fh:
        data = fh.read()
    if len(data) < 12 or data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise ValueError('%s: not a RIFF/WAVE file' % path)
    pos = 12
    fmt = None
    body = None
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack_from('<I', data, pos + 4)[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt = chunk
        elif cid == b'data':
            body = chunk
            if fmt is not None:
                break
        pos += 8 + size + (size & 1)
    if fmt is None or len(fmt) < 16:
        raise ValueError('%s: no fmt chunk' % path)
    if body is None:
        raise ValueError('%s: no data chunk' % path)
    tag, nch, rate, _, _, bits = struct.unpack_from('<HHIIHH', fmt, 0)
    if tag == 0xFFFE:
        if len(fmt) < 40:
            raise ValueError('%s: short extensible fmt chunk' % path)
        sub_tag = struct.unpack_from('<H', fmt, 24)[0]
        if sub_tag != 3 or fmt[26:40] != _FLOAT_SUBTYPE_TAIL:
            raise ValueError('%s: extensible WAV is not IEEE float' % path)
    elif tag != 3:
        raise ValueError('%s: format tag %d is not IEEE float' % (path, tag))
    if bits != 32:
        raise ValueError('%s: %d-bit samples, 32-bit float expected' % (path, bits))
    if nch not in (1, 2):
        raise ValueError('%s: %d channels, mono or stereo expected' % (path, nch))
    frames = len(body) // (4 * nch)
    samples = array('f')
    samples.frombytes(body[:frames * 4 * nch])
    if sys.byteorder != 'little':
        samples.byteswap()
    return rate, [samples[c::nch].tolist() for c in range(nch)]


def write_wav_float64(path, rate, channels):
    """Write 64-bit IEEE float samples (format tag 3) with a fact chunk."""
    nch = len(channels)
    frames = len(channels[0])
    inter = array('d', bytes(8 * frames * nch))
    for c, ch in enumerate(channels):
        inter[c::nch] = array('d', ch)
    if sys.byteorder != 'little':
        inter.byteswap()
    payload = inter.tobytes()
    fmt = struct.pack('<HHIIHHH', 3, nch, rate, rate * nch * 8, nch * 8, 64, 0)
    fact = struct.pack('<I', frames)
    riff_size = 4 + (8 + len(fmt)) + (8 + len(fact)) + (8 + len(payload))
    with open(path, 'wb') as fh:
        fh.write(b'RIFF' + struct.pack('<I', riff_size) + b'WAVE')
        fh.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
        fh.write(b'fact' + struct.pack('<I', len(fact)) + fact)
        fh.write(b'data' + struct.pack('<I', len(payload)) + payload)


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------


def _param_index(text):
    key = text.strip().lower()
    if key in PARAM_INDEX:
        return PARAM_INDEX[key]
    index = int(key)
    if not 0 <= index < NUM_PARAMS:
        raise ValueError('parameter index %d out of range' % index)
    return index


def parse_automation(lines):
    """Lines 'BLOCK,NAME,VALUE'; '#' starts a comment. Returns events."""
    events = []
    for lineno, raw in enumerate(lines, 1):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        fields = [f.strip() for f in line.split(',')]
        if len(fields) != 3:
            raise ValueError('automation line %d: expected BLOCK,NAME,VALUE' % lineno)
        block = int(fields[0])
        if block < 0:
            raise ValueError('automation line %d: negative block' % lineno)
        events.append((block, _param_index(fields[1]), float(fields[2])))
    return events


def main(argv=None):
    ap = argparse.ArgumentParser(
        description='Render a 32-bit float WAV through the Corvale reference '
                    'model into a 64-bit float WAV.')
    ap.add_argument('input')
    ap.add_argument('output')
    ap.add_argument('--block', type=int, default=512,
                    help='block size in frames (default 512)')
    ap.add_argument('--param', action='append', default=[],
                    metavar='INDEX=VALUE',
                    help='initial parameter value; INDEX is 0..8 or a name '
                         '(gain, output, hpf, lpf, filter, preamp, mic, '
                         'phase, oversampling)')
    ap.add_argument('--automation', metavar='FILE',
                    help='parameter changes, one BLOCK,NAME,VALUE a line')
    ap.add_argument('--verbose', '-v', action='store_true',
                    help='report latency changes on stderr')
    args = ap.parse_args(argv)
    if args.block < 1:
        ap.error('--block must be at least 1')

    params = {}
    for item in args.param:
        if '=' not in item:
            ap.error('--param expects INDEX=VALUE, got %r' % item)
        key, value = item.split('=', 1)
        try:
            params[_param_index(key)] = float(value)
        except ValueError as exc:
            ap.error('--param %s: %s' % (item, exc))

    events = []
    if args.automation:
        with open(args.automation) as fh:
            try:
                events = parse_automation(fh)
            except ValueError as exc:
                ap.error('%s: %s' % (args.automation, exc))

    rate, channels = read_wav_float32(args.input)

    def report(block, latency):
        if args.verbose:
            sys.stderr.write('latency %d after block %d\n' % (latency, block))

    outputs, _ = render(rate, channels, args.block, params, events, report)
    write_wav_float64(args.output, rate, outputs)
    return 0


if __name__ == '__main__':
    sys.exit(main())
