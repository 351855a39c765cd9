#!/usr/bin/env python3
"""write_car.py OUT: one car for the car assembly, written from the formats'
own tables and not by the engine's fixture writers: the spec tables
(VXID label index, VXDB row tables, VXST strings) under
OUT/specdb/VX8_US2560/ and the car file (CAR4 around an MDLS model, a Pat0
block with three paint variants, the car block with exhausts, seat floats,
axle caps and camera mounts) as OUT/car/menu/py_car and OUT/car/lod/py_car.

The tests read what this writes and compare with the values below."""
import os
import struct
import sys

ROOT = "specdb/VX8_US2560"


def vxdb(width, rows):
    """rows: (id, bytes) in ascending id order, uncompressed."""
    head = b"VXDB" + struct.pack("<III", 0, len(rows), width)
    entries = b"".join(struct.pack("<II", rid, i * width) for i, (rid, _) in enumerate(rows))
    data = b"".join(row.ljust(width, b"\0") for _, row in rows)
    return head + entries + data


def counted(text):
    raw = text.encode() + b"\0"
    return struct.pack("<H", len(raw)) + raw


def vxid(labels):
    area, entries = b"", b""
    for label, lid in labels:
        entries += struct.pack("<II", len(area), lid)
        area += counted(label)
    return b"VXID" + struct.pack("<I", len(labels)) + bytes(8) + entries + area


def vxst(strings):
    area, entries = b"", b""
    for s in strings:
        entries += struct.pack("<I", len(area))
        area += counted(s)
    return b"VXST" + struct.pack("<I", len(strings)) + bytes(8) + entries + area


def up(n, align):
    return n + -n % align


def pad(data, align):
    return data + bytes(-len(data) % align)


def mdls():
    """One material (vertex colour 0.5 grey), one object of one packet that
    unpacks four raw-float positions and a strip of two triangles, one model
    record whose program draws it. Returns the model and the offset of the
    material's vertex colour."""
    quad = [0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0]
    # unpack: u16 immediate, byte count, byte code; 0xC000 | slot 0 raw
    # floats (code 0x68, three 32-bit components); strip list 0xC040, code
    # 0x62 (one byte per entry): entry 0 unused, entry 1 = 6 -> 4 vertices
    packet = struct.pack("<HBB", 0xC000, 4, 0x68) + struct.pack("<12f", *quad)
    packet += struct.pack("<HBB", 0xC040, 2, 0x62) + bytes([0, 6])
    packet = pad(packet, 16)
    record_at = 128                         # after the 128-byte header
    objects_at = record_at + 40             # one 40-byte model record
    materials_at = up(objects_at + 4, 16)   # one object offset
    holder_at = materials_at + 80           # one 80-byte material
    object_at = up(holder_at + 8, 16)       # the holder and an empty set table
    packet_at = up(object_at + 16 + 8, 16)  # the object's head and one descriptor
    program_at = packet_at + len(packet)
    program = bytes([4, 0, 0])  # draw object 0, end
    total = up(program_at + len(program), 16)

    m = bytearray(total)
    m[0:4] = b"MDLS"
    struct.pack_into("<I", m, 16, total)
    struct.pack_into("<HHHH", m, 22, 1, 1, 1, 0)  # records, objects, materials, texture sets
    struct.pack_into("<IIII", m, 56, record_at, objects_at, materials_at, holder_at)
    struct.pack_into("<I", m, 92, total)  # figure program area: none used
    struct.pack_into("<I", m, record_at + 24, program_at)
    struct.pack_into("<I", m, record_at + 36, 0xFFFFFFFF)
    struct.pack_into("<I", m, objects_at, object_at)
    struct.pack_into("<3f", m, materials_at + 16, 0.5, 0.5, 0.5)
    struct.pack_into("<I", m, holder_at, holder_at + 4)  # an empty texture set table
    struct.pack_into("<fBBH", m, object_at + 4, 0.0, 0, 0, 1)
    struct.pack_into("<IHH", m, object_at + 16, packet_at - object_at, len(packet) // 16, 1 << 9)
    m[packet_at:packet_at + len(packet)] = packet
    m[program_at:program_at + len(program)] = program
    return bytes(m), materials_at + 16


PAINTS = [(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]
EXHAUSTS = [(0.5, 0.3, 2.1, 0.0, 0.0, 1.0), (-0.5, 0.3, 2.1, 0.0, 0.0, 1.0)]
MOUNTS = [(0.0, 1.2, -0.4, 5.0, 0.0, 0.0), (0.3, 0.9, 1.0, 0.0, 180.0, 0.0), (0.0, 3.0, 6.0, 10.0, 0.0, 0.0)]
AXLES = (0.30, 0.32)
SEAT_CODE = 3


def car4():
    model, paint_at = mdls()
    car = bytearray(160)
    car[0:4] = b"CAR4"
    header = len(car)
    struct.pack_into("<I", car, 16, header)
    car += bytes(96)
    car[header:header + 4] = bytes([0x01, 0x00, 14, 0])  # flags, driver type 14, no alternative
    struct.pack_into("<2f", car, header + 88, *AXLES)
    struct.pack_into("<II", car, header + 56, len(EXHAUSTS), len(car))
    for e in EXHAUSTS:
        car += struct.pack("<6f", *e)
    seat = len(car)
    struct.pack_into("<I", car, header + 80, seat)
    car += struct.pack("<31f", *[0.25 * k for k in range(31)])
    car += bytes(124 - 31 * 4)
    struct.pack_into("<h", car, seat + 106, SEAT_CODE)
    car = bytearray(pad(bytes(car), 16))
    struct.pack_into("<I", car, 24, len(car))
    car += model
    pat = len(car)
    struct.pack_into("<I", car, 28, pat)
    block = bytearray(32)
    block[0:4] = b"Pat0"
    struct.pack_into("<HH", block, 16, len(PAINTS), 1)
    table_at = len(block)
    block += bytes(4 * len(PAINTS))
    for v, rgb in enumerate(PAINTS):
        struct.pack_into("<I", block, table_at + 4 * v, len(block))
        block += struct.pack("<II3f", paint_at, 12, *rgb)
    car += block
    car = bytearray(pad(bytes(car), 4))
    struct.pack_into("<II", car, 128, len(MOUNTS), len(car))
    for mount in MOUNTS:
        car += struct.pack("<6fII", *mount, 7, 9)
    return bytes(car)


def main():
    out = sys.argv[1]
    strings = ["py_car", "Blue", "Red", "Green", "other_model", "Grey"]
    # the car's colours stand in the order 3, 1, 2; another model's row
    # between them is not the car's
    variation = [
        (100, struct.pack("<III", 0, 3, 0) + struct.pack("<I", 1)),
        (101, struct.pack("<III", 0, 1, 0) + struct.pack("<I", 2)),
        (102, struct.pack("<III", 4, 7, 0) + struct.pack("<I", 5)),
        (103, struct.pack("<III", 0, 2, 0) + struct.pack("<I", 3)),
    ]
    generic = struct.pack("<II", 0, 0).ljust(20, b"\0") + bytes([1, 0, 0, 0])  # open-model kind 1
    files = {
        ROOT + "/GENERIC_CAR.idi": vxid([("other", 5), ("py_car", 7)]),
        ROOT + "/CAR_VARIATION_american.dbt": vxdb(8, [(7, struct.pack("<II", 100, 0))]),
        ROOT + "/VARIATIONamerican.dbt": vxdb(52, variation),
        ROOT + "/american_StrDB.sdb": vxst(strings),
        ROOT + "/GENERIC_CAR.dbt": vxdb(24, [(7, generic)]),
        "car/menu/py_car": car4(),
        "car/lod/py_car": car4(),
        "car/open/py_car": car4(),
    }
    for path, data in files.items():
        full = os.path.join(out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
