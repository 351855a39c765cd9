#!/usr/bin/env python3
"""mdls_writer.py OUT: a model file for the renderer's tests, written from
the format's tables alone (not from the engine's own writers): one MDLS
model whose program picks texture set 0 and draws one object, a square
from (-1, -1, 2) to (1, 1, 2) of raw float positions with texture
coordinates (the picture's top row along the top edge), kind 0 (drawn in
its texture's colours), and a Tex1 set of one 8 x 8 32-bit texture in four
quadrants: top-left red, top-right green, bottom-left blue, bottom-right
white, sampled point by point and clamped."""
import struct
import sys

QUADRANTS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]


def align(data, n):
    return data + b"\0" * (-len(data) % n)


def tex1():
    pixels = bytearray()
    for y in range(8):
        for x in range(8):
            r, g, b = QUADRANTS[(y // 4) * 2 + x // 4]
            pixels += bytes((r, g, b, 128))  # alpha 128: opaque on the console's scale
    # texture word: block 0, buffer width 1, format 0, log2 sizes 3 and 3
    texture_word = 0 | 1 << 14 | 0 << 20 | 3 << 26 | 3 << 30
    filter_word = 0  # no mips, nearest both ways
    clamp_word = 1 | 1 << 2  # clamp U and V
    head = b"Tex1" + b"\0" * 16 + struct.pack("<HHII", 1, 1, 48, 48 + 40)
    head = head + b"\0" * (48 - len(head))
    records = struct.pack("<QQQQQ", texture_word, filter_word, 0, 0, clamp_word)
    data_at = 48 + 40 + 12
    image = struct.pack("<IHBBHH", data_at, 0, 1, 0, 8, 8)
    return head + records + image + bytes(pixels)


def command(immediate, count, code):
    return struct.pack("<HBB", immediate, count & 0xFF, code)


def packet():
    corners = [(-1, -1), (1, -1), (-1, 1), (1, 1)]  # a strip: bottom-left, bottom-right, top-left, top-right
    p = command(0xC000, 4, 0x68) + b"".join(struct.pack("<fff", x, y, 2.0) for x, y in corners)
    uv = [(0, 1), (1, 1), (0, 0), (1, 0)]
    p = align(p + command(0xC040, 4, 0x64) + b"".join(struct.pack("<ff", u, v) for u, v in uv), 4)
    p = align(p + command(0xC040, 2, 0x62) + bytes((0, 6)), 4)  # entry 6: one strip of four
    return align(p, 16)


def mdls():
    program = bytes((43, 0, 4, 0, 0))  # texture set 0, draw object 0, end
    header_size = 128
    records_at = header_size
    objects_at = records_at + 40
    holder_at = objects_at + 4
    set_table_at = holder_at + 4
    tex_at = (set_table_at + 4 + 15) // 16 * 16
    texture_set = tex1()
    object_at = (tex_at + len(texture_set) + 15) // 16 * 16
    body = packet()
    obj = struct.pack("<IfBBH", 0, 0.0, 0, 0, 1) + b"\0" * 4
    obj += struct.pack("<IHH", 32, len(body) // 16, 1)  # after the descriptor, aligned; texture 0 of the set
    obj = align(obj, 16) + body
    program_at = object_at + len(obj)
    total = (program_at + len(program) + 15) // 16 * 16

    out = bytearray(total)
    out[0:4] = b"MDLS"
    struct.pack_into("<I", out, 16, total)
    struct.pack_into("<HHHH", out, 22, 1, 1, 0, 1)
    struct.pack_into("<I", out, 56, records_at)
    struct.pack_into("<I", out, 60, objects_at)
    struct.pack_into("<I", out, 64, records_at)  # no materials
    struct.pack_into("<I", out, 68, holder_at)
    struct.pack_into("<I", out, 76, 0)
    struct.pack_into("<I", out, 92, 0)
    struct.pack_into("<I", out, records_at + 24, program_at)
    struct.pack_into("<I", out, records_at + 36, 0xFFFFFFFF)
    struct.pack_into("<I", out, objects_at, object_at)
    struct.pack_into("<I", out, holder_at, set_table_at)
    struct.pack_into("<I", out, set_table_at, tex_at)
    out[tex_at:tex_at + len(texture_set)] = texture_set
    out[object_at:object_at + len(obj)] = obj
    out[program_at:program_at + len(program)] = program
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(mdls())
