#!/usr/bin/env python3
"""A game image CORE.VX8 written apart from the engine's fixture writers:
the 6-byte container header (two 1 bytes, the unpacked size) around a raw
deflate stream made by zlib (wbits -15) of an image with the check word at
256 and guest records from 300 on: one record over the photo camera's
tables (F-numbers with 2.8399 at entry 3, shutter codes, exposure values,
colour temperatures).

Usage: write_core.py <file> [camera-only | later-record]
  camera-only: the record ends with the shutter codes (no exposure range)
  later-record: a second record over the F-numbers puts 9.99 at entry 1"""
import struct
import sys
import zlib

APERTURES = 0x620E6C
EXPOSURE_END = 0x620FC4
CAMERA_END = 0x620F3C


def main():
    mode = sys.argv[2] if len(sys.argv) > 2 else ""
    base = 0x620E00
    end = CAMERA_END if mode == "camera-only" else EXPOSURE_END + 0x3C
    memory = bytearray(end - base)

    def put(address, data):
        memory[address - base:address - base + len(data)] = data

    apertures = [0, 1.4, 2, 2.8399, 4, 4.5, 5.6, 6.7, 8, 9.5, 11, 13, 16, 19, 22, 27, 32]
    put(APERTURES, struct.pack("<17f", *apertures))
    put(0x620EF0, struct.pack("<19i", *([-4000, -2000, -1000, -500, -250, -125, -60, -30, -15, -8, -4, -2, -1]
                                        + [2, 5, 10, 50, 100, 200])))
    if mode != "camera-only":
        put(0x620F40, struct.pack("<21f", *[(i - 10) * 0.5 for i in range(21)]))
        put(0x620F98, struct.pack("<11f", *[2500 + 500 * i for i in range(11)]))

    image = bytearray(300)
    struct.pack_into("<I", image, 256, 0x176265B3)
    image += struct.pack("<II", base, len(memory)) + memory
    if mode == "later-record":
        later = bytearray(CAMERA_END - APERTURES)
        later[0:len(later)] = memory[APERTURES - base:CAMERA_END - base]
        struct.pack_into("<f", later, 4, 9.99)
        image += struct.pack("<II", APERTURES, len(later)) + later
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = packer.compress(bytes(image)) + packer.flush()
    with open(sys.argv[1], "wb") as out:
        out.write(bytes([1, 1]) + struct.pack("<I", len(image)) + body)


if __name__ == "__main__":
    main()
