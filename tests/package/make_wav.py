#!/usr/bin/env python3
"""Writes a short test signal as a 24-bit stereo WAV: a decaying low chord with a little
noise, loud enough to drive the amplifier into its curve. The same bytes every run.
Usage: make_wav.py OUT.wav [SECONDS] [RATE]"""
import math
import struct
import sys
import wave


def main():
    path = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 0.5
    rate = int(sys.argv[3]) if len(sys.argv) > 3 else 48000
    seed = 12345
    frames = bytearray()
    for n in range(int(seconds * rate)):
        t = n / rate
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / 0x7FFFFFFF - 0.5
        envelope = math.exp(-3.0 * t)
        left = envelope * (0.5 * math.sin(2 * math.pi * 110 * t) + 0.3 * math.sin(2 * math.pi * 165 * t)) + 0.02 * noise
        right = envelope * 0.6 * math.sin(2 * math.pi * 220 * t + 0.5) - 0.02 * noise
        for v in (left, right):
            frames += struct.pack("<i", int(max(-1.0, min(1.0, v)) * 8388607))[:3]
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
