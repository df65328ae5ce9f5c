#!/usr/bin/env python3
"""Writes data/error.wav: the default error sound, a soft two-note falling chime.

16-bit mono PCM at 22050 Hz, about a third of a second. Run from the repository root:
    python3 tools/sounds/make-error-wav.py [output]
"""
import math
import struct
import sys
import wave

RATE = 22050


def note(freq, length, start_gain):
    """A bell-like note: fundamental plus two soft partials, short attack, decay."""
    samples = []
    n = int(RATE * length)
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.006)
        decay = math.exp(-t * 9.0)
        v = (math.sin(2 * math.pi * freq * t)
             + 0.30 * math.sin(2 * math.pi * freq * 2 * t) * math.exp(-t * 6.0)
             + 0.12 * math.sin(2 * math.pi * freq * 3 * t) * math.exp(-t * 12.0))
        samples.append(start_gain * attack * decay * v / 1.42)
    return samples


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/error.wav"
    first = note(659.26, 0.16, 0.55)   # E5
    second = note(523.25, 0.22, 0.55)  # C5
    mix = first + second
    # A short fade at the very end so the sound never clicks.
    fade = int(RATE * 0.02)
    for i in range(fade):
        mix[-1 - i] *= i / fade
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in mix))


if __name__ == "__main__":
    main()
