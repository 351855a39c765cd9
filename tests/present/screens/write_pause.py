#!/usr/bin/env python3
"""A pause menu movie written apart from the engine's fixture writers,
from the .strb file layout: the header's tables, one sprite with one frame
action, and SWF action records. Its first frame asks for vertical
navigation, keeps the answers of RETRYENABLE and DEFAULTVAL in root
variables, sets the brightness to 5 and leaves with "EXIT".

Usage: write_pause.py <folder>; writes <folder>/pause.strb."""
import struct
import sys


def push(*items):
    data = b""
    for item in items:
        if isinstance(item, str):
            data += b"\x00" + item.encode() + b"\x00"
        else:
            data += b"\x07" + struct.pack("<i", item)
    return b"\x96" + struct.pack("<H", len(data)) + data


def call(name, *args):
    """name(args...) with the arguments pushed last first."""
    return push(*reversed(args)) + push(len(args), name) + b"\x3d"


def keep(variable, name, *args):
    return push(variable) + call(name, *args) + b"\x1d"


actions = (call("NavigateVertical") + b"\x17" +
           keep("retry", "RETRYENABLE") +
           call("SETVAL", "brightness", 5) + b"\x17" +
           keep("bright", "DefaultVal", "BRIGHTNESS") +
           call("EXIT_MENU", "EXIT") + b"\x17" +
           b"\x00")

HEADER = 192
SPRITE = HEADER             # one 36-byte sprite row
FRAME_ACTIONS = SPRITE + 36  # one 4-byte entry
ACTION_TABLE = FRAME_ACTIONS + 4  # one 8-byte row
ACTION_BYTES = ACTION_TABLE + 8
size = ACTION_BYTES + len(actions)

header = bytearray(HEADER)
header[0:4] = b"STRB"
struct.pack_into("<I", header, 8, size)
struct.pack_into("<ff", header, 16, 640.0, 480.0)
struct.pack_into("<f", header, 28, 30.0)
struct.pack_into("<II", header, 48, SPRITE, 1)
struct.pack_into("<II", header, 168, ACTION_TABLE, 1)

sprite = struct.pack("<IIIIIIIIi", 0, 0, FRAME_ACTIONS, 1, 0, 0, 0, 0, 1)
frame_action = struct.pack("<hH", 0, 0)
action_row = struct.pack("<II", ACTION_BYTES, len(actions))

with open(sys.argv[1] + "/pause.strb", "wb") as out:
    out.write(bytes(header) + sprite + frame_action + action_row + actions)
