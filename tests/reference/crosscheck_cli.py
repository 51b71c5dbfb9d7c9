#!/usr/bin/env python3
"""Renders a table of settings with `corvale render --float64` and with the independent Python
model, and requires the two outputs to be identical bit for bit.

usage: crosscheck_cli.py PATH/TO/corvale
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvale_ref as ref  # noqa: E402

FRAMES = 1200

# Option names of the renderer by parameter index, and how a value is written for it.
OPTIONS = ['gain', 'output', 'hpf', 'lpf', 'filter', 'preamp', 'mic', 'phase', 'oversampling']
FLAGS = {6, 7, 8}
IN_OUT = {4, 5}
STEPPED = {0, 2, 3}


def option_text(index, value):
    if index in IN_OUT:
        return 'in' if value else 'out'
    if index in FLAGS:
        return 'on' if value else 'off'
    return repr(float(value)) if index == 1 else str(int(value))


def position_texts(corvale, index):
    """The texts of a stepped parameter's positions, in step order, as the tool offers them to
    the shell's completion; empty for a parameter without texts."""
    run = subprocess.run([corvale, 'complete', 'render', '--' + OPTIONS[index]], capture_output=True, text=True,
                         check=True)
    return run.stdout.split()


def command_options(corvale, params):
    """On the command line a stepped parameter's bare number is in the control's unit, never a
    step index: its position is given by its text."""
    args = []
    for index, value in sorted(params.items()):
        if index in FLAGS:
            if value:
                args.append('--' + OPTIONS[index])
        elif index in STEPPED:
            args += ['--' + OPTIONS[index], position_texts(corvale, index)[int(value)]]
        else:
            args += ['--' + OPTIONS[index], option_text(index, value)]
    return args


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def program(seed, frames):
    rnd = random.Random(seed)
    out = []
    for i in range(frames):
        level = 0.2 if i < frames // 3 else (1.4 if i < 2 * frames // 3 else 0.02)
        out.append(f32(rnd.gauss(0.0, level) + 0.3 * math.sin(i * 0.031)))
    return out


def write_float_wav(path, rate, channels):
    frames = len(channels[0])
    data = bytearray()
    for i in range(frames):
        for ch in channels:
            data += struct.pack('<f', ch[i])
    n = len(channels)
    fmt = struct.pack('<HHIIHH', 3, n, rate, rate * n * 4, n * 4, 32)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
        f.write(b'data' + struct.pack('<I', len(data)) + data)


def read_double_wav(path):
    blob = open(path, 'rb').read()
    pos, channels, data = 12, None, None
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack('<I', blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            tag, channels, _rate, _bps, _align, bits = struct.unpack('<HHIIHH', body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack('<H', body[24:26])[0]
            assert (tag, bits) == (3, 64), 'not a 64-bit float WAV: tag %d, %d bits' % (tag, bits)
        elif cid == b'data':
            data = body
        pos += 8 + size + (size & 1)
    values = struct.unpack('<%dd' % (len(data) // 8), data)
    return [list(values[c::channels]) for c in range(channels)]


# (rate, block, stereo, initial settings by index, automation (block, index, value))
CASES = [
    (48000, 512, True, {}, []),
    (48000, 64, True, {5: 0, 4: 0, 7: 1}, []),                             # full bypass
    (44100, 37, True, {0: 10, 6: 1, 8: 1, 1: -6.0}, []),                    # hot mic, oversampled
    (48000, 64, True, {4: 1, 2: 2, 3: 2}, [(4, 3, 4), (9, 2, 0)]),          # filters gliding
    (96000, 100, False, {4: 1, 5: 0, 3: 1, 7: 1}, [(2, 5, 1), (6, 8, 1)]),  # mono, switches mid-file
    (192000, 256, True, {0: 12, 8: 1, 4: 1, 3: 4, 2: 4}, [(1, 0, 0), (3, 1, 24.0)]),
    (48000, 1, True, {0: 7, 6: 1}, [(300, 6, 0), (700, 8, 1), (900, 4, 1)]),
    # oversampling, the low-pass and the fixed high-pass switched out and back in
    (48000, 64, True, {8: 1, 4: 1, 3: 2}, [(4, 8, 0), (4, 3, 0), (9, 8, 1), (9, 3, 3), (11, 4, 0), (13, 4, 1),
                                           (15, 4, 0)]),
]


def write_automation(path, events):
    with open(path, 'w') as f:
        f.write('# block,name,value\n')
        for block, index, value in events:
            f.write('%d,%s,%s\n' % (block, OPTIONS[index], option_text(index, value)))


def main():
    corvale = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, (rate, block, stereo, params, events) in enumerate(CASES):
            chans = [program(2 * n, FRAMES)] + ([program(2 * n + 1, FRAMES)] if stereo else [])
            chans[0][FRAMES // 2] = float('nan')  # a bad host sample must enter as silence
            src, dst, auto = (os.path.join(tmp, name % n) for name in ('in%d.wav', 'out%d.wav', 'auto%d.txt'))
            write_float_wav(src, rate, chans)
            # The raw stream, delayed by the latency, as the reference computes it.
            cmd = [corvale, 'render', src, dst, '--float64', '--quiet', '--no-compensate-latency', '--block', str(block)]
            cmd += command_options(corvale, params)
            if events:
                write_automation(auto, events)
                cmd += ['--automation', auto]
            subprocess.run(cmd, check=True)
            got = read_double_wav(dst)
            want, _ = ref.render(rate, chans, block, params, events)
            for c, (g, w) in enumerate(zip(got, want)):
                bad = [i for i in range(FRAMES) if struct.pack('<d', g[i]) != struct.pack('<d', w[i])]
                if len(g) != len(w) or bad:
                    failures += 1
                    i = bad[0] if bad else min(len(g), len(w))
                    print('case %d channel %d: first difference at frame %d (%r against %r)'
                          % (n, c, i, g[i] if i < len(g) else None, w[i] if i < len(w) else None))
    print('%d cases, %d failing channels' % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
