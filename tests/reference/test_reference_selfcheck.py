#!/usr/bin/env python3
"""Checks the reference model against the published reference numbers.

If the model misreads a formula (a constant, an operand order, a tap, a
smoother step) one of these fails, so a mismatch with the plug-in can be
blamed on the plug-in rather than on the model.

Run: python3 -m unittest test_reference_selfcheck   (from this folder)
"""

import cmath
import math
import os
import struct
import sys
import tempfile
import unittest
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import corvale_ref as ref  # noqa: E402


def response(b, a, w):
    """Complex response of sum(b z^-n) / sum(a z^-n) at angle w."""
    z = cmath.exp(-1j * w)
    num = sum(c * z ** n for n, c in enumerate(b))
    den = sum(c * z ** n for n, c in enumerate(a))
    return num / den


def db(x):
    return 20.0 * math.log10(abs(x))


def hp_coeffs(net):
    return (net.b0, net.b1, net.b2, net.b3), (net.a0, net.a1, net.a2, net.a3)


def lp_coeffs(net):
    return (net.b0, net.b1, net.b2), (net.a0, net.a1, net.a2)


def bq_coeffs(bq):
    return (bq.b0, bq.b1, bq.b2), (1.0, bq.a1, bq.a2)


def vars_of(obj):
    return [getattr(obj, name) for name in obj.__slots__]


def find_drop(mag_db, level, lo, hi):
    """Frequency in (lo, hi) where mag_db crosses level; mag_db monotonic."""
    flo = mag_db(lo) - level
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        fm = mag_db(mid) - level
        if (fm < 0) == (flo < 0):
            lo, flo = mid, fm
        else:
            hi = mid
    return 0.5 * (lo + hi)


class SmootherTests(unittest.TestCase):
    def test_pole_for_rate(self):
        for fs, pole in ((44100, 0.86721), (48000, 0.87731), (96000, 0.93665)):
            with self.subTest(fs=fs):
                sm = ref.ParamSmoother()
                sm.retune(fs)
                self.assertAlmostEqual(sm.a, pole, places=5)
                self.assertEqual(sm.b, 1.0 - sm.a)

    def test_construction(self):
        sm = ref.ParamSmoother()
        self.assertEqual(sm.a, math.exp(-math.pi / 120))
        self.assertEqual(sm.z, 0.0)

    def test_step_and_flush(self):
        sm = ref.ParamSmoother()
        sm.retune(48000)
        sm.z = 0.25
        self.assertEqual(sm.step(1.0), 1.0 * sm.b + 0.25 * sm.a)
        # zero and subnormal states become +0, normal ones are kept
        for start, expect_zero in ((1e-310, True), (-1e-310, True),
                                   (-0.0, True), (1e-300, False)):
            with self.subTest(start=start):
                sm.z = start
                z = sm.step(0.0)
                if expect_zero:
                    self.assertEqual(struct.pack('<d', z), struct.pack('<d', 0.0))
                else:
                    self.assertNotEqual(z, 0.0)


class ParameterTests(unittest.TestCase):
    def test_constrain(self):
        cases = ((ref.K_HPF, 2.6, 3.0), (ref.K_HPF, 2.5, 3.0),
                 (ref.K_GAIN, -1.0, 0.0), (ref.K_GAIN, 6.5, 7.0),
                 (ref.K_GAIN, 0.49999999999999994, 0.0),
                 (ref.K_OUTPUT, 30.0, 24.0), (ref.K_OUTPUT, 0.04, 0.04),
                 (ref.K_OUTPUT, -100.0, -24.0), (ref.K_PHASE, 0.49, 0.0),
                 (ref.K_PHASE, 0.5, 1.0), (ref.K_LPF, math.inf, 4.0))
        for index, value, expected in cases:
            with self.subTest(index=index, value=value):
                self.assertEqual(ref.constrain(index, value), expected)

    def test_defaults(self):
        plug = ref.Corvale(48000)
        self.assertEqual(plug.param_values, [4, 0, 0, 0, 0, 1, 0, 0, 0])
        before = (plug.gain_factor, plug.output_gain, plug.hpf_pot,
                  plug.lpf_pot, plug.preamp_in, plug.filter_in)
        for index in range(ref.NUM_PARAMS):
            plug.on_param_change(index)
        after = (plug.gain_factor, plug.output_gain, plug.hpf_pot,
                 plug.lpf_pot, plug.preamp_in, plug.filter_in)
        self.assertEqual(before, after)
        self.assertEqual(after, (10, 1.0, 0.0, 1.0, 1, 0))

    def test_gain_factors(self):
        plug = ref.Corvale(48000)
        factors = []
        for step in range(13):
            plug.set_param(ref.K_GAIN, step)
            plug.on_param_change(ref.K_GAIN)
            factors.append(plug.gain_factor)
        self.assertEqual(factors,
                         [1, 1, 3, 5, 10, 17, 31, 56, 100, 177, 316, 562, 1000])

    def test_mapped_state(self):
        cases = (
            (ref.K_OUTPUT, 0.0, 'output_gain', 1.0),
            (ref.K_OUTPUT, -24.0, 'output_gain', math.pow(10, -1.2)),
            (ref.K_OUTPUT, 24.0, 'output_gain', math.pow(10, 1.2)),
            (ref.K_HPF, 1, 'hpf_pot', 0.6), (ref.K_HPF, 4, 'hpf_pot', 0.95),
            (ref.K_LPF, 0, 'lpf_pot', 1.0), (ref.K_LPF, 0, 'lowpass_latency', 0),
            (ref.K_LPF, 2, 'lpf_pot', 0.9943), (ref.K_LPF, 3, 'lowpass_latency', 17),
            (ref.K_OVERSAMPLING, 1, 'oversample_factor', 2),
            (ref.K_OVERSAMPLING, 1, 'oversample_latency', 64),
            (ref.K_PREAMP_BYPASS, 0, 'preamp_in', 0),
            (ref.K_FILTER_BYPASS, 1, 'filter_in', 1),
            (ref.K_MIC_PRE, 1, 'mic_pre', 1), (ref.K_PHASE, 1, 'phase_flip', 1),
        )
        for index, value, member, expected in cases:
            with self.subTest(index=index, value=value, member=member):
                plug = ref.Corvale(48000)
                plug.set_param(index, value)
                plug.on_param_change(index)
                self.assertEqual(getattr(plug, member), expected)

    def test_nan_changes_nothing(self):
        plug = ref.Corvale(48000)
        before = dict(vars(plug))
        for index in range(ref.NUM_PARAMS):
            plug.set_param(index, math.nan)
            plug.on_param_change(index)
        for name in ('gain_factor', 'output_gain', 'hpf_pot', 'lpf_pot',
                     'oversample_factor', 'phase_flip', 'preamp_in',
                     'filter_in', 'mic_pre', 'oversample_latency',
                     'lowpass_latency'):
            self.assertEqual(getattr(plug, name), before[name], name)

    def test_latency(self):
        # (filter, lpf, preamp, oversampling) -> latency
        cases = (((0, 0, 1, 0), 0), ((1, 2, 1, 0), 17), ((0, 2, 1, 0), 0),
                 ((0, 0, 1, 1), 64), ((0, 0, 0, 1), 0), ((1, 4, 1, 1), 81),
                 ((1, 0, 1, 1), 64))
        for (filt, lpf, pre, over), expected in cases:
            with self.subTest(filter=filt, lpf=lpf, preamp=pre, over=over):
                params = {ref.K_FILTER_BYPASS: filt, ref.K_LPF: lpf,
                          ref.K_PREAMP_BYPASS: pre, ref.K_OVERSAMPLING: over}
                _, changes = ref.render(48000, [[0.0] * 8], 4, params)
                self.assertEqual(changes[-1][1] if changes else 0, expected)


class BiquadTests(unittest.TestCase):
    REFERENCE = (
        # type, f (Hz), q, gainDb: b0, b1, b2, a1, a2 at 48000 Hz
        ((2, 5000, 0.0004, 0),
         (0.998687581, 0, -0.998687581, -0.00208242399, -0.997375162)),
        ((5, 100, 0.8, -3),
         (0.996646176, -1.97694817, 0.980471383, -1.97691324, 0.977152497)),
        ((4, 850, 0.28, 2),
         (1.04284404, -1.65874198, 0.626218655, -1.65874198, 0.669062694)),
        ((6, 4030, 0.28, -1.5),
         (0.846199266, -0.770081585, 0.0450418878, -0.926663103, 0.0478226718)),
    )

    def test_reference_designs(self):
        for (t, f, q, g), expected in self.REFERENCE:
            with self.subTest(type=t, f=f):
                bq = ref.Biquad(t, f / 48000, q, g)
                got = (bq.b0, bq.b1, bq.b2, bq.a1, bq.a2)
                self.assertEqual(['%.9g' % v for v in got],
                                 ['%.9g' % v for v in expected])

    def test_lowpass_example(self):
        bq = ref.Biquad(0, 0.25, 0.707, 0)
        self.assertEqual('%.9g' % bq.b0, '0.292874896')
        self.assertEqual(bq.b2, bq.b0)
        self.assertEqual('%.9g' % bq.b1, '0.585749793')
        self.assertEqual('%.9g' % bq.a2, '0.171499586')
        self.assertTrue(0 < -bq.a1 < 2e-16)
        self.assertAlmostEqual(abs(response(*bq_coeffs(bq), math.pi / 2)),
                               0.707, places=6)

    def test_default_is_float_passthrough(self):
        bq = ref.Biquad()
        for x in (0.1, -1.0 / 3.0, 1e-40, 123456.789):
            self.assertEqual(bq.process(x), struct.unpack('<f', struct.pack('<f', x))[0])

    def test_designed_section_is_single_precision_both_ways(self):
        a = ref.Biquad(4, 850 / 48000, 0.28, 2.0)
        b = ref.Biquad(4, 850 / 48000, 0.28, 2.0)
        for i in range(100):
            x = math.sin(i * 0.7) / 3.0
            y = a.process(x)
            self.assertEqual(y, ref.f32(y))
            self.assertEqual(y, b.process(ref.f32(x)))

    def test_zero_gain_is_identity(self):
        for t in (4, 5, 6):
            with self.subTest(type=t):
                bq = ref.Biquad(t, 1000 / 48000, 0.28, 0.0)
                self.assertAlmostEqual(bq.b0, 1.0, places=15)
                self.assertAlmostEqual(bq.b1, bq.a1, places=15)
                self.assertAlmostEqual(bq.b2, bq.a2, places=15)

    def test_cut_undoes_boost(self):
        for t in (4, 5, 6):
            with self.subTest(type=t):
                boost = ref.Biquad(t, 850 / 48000, 0.28, 6.0)
                cut = ref.Biquad(t, 850 / 48000, 0.28, -6.0)
                for w in (0.0, 0.01, 0.3, 1.0, 2.5, math.pi):
                    h = response(*bq_coeffs(boost), w) * response(*bq_coeffs(cut), w)
                    self.assertAlmostEqual(abs(h), 1.0, places=12)

    def test_edge_gains(self):
        V = math.pow(10, 4.0 / 20)
        # type, gainDb, gain at DC, gain at the Nyquist frequency
        cases = ((4, 4.0, 1.0, 1.0), (5, 4.0, V, 1.0), (5, -4.0, 1 / V, 1.0),
                 (6, 4.0, 1.0, V), (6, -4.0, 1.0, 1 / V), (2, 0.0, 0.0, 0.0))
        for t, g, dc, nyq in cases:
            with self.subTest(type=t, gain=g):
                bq = ref.Biquad(t, 2000 / 48000, 0.5, g)
                self.assertAlmostEqual(abs(response(*bq_coeffs(bq), 0.0)), dc, places=9)
                self.assertAlmostEqual(abs(response(*bq_coeffs(bq), math.pi)), nyq, places=9)
        peak = ref.Biquad(4, 0.1, 0.5, 4.0)
        self.assertAlmostEqual(abs(response(*bq_coeffs(peak), 0.2 * math.pi)), V, places=9)
        band = ref.Biquad(2, 0.1, 0.5, 0.0)
        self.assertAlmostEqual(abs(response(*bq_coeffs(band), 0.2 * math.pi)), 1.0, places=9)

    def test_unknown_type_keeps_coefficients(self):
        for bad in (7, -1):
            with self.subTest(type=bad):
                bq = ref.Biquad(4, 0.1, 0.5, 3.0)
                before = (bq.b0, bq.b1, bq.b2, bq.a1, bq.a2)
                bq.set_type(bad)
                self.assertEqual(bq.type, bad)
                self.assertEqual((bq.b0, bq.b1, bq.b2, bq.a1, bq.a2), before)

    def test_redesign_keeps_state(self):
        a = ref.Biquad(5, 100 / 48000, 0.8, -3.0)
        b = ref.Biquad(5, 100 / 48000, 0.8, -3.0)
        for i in range(50):
            x = math.sin(i * 0.3)
            b.set(5, 100 / 48000, 0.8, -3.0)
            self.assertEqual(a.process(x), b.process(x))


class NetworkTests(unittest.TestCase):
    HP_TABLE = (
        # pot: dB at 20, 45, 70, 100, 160, 360, 1000 Hz; -3 dB point (Hz)
        (0.0, (-0.37, -0.01, 0.00, 0.00, 0.00, 0.00, 0.00), 11),
        (0.6, (-6.71, -0.55, -0.09, -0.02, 0.00, 0.00, 0.00), 28),
        (0.75, (-13.87, -2.75, -0.58, -0.14, -0.02, -0.01, -0.01), 44),
        (0.9, (-28.87, -14.90, -7.82, -3.42, -0.70, -0.03, -0.02), 104),
        (0.95, (-39.70, -25.61, -17.98, -11.98, -5.09, -0.35, -0.03), 194),
    )
    HP_FREQS = (20, 45, 70, 100, 160, 360, 1000)
    LP_TABLE = (
        # pot: dB at 1, 2, 4, 6, 8, 12, 16 kHz; -3 dB point (kHz)
        (0.9992, (0.01, 0.05, 0.15, 0.19, -0.08, -2.74, -7.94), 12.25),
        (0.9943, (0.03, 0.10, 0.21, -0.39, -2.38, -8.76, -15.29), 8.45),
        (0.988, (0.06, 0.19, -0.24, -3.09, -7.34, -15.21, -21.89), 5.96),
        (0.97, (0.18, -0.08, -6.05, -12.97, -18.35, -26.48, -33.13), 3.19),
    )
    LP_FREQS = (1000, 2000, 4000, 6000, 8000, 12000, 16000)

    def test_highpass_table(self):
        for pot, row, corner in self.HP_TABLE:
            with self.subTest(pot=pot):
                net = ref.HighpassNetwork()
                net.design(96000.0, pot)
                coeffs = hp_coeffs(net)

                def mag(f):
                    return db(response(*coeffs, 2 * math.pi * f / 48000))
                for f, expected in zip(self.HP_FREQS, row):
                    self.assertAlmostEqual(mag(f), expected, delta=0.0051, msg=f)
                # the corners are quoted coarsely (read off a grid)
                drop = find_drop(mag, mag(1000) - 3.0, 1.0, 1000.0)
                self.assertAlmostEqual(drop, corner, delta=1.0)

    def test_highpass_dc_and_nyquist(self):
        for rate in (88200.0, 96000.0, 192000.0):
            for pot in (0.0, 0.6, 0.95):
                with self.subTest(rate=rate, pot=pot):
                    net = ref.HighpassNetwork()
                    net.design(rate, pot)
                    b, a = hp_coeffs(net)
                    # double zero at DC: the numerator sums to rounding noise
                    self.assertLess(abs(sum(b)), 1e-14 * max(map(abs, b)))
                    nyq = (b[0] - b[1] + b[2] - b[3]) / (a[0] - a[1] + a[2] - a[3])
                    self.assertAlmostEqual(nyq, 0.49999, places=5)

    def test_highpass_settling(self):
        for pot in (0.0, 0.75, 0.95):
            with self.subTest(pot=pot):
                dc, alt = ref.HighpassNetwork(), ref.HighpassNetwork()
                dc.design(96000.0, pot)
                alt.design(96000.0, pot)
                for i in range(40000):
                    y_dc = dc.process(1.0)
                    y_alt = alt.process(1.0 if i % 2 == 0 else -1.0)
                self.assertLess(abs(y_dc), 1e-10)
                self.assertAlmostEqual(abs(y_alt), 0.49999, places=5)

    def test_highpass_top_octave(self):
        net = ref.HighpassNetwork()
        net.design(96000.0, 0.0)
        coeffs = hp_coeffs(net)
        for f, expected in ((10000, -0.07), (20000, -1.28), (22000, -3.10)):
            self.assertAlmostEqual(db(response(*coeffs, 2 * math.pi * f / 48000)),
                                   expected, delta=0.0051)

    def test_lowpass_table(self):
        for pot, row, corner in self.LP_TABLE:
            with self.subTest(pot=pot):
                net = ref.LowpassNetwork()
                net.design(96000.0, pot)
                coeffs = lp_coeffs(net)

                def mag(f):
                    return db(response(*coeffs, 2 * math.pi * f / 96000))
                for f, expected in zip(self.LP_FREQS, row):
                    self.assertAlmostEqual(mag(f), expected, delta=0.0051, msg=f)
                drop = find_drop(mag, mag(0.0) - 3.0, 1000.0, 30000.0)
                self.assertAlmostEqual(drop / 1000.0, corner, delta=0.01)

    def test_lowpass_dc(self):
        for rate in (88200.0, 96000.0, 192000.0):
            for pot in (0.9992, 0.9943, 0.97):
                with self.subTest(rate=rate, pot=pot):
                    net = ref.LowpassNetwork()
                    net.design(rate, pot)
                    b, a = lp_coeffs(net)
                    self.assertAlmostEqual(sum(b) / sum(a), 0.9999848, places=7)
                    for _ in range(3000):
                        y = net.process(1.0)
                    self.assertAlmostEqual(y, 0.9999848, places=7)

    def test_redesign_keeps_history(self):
        for cls, pot in ((ref.HighpassNetwork, 0.9), (ref.LowpassNetwork, 0.97)):
            with self.subTest(cls=cls.__name__):
                a, b = cls(), cls()
                a.design(96000.0, pot)
                b.design(96000.0, pot)
                for i in range(200):
                    b.design(96000.0, pot)
                    x = math.sin(i * 0.05)
                    self.assertEqual(a.process(x), b.process(x))


class HalfbandTests(unittest.TestCase):
    def test_silence_alternates_offset(self):
        hb = ref.HalfbandFilter()
        out = [hb.process(0.0) for _ in range(400)]
        self.assertEqual(out[0], 1e-15)
        # the line itself holds the offsets, not denormals or zeros
        self.assertEqual(sorted(set(hb.line)), [-1e-15, 1e-15])
        for i, y in enumerate(out):
            sign = 1.0 if i % 2 == 0 else -1.0
            self.assertTrue(0.5e-15 < sign * y < 1.5e-15, (i, y))

    def test_impulse_response_is_kernel(self):
        hb = ref.HalfbandFilter()
        out = [hb.process(1.0 if i == 0 else 0.0) for i in range(129)]
        kernel = [ref.HALFBAND_KERNEL[abs(n - 64)] for n in range(129)]
        for got, tap in zip(out, kernel):
            self.assertAlmostEqual(got, tap, delta=1e-14)
        self.assertAlmostEqual(out[64], 0.5, delta=1e-14)     # 65th call
        # a few taps as published, so a typo in the kernel table shows
        for call, tap in ((1, -5e-06), (3, 1.2e-05), (31, 0.002635),
                          (61, -0.105047), (63, 0.317956), (127, -5e-06)):
            self.assertAlmostEqual(out[call], tap, delta=1e-14)
        self.assertEqual(out[0], 1e-15)
        self.assertAlmostEqual(sum(ref.HALFBAND_ODD_TAPS), 0.249997, delta=1e-12)
        self.assertAlmostEqual(sum(ref.DECIMATOR_ODD_TAPS), 0.249997, delta=1e-12)

    def test_constant_and_reset(self):
        hb = ref.HalfbandFilter()
        for _ in range(200):
            y = hb.process(1.0)
        self.assertAlmostEqual(y, 0.999994, delta=1e-12)
        sign = hb.offset
        hb.reset()
        self.assertEqual(hb.offset, sign)
        self.assertEqual(hb.process(0.0), sign)   # alternation continues

    def test_interpolate_decimate_delay(self):
        up, down = ref.HalfbandFilter(), ref.HalfbandFilter()
        out = []
        for i in range(200):
            kept = None
            for j in range(2):
                x = (1.0 if i == 0 else 0.0) if j == 0 else 0.0
                d = down.process(2.0 * up.process(x))
                if j == 0:
                    kept = d
            out.append(kept)
        peak = max(range(200), key=lambda n: abs(out[n]))
        self.assertEqual(peak, 64)

    def test_decimator_examples(self):
        dec = ref.HalfbandDecimator()
        out = [dec.process(1.0 if i == 0 else 0.0, 0.0) for i in range(40)]
        self.assertEqual(out, [1.0 if i == 16 else 0.0 for i in range(40)])

        dec = ref.HalfbandDecimator()
        out = [dec.process(0.0, 1.0 if i == 0 else 0.0) for i in range(40)]
        self.assertEqual(out[0], 0.0)
        self.assertAlmostEqual(out[1], -3.2e-05, delta=1e-15)
        self.assertAlmostEqual(out[2], 0.000134, delta=1e-15)
        self.assertAlmostEqual(out[16], 0.633794, delta=1e-15)
        self.assertAlmostEqual(out[17], 0.633794, delta=1e-15)
        self.assertEqual(out[33:], [0.0] * 7)

        dec = ref.HalfbandDecimator()
        for _ in range(50):
            y = dec.process(1.0, 1.0)
        self.assertAlmostEqual(y, 1.999988, delta=1e-12)

    def test_decimator_nonfinite_values(self):
        # An infinity among the second samples meets non-zero taps until it
        # is the older value shifted out, which pairs with d1 on a zero tap.
        dec = ref.HalfbandDecimator()
        out = [dec.process(0.0, math.inf if i == 0 else 0.0) for i in range(36)]
        self.assertEqual(out[0], 0.0)
        self.assertTrue(all(math.isinf(y) for y in out[1:33]))
        self.assertTrue(math.isnan(out[33]))
        self.assertEqual(out[34:], [0.0, 0.0])
        # Among the first samples it meets zero taps, and the centre tap
        # sixteen calls later.
        dec = ref.HalfbandDecimator()
        out = [dec.process(math.inf if i == 0 else 0.0, 0.0) for i in range(34)]
        self.assertEqual(out[16], math.inf)
        self.assertTrue(all(math.isnan(y) for i, y in enumerate(out[:32]) if i != 16))
        self.assertEqual(out[32:], [0.0, 0.0])

    def test_shortcut_matches_literal_sum(self):
        # The skipped zero taps must not change a single bit.
        hb = ref.HalfbandFilter()
        dec = ref.HalfbandDecimator()
        for i in range(300):
            x = math.sin(i * 0.37) * (1.0 + i % 7)
            fast = hb.process(x)
            self.assertEqual(fast, hb._process_literal(hb.offset))
            fast = dec.process(x, -0.5 * x)
            half = dec._sum_literal()
            self.assertEqual(fast, half + half)

    def test_nonfinite_poisons_through_zero_taps(self):
        # 0 * inf is NaN in the literal sum, so an infinity at a zero-tap
        # position must not vanish from the output.
        hb = ref.HalfbandFilter()
        out = [hb.process(math.inf if i == 0 else 0.0) for i in range(3)]
        self.assertTrue(math.isnan(out[0]))    # at d1, a zero tap
        self.assertEqual(out[1], -math.inf)    # at d2, tap -5e-06
        self.assertTrue(math.isnan(out[2]))    # at d3, a zero tap


class SaturationTests(unittest.TestCase):
    def steady(self, factor, mic, x):
        plug = ref.Corvale(48000)
        plug.gain_factor = factor
        plug.mic_pre = mic
        plug.gain_smoother.retune(48000)
        plug.gain_smoother.snap(float(factor))
        return plug._shape(x, False, 0.01)

    def test_examples(self):
        cases = ((10, 0, 0.1, 0.0999957), (1000, 0, 1.0, 0.15),
                 (1000, 0, -1.0, -0.03), (1000, 1, 1.0, 0.119248),
                 (1000, 1, -1.0, -0.129248))
        for factor, mic, x, expected in cases:
            with self.subTest(factor=factor, mic=mic, x=x):
                self.assertAlmostEqual(self.steady(factor, mic, x), expected, places=6)

    def test_smoother_steps_per_sample(self):
        # (setup, changed index, new value, smoother, start, target, steps)
        cases = (
            ({}, ref.K_GAIN, 12, 'gain_smoother', 10.0, 1000.0, 4),
            ({ref.K_OVERSAMPLING: 1}, ref.K_GAIN, 12, 'gain_smoother', 10.0, 1000.0, 12),
            ({ref.K_PREAMP_BYPASS: 0}, ref.K_GAIN, 0, 'gain_smoother', 10.0, 1.0, 4),
            ({}, ref.K_OUTPUT, -6.0, 'output_smoother', 1.0, math.pow(10, -0.3), 2),
            ({ref.K_FILTER_BYPASS: 1}, ref.K_OUTPUT, 6.0, 'output_smoother', 1.0,
             math.pow(10, 0.3), 2),
        )
        for setup, index, value, member, start, target, steps in cases:
            with self.subTest(setup=setup, index=index):
                plug = ref.Corvale(48000)
                for i, v in setup.items():
                    plug.set_param(i, v)
                    plug.on_param_change(i)
                plug.on_reset()
                plug.set_param(index, value)
                plug.on_param_change(index)
                plug.process_block(([0.0], [0.0]), ([0.0], [0.0]), 1)
                sm = ref.ParamSmoother()
                sm.retune(48000)
                sm.snap(start)
                for _ in range(steps):
                    sm.step(target)
                self.assertEqual(getattr(plug, member).z, sm.z)

    def test_drive_follows_second_step_makeup_first(self):
        # While the gain rises the drive runs one step ahead of the make-up,
        # so a small signal comes out slightly louder than it went in.
        plug = ref.Corvale(48000)
        plug.gain_smoother.retune(48000)
        plug.gain_smoother.snap(10.0)
        plug.gain_factor = 1000
        x = 1e-4
        y = plug._shape(x, False, 0.01)
        sm = ref.ParamSmoother()
        sm.retune(48000)
        sm.snap(10.0)
        g1 = sm.step(1000.0)
        g2 = sm.step(1000.0)
        self.assertAlmostEqual(y / x, g2 / g1, delta=1e-6)
        self.assertGreater(y, x * 1.05)


class ChainTests(unittest.TestCase):
    BYPASS = {ref.K_PREAMP_BYPASS: 0, ref.K_FILTER_BYPASS: 0}

    def test_full_bypass_offset_alternation(self):
        for phase in (0, 1):
            with self.subTest(phase=phase):
                params = dict(self.BYPASS)
                params[ref.K_PHASE] = phase
                (out,), _ = ref.render(48000, [[0.0] * 10], 4, params)
                self.assertEqual(out, [1e-15, -1e-15] * 5)
                (out,), _ = ref.render(48000, [[0.1, -0.25]], 4, params)
                self.assertEqual(out, [0.1 + 1e-15, -0.25 - 1e-15])

    def test_entry_rounds_to_float(self):
        self.assertEqual(ref.f32(0.1 - 1e-15), 0.10000000149011612)
        self.assertEqual(ref.f32(3.5e38), math.inf)
        self.assertEqual(ref.f32(-3.5e38), -math.inf)

    def test_mono_matches_stereo_left(self):
        n = 300
        left = [0.4 * math.sin(i * 0.11) for i in range(n)]
        right = [0.3 * math.cos(i * 0.07) for i in range(n)]
        params = {ref.K_GAIN: 11, ref.K_MIC_PRE: 1, ref.K_OVERSAMPLING: 1,
                  ref.K_FILTER_BYPASS: 1, ref.K_LPF: 3, ref.K_HPF: 2}
        (mono,), _ = ref.render(48000, [left], 64, params)
        (st_l, _), _ = ref.render(48000, [left, right], 64, params)
        self.assertEqual(mono, st_l)

    def test_block_size_does_not_matter_without_glide(self):
        n = 700
        sig = [0.5 * math.sin(i * 0.05) for i in range(n)]
        for params in ({}, {ref.K_OVERSAMPLING: 1, ref.K_FILTER_BYPASS: 1,
                            ref.K_LPF: 1}):
            with self.subTest(params=params):
                a, _ = ref.render(48000, [sig], 64, params)
                b, _ = ref.render(48000, [sig], 500, params)
                self.assertEqual(a, b)

    def test_oversampling_delays_by_64_at_the_same_level(self):
        n = 1400
        sig = [0.05 * math.sin(2 * math.pi * 700 * i / 48000) for i in range(n)]
        for mic in (0, 1):
            with self.subTest(mic=mic):
                (base,), _ = ref.render(48000, [sig], 256, {ref.K_MIC_PRE: mic})
                (over,), _ = ref.render(48000, [sig], 256, {ref.K_MIC_PRE: mic,
                                                            ref.K_OVERSAMPLING: 1})
                for i in range(1000, n):
                    self.assertAlmostEqual(over[i], base[i - 64], delta=2e-5)

    def test_channels_are_symmetric(self):
        sig = [0.5 * math.sin(i * 0.013) + 0.1 * math.sin(i * 0.9) for i in range(600)]
        rows = ({}, {ref.K_FILTER_BYPASS: 1, ref.K_HPF: 3, ref.K_LPF: 2},
                {ref.K_OVERSAMPLING: 1, ref.K_MIC_PRE: 1, ref.K_GAIN: 12},
                {ref.K_PREAMP_BYPASS: 0, ref.K_PHASE: 1, ref.K_OUTPUT: -7.3})
        for params in rows:
            with self.subTest(params=params):
                (left, right), _ = ref.render(48000, [sig, sig], 128, params)
                self.assertEqual(left, right)

    def test_filter_out_ignores_filter_settings(self):
        sig = [0.5 * math.sin(i * 0.013) for i in range(600)]
        (plain,), _ = ref.render(48000, [sig], 128, {})
        (set_,), _ = ref.render(48000, [sig], 128, {ref.K_HPF: 4, ref.K_LPF: 4})
        self.assertEqual(plain, set_)

    def test_lowpass_path_follows_the_target_at_once(self):
        # An impulse at the start of block 1 comes straight through without
        # the low-pass path, and about 17 samples late with it, whatever the
        # still-gliding smoothed pot says.
        impulse = [0.0] * 64
        impulse[32] = 1.0
        base = {ref.K_FILTER_BYPASS: 1, ref.K_PREAMP_BYPASS: 0}
        for before, after, direct in ((4, 0, True), (0, 4, False)):
            with self.subTest(before=before, after=after):
                params = dict(base)
                params[ref.K_LPF] = before
                (out,), changes = ref.render(48000, [impulse], 32, params,
                                             [(1, ref.K_LPF, after)])
                self.assertEqual(abs(out[32]) > 0.1, direct)
                self.assertEqual(changes[-1], (1, 0 if after == 0 else 17))

    def test_dc_is_removed_in_processed_rows(self):
        for pre, filt in ((1, 0), (0, 1), (1, 1)):
            with self.subTest(preamp=pre, filter=filt):
                params = {ref.K_PREAMP_BYPASS: pre, ref.K_FILTER_BYPASS: filt,
                          ref.K_HPF: 4}
                (out,), _ = ref.render(48000, [[0.5] * 24000], 1024, params)
                self.assertLess(max(abs(v) for v in out[-100:]), 1e-4)

    def test_phase_inverts_processed_rows(self):
        sig = [0.3 * math.sin(i * 0.2) for i in range(200)]
        base = {ref.K_PREAMP_BYPASS: 0, ref.K_FILTER_BYPASS: 1}
        (plain,), _ = ref.render(48000, [sig], 50, base)
        flipped = dict(base)
        flipped[ref.K_PHASE] = 1
        (inv,), _ = ref.render(48000, [sig], 50, flipped)
        for p, q in zip(plain, inv):
            self.assertAlmostEqual(p, -q, delta=1e-6)

    def test_nonfinite_input_enters_as_silence(self):
        # silence, so that even a 1e-15 difference at the entry shows
        sig = [0.0] * 120
        for bad in (math.nan, math.inf, -math.inf, 1e39):
            with self.subTest(bad=bad):
                poisoned = list(sig)
                poisoned[3] = bad
                clean = list(sig)
                clean[3] = -1e-15   # the sum with sample 3's offset is 0.0
                got, _ = ref.render(48000, [poisoned], 32, {ref.K_OVERSAMPLING: 1})
                want, _ = ref.render(48000, [clean], 32, {ref.K_OVERSAMPLING: 1})
                self.assertEqual(got, want)
                (passed,), _ = ref.render(48000, [poisoned], 32, self.BYPASS)
                self.assertEqual(repr(passed[3]), repr(bad - 1e-15))

    def test_empty_block_steps_pot_smoothers_only(self):
        # Two steps per block whatever its length; the left network gets the
        # first, the right one the second.
        cases = ((ref.K_HPF, 4, 'hpf_smoother', 'highpass_net', 0.0, 0.95),
                 (ref.K_LPF, 4, 'lpf_smoother', 'lowpass_net', 1.0, 0.97))
        for index, value, smoother, nets, start, target in cases:
            with self.subTest(index=index):
                plug = ref.Corvale(48000)
                plug.on_reset()
                plug.set_param(index, value)
                plug.on_param_change(index)
                plug.process_block(([], []), ([], []), 0)
                sm = ref.ParamSmoother()
                sm.retune(48000)
                sm.snap(start)
                first = sm.step(target)
                second = sm.step(target)
                self.assertEqual(getattr(plug, smoother).z, second)
                for net, pot in zip(getattr(plug, nets), (first, second)):
                    expect = type(net)()
                    expect.design(96000.0, pot)
                    self.assertEqual(vars_of(net), vars_of(expect))
                self.assertEqual(plug.anti_denormal, 1e-15)
                self.assertEqual(plug.drive_smoother.z, 0.01)


class CommandLineTests(unittest.TestCase):
    def write_float_wav(self, path, rate, channels, extensible=False):
        nch = len(channels)
        inter = array('f', [0.0] * (len(channels[0]) * nch))
        for c, ch in enumerate(channels):
            inter[c::nch] = array('f', ch)
        payload = inter.tobytes()
        if extensible:
            fmt = struct.pack('<HHIIHHHHI', 0xFFFE, nch, rate, rate * nch * 4,
                              nch * 4, 32, 22, 32, 3 if nch == 2 else 4)
            fmt += struct.pack('<H', 3) + ref._FLOAT_SUBTYPE_TAIL
        else:
            fmt = struct.pack('<HHIIHH', 3, nch, rate, rate * nch * 4, nch * 4, 32)
        extra = b'LIST' + struct.pack('<I', 3) + b'abc\x00'   # odd chunk, padded
        body = (b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + extra
                + b'data' + struct.pack('<I', len(payload)) + payload)
        with open(path, 'wb') as fh:
            fh.write(b'RIFF' + struct.pack('<I', len(body)) + body)

    def read_double_wav(self, path):
        with open(path, 'rb') as fh:
            data = fh.read()
        pos, fmt, body = 12, None, None
        while pos + 8 <= len(data):
            cid = data[pos:pos + 4]
            size = struct.unpack_from('<I', data, pos + 4)[0]
            if cid == b'fmt ':
                fmt = struct.unpack_from('<HHIIHH', data, pos + 8)
            elif cid == b'data':
                body = data[pos + 8:pos + 8 + size]
            pos += 8 + size + (size & 1)
        samples = array('d')
        samples.frombytes(body)
        return fmt, [samples[c::fmt[1]].tolist() for c in range(fmt[1])]

    def test_render_through_files(self):
        rate = 44100
        n = 333
        left = [ref.f32(0.6 * math.sin(i * 0.09)) for i in range(n)]
        right = [ref.f32(0.2 * math.sin(i * 0.31)) for i in range(n)]
        automation = ('# block,name,value\n'
                      '0, gain, 9\n'
                      '2,hpf,3   # switch the high-pass on\n'
                      '\n'
                      '2,filter,1\n'
                      '3,lpf,4\n'
                      '3,output,-6.5\n'
                      '5,oversampling,1\n')
        events = [(0, 0, 9.0), (2, 2, 3.0), (2, 4, 1.0), (3, 3, 4.0),
                  (3, 1, -6.5), (5, 8, 1.0)]
        with tempfile.TemporaryDirectory() as tmp:
            auto = os.path.join(tmp, 'auto.txt')
            with open(auto, 'w') as fh:
                fh.write(automation)
            for channels, extensible in (([left], False), ([left, right], True)):
                with self.subTest(channels=len(channels), extensible=extensible):
                    src = os.path.join(tmp, 'in.wav')
                    dst = os.path.join(tmp, 'out.wav')
                    self.write_float_wav(src, rate, channels, extensible)
                    ref.main([src, dst, '--block', '40', '--param', '6=1',
                              '--param', 'phase=1', '--automation', auto])
                    fmt, got = self.read_double_wav(dst)
                    self.assertEqual(fmt, (3, len(channels), rate,
                                           rate * len(channels) * 8,
                                           len(channels) * 8, 64))
                    want, _ = ref.render(rate, channels, 40, {6: 1.0, 7: 1.0},
                                         events)
                    self.assertEqual(got, want)

    def test_rejects_integer_pcm(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, 'pcm.wav')
            fmt = struct.pack('<HHIIHH', 1, 1, 48000, 96000, 2, 16)
            body = (b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt
                    + b'data' + struct.pack('<I', 4) + b'\x00' * 4)
            with open(src, 'wb') as fh:
                fh.write(b'RIFF' + struct.pack('<I', len(body)) + body)
            with self.assertRaises(ValueError):
                ref.read_wav_float32(src)


if __name__ == '__main__':
    unittest.main()
