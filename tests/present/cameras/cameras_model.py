#!/usr/bin/env python3
"""An outside model of the race cameras' random source and of one REP4
block, written from the formats' tables without the engine's code.

Writes into the folder given:
  rand.txt   lines "seed v1 v2 ..." with the first draws of each seed as
             hex float bits
  course.bin a course image: a 256-byte header whose u32 at 176 locates
             a REP4 block with two camera records (a timed one with every
             curve the pre-grid reader wants, a spatial one aimed at the
             car) and three camera points; the u32 at 192 a pre-grid
             block with the timed record alone
  expect.txt lines "name value" the tests compare with
"""
import struct
import sys


def cam_rand(seed):
    seed = ((seed + 1) * 17) & 0xFFFFFFFF
    u = seed ^ (((seed << 16) | (seed >> 16)) & 0xFFFFFFFF)
    if u == 0:
        return seed, 0
    z = 32 - u.bit_length()
    mantissa = (((u << ((z + 2) % 32)) & 0xFFFFFFFF) >> 9) & 0x7FFFFF
    return seed, ((126 - z) << 23) | mantissa


def draws(seed, n):
    out = []
    for _ in range(n):
        seed, bits = cam_rand(seed)
        out.append(bits)
    return out


def curve(keys):
    data = struct.pack("<I", len(keys))
    for t, v in keys:
        data += struct.pack("<ff", t, v)
    return data


def rep4_block(records):
    header = 64
    body = bytearray(header + 124 * records)
    body[0:4] = b"REP4"
    struct.pack_into("<ff", body, 20, 500.0, 2000.0)  # lap length, timeline end
    struct.pack_into("<II", body, 32, records, header)
    curves = bytearray()

    def add_curve(record, field, keys):
        offset = len(body) + len(curves)
        struct.pack_into("<I", body, header + 124 * record + field, offset)
        curves.extend(curve(keys))

    # record 0: timed, 2 seconds, eye (10, 2, -5), target moving in x
    struct.pack_into("<Hxxff", body, header, 0x0010, 0.0, 2.0)
    struct.pack_into("<ff", body, header + 92, 20.0, 60.0)
    for field, value in ((52, 10.0), (56, 2.0), (60, -5.0), (68, 1.0), (72, 0.0)):
        add_curve(0, field, [(0.0, value), (1.0, value)])
    add_curve(0, 64, [(0.0, 0.0), (0.5, 4.0), (1.0, 6.0)])
    add_curve(0, 76, [(0.0, 30.0), (1.0, 50.0)])
    add_curve(0, 108, [(0.0, 0.0), (1.0, 10.0)])
    if records == 1:
        return bytes(body + curves)
    # record 1: spatial span 500..900, aimed at the car
    struct.pack_into("<Hxxff", body, header + 124, 0x0004, 500.0, 900.0)
    struct.pack_into("<ff", body, header + 124 + 92, 5.0, 80.0)
    for field, value in ((52, 0.0), (56, 5.0), (60, 0.0), (76, 40.0)):
        add_curve(1, field, [(0.0, value), (1.0, value)])
    points_at = len(body) + len(curves)
    points = bytearray()
    for eye, span in (((1.0, 2.0, 3.0), (0.0, 100.0)), ((4.0, 5.0, 6.0), (100.0, 250.0)),
                      ((7.0, 8.0, 9.0), (250.0, 500.0))):
        points += struct.pack("<4x3fff24x", *eye, *span)
    struct.pack_into("<II", body, 44, 3, points_at)
    return bytes(body + curves + points)


def main():
    folder = sys.argv[1]
    with open(folder + "/rand.txt", "w") as f:
        for seed in (0x12345678, 0x7654321, 0x1234567, 0xFFFFFFFF):
            f.write("%08x %s\n" % (seed, " ".join("%08x" % b for b in draws(seed, 12))))
    image = bytearray(256)
    struct.pack_into("<I", image, 176, len(image))
    image += rep4_block(2)
    struct.pack_into("<I", image, 192, len(image))
    image += rep4_block(1)
    with open(folder + "/course.bin", "wb") as f:
        f.write(image)
    # record 0 at frame 30 of 120: progress 0.25
    with open(folder + "/expect.txt", "w") as f:
        f.write("grid_eye_x 10\ngrid_target_x 2\ngrid_fov 35\ngrid_roll 2.5\n")
        f.write("records 2\npoints 3\nlap_length 500\n")


main()
