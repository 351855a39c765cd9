#!/usr/bin/env python3
"""A photo scene course file written apart from the engine's fixture
writers, from the placement block's table: 208 header bytes with the
block offset at 204, then the CRPM block with one polygon area (a square
from -10 to 10 with a square hole from -2 to 2), one round area around
(40, 40), and the map bounds.

Usage: write_crpm.py <file>"""
import struct
import sys


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def main():
    block_at = 208
    head = bytearray(192)
    head[0:4] = b"CRPM"
    areas_at = 192
    polygons_at = areas_at + 2 * 64
    data_at = polygons_at + 2 * 16
    struct.pack_into("<IIIII", head, 20, 0, 2, areas_at, 2, polygons_at)
    head[40:56] = f32(-50, -60, 50, 60)        # min x, min z, max x, max z
    head[56:64] = f32(5, 0)                    # default camera x, z
    head[64:72] = f32(-3, 4)                   # default car x, z
    head[72:76] = f32(45)                      # default car angle
    head[76:92] = f32(-100, -20, 100, 20)      # map bounds: 200 x 40

    tail = bytearray()

    def place(data):
        at = data_at + len(tail)
        tail.extend(data)
        return at

    def contour(points):
        return struct.pack("<I", len(points)) + b"".join(f32(x, z) for x, z in points)

    def polygon(contours):
        offsets = [place(contour(c)) for c in contours]
        listing = place(struct.pack("<%dI" % len(offsets), *offsets))
        entry = bytearray(16)
        struct.pack_into("<HI", entry, 2, len(contours), listing)
        return bytes(entry)

    square = [(-10, -10), (10, -10), (10, 10), (-10, 10)]
    hole = [(-2, -2), (2, -2), (2, 2), (-2, 2)]
    circle = [(35, 40), (40, 35), (45, 40), (40, 45)]
    polygons = polygon([square, hole]) + polygon([circle])
    angles = place(f32(0, 10, 10, 0))

    def area(flags, poly, angle_count, angle_offset, look, low, high):
        record = bytearray(64)
        record[0] = flags
        struct.pack_into("<HH", record, 4, poly, angle_count)
        struct.pack_into("<I", record, 16, angle_offset)
        record[24:32] = f32(*look)
        record[36:44] = f32(low, high)
        return bytes(record)

    areas = area(0, 0, 2, angles, (5, 10), 0.5, 8) + area(1, 1, 0, 0, (0, 0), 0.1, 500)
    block = bytes(head) + areas + polygons + bytes(tail)
    header = bytearray(block_at)
    struct.pack_into("<I", header, 204, block_at)
    with open(sys.argv[1], "wb") as out:
        out.write(bytes(header) + block)


if __name__ == "__main__":
    main()
