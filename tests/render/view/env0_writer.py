#!/usr/bin/env python3
"""Writes a course image holding one environment block ("Env0") at file
offset 512, from the block's offsets, for the race view's tests:
env0_writer.py OUT."""
import struct
import sys

BLOCK = 6132
OFFSET = 512


def main():
    env = bytearray(BLOCK)
    env[0:4] = b"Env0"

    def f32(at, *values):
        struct.pack_into("<%df" % len(values), env, at, *values)

    def u32(at, value):
        struct.pack_into("<I", env, at, value)

    u32(16, 0x1 | 0x800 | 0x8000)  # light record 0, shadow direction, night
    u32(40, 0x5678)
    u32(72, 0x1234)
    f32(48, 0.5, 2.0)  # car light k1, k2
    f32(56, 0.75, 2.0)  # L, M
    f32(76, 0.375)  # wheel overlay
    f32(88, 0.6)  # car light level
    f32(96, 0.3, 0.6, 1.8)  # fog colour
    f32(112, 50.0, 400.0)  # fog start, floor
    record = 208
    f32(record, 0.0, 1.0, 0.0)  # direction
    f32(record + 16, 0.2, 0.2, 0.2)  # ambient
    f32(record + 32, 0.8, 0.7, 0.6)  # diffuse
    f32(record + 48, 1.0, 1.0, 1.0)  # specular
    f32(record + 128, 9.0, 9.0, 9.0)  # record 1, not present
    f32(2656, 0.6, 0.5, 0.4, 0.9)  # sun colour, alpha
    f32(2672, 35.0, -20.0, 1.5)  # sun angles, intensity
    f32(2736, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8)  # shade values
    f32(2768, 0.1, -0.9, 0.2)  # shadow direction
    f32(3744, 0.25)  # wheel spin scale
    env[6068:6092] = b"TAIL" + bytes(20)

    header = bytearray(OFFSET)
    struct.pack_into("<I", header, 128, OFFSET)
    with open(sys.argv[1], "wb") as out:
        out.write(header + env)


if __name__ == "__main__":
    main()
