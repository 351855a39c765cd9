#!/usr/bin/env python3
"""The music code's generator, name hash and play orders, written again
from their description for the tests to compare with: reads requests
from the file named first, one a line, and writes the answers to the
file named second, one a line.

  float STATE           -> the float's bit pattern and the next state
  hash HEX              -> the hash of the name whose bytes are in hex
  order SEED SHUFFLE E  -> after the reset of entries enabled as in E
                           ("101"): their orders and the new seed
  picks SEED SHUFFLE E N -> N picks after that reset
"""
import sys

M32 = 0xFFFFFFFF


def next_word(state):
    state = ((state + 1) * 17) & M32
    x = state ^ (((state << 16) | (state >> 16)) & M32)
    return state, x


def random_float(state):
    state, x = next_word(state)
    if x == 0:
        return state, 0, 0.0
    if x & 0x80000000:
        bits = (126 << 23) | (((x << 2) & M32) >> 9)
    else:
        n = 0
        while not x & (0x40000000 >> n):
            n += 1
        bits = ((125 - n) << 23) | (((x << (n + 3)) & M32) >> 9)
    import struct
    return state, bits, struct.unpack("<f", struct.pack("<I", bits))[0]


def name_hash(data):
    h = sum(data) & 0xFFFF
    for b in data:
        h = (((h << 7) | (h >> 57)) & 0xFFFFFFFFFFFFFFFF) + b
        h &= 0xFFFFFFFFFFFFFFFF
    return h


def f32(v):
    import struct
    return struct.unpack("<f", struct.pack("<f", v))[0]


class Record:
    def __init__(self, enabled, seed):
        self.count = len(enabled)
        self.enabled = list(enabled)
        self.played = [0] * self.count
        self.order = [-1] * self.count
        self.cursor = 0
        self.nothing = 0
        self.seed = seed

    def reset(self, shuffle):
        self.nothing = 1
        for i in range(self.count):
            self.played[i] = 0 if self.enabled[i] else 1
            if self.enabled[i]:
                self.nothing = 0
            self.order[i] = -1
        self.cursor = 0
        k = 0
        if not shuffle:
            for i in range(self.count):
                if self.enabled[i]:
                    self.order[i] = k
                    k += 1
            return
        state = self.seed
        for _ in range(self.count):
            state, _, r = random_float(state)
            e = int(f32(self.count * r))
            tries = 0
            while tries < self.count and not (self.enabled[e] and self.order[e] < 0):
                e = (e + 1) % self.count
                tries += 1
            if self.order[e] < 0:
                self.order[e] = k
                k += 1
        state, _, r = random_float(state)
        self.seed = int(f32(r * 32768.0))

    def pick(self):
        n = sum(1 for e in self.enabled if e)
        if n == 0:
            self.nothing = 1
            return -1
        pos = self.cursor % n
        self.cursor = pos
        if self.nothing:
            return -1
        for _ in range(n):
            for i in range(self.count):
                if self.order[i] != pos:
                    continue
                was = self.played[i]
                self.played[i] = 1
                pos += 1
                if pos == n:
                    pos = 0
                    for j in range(self.count):
                        self.played[j] = 0 if self.enabled[j] else 1
                    self.nothing = 0
                if not was:
                    self.cursor = pos
                    return i
        return -1


def answer(words):
    if words[0] == "float":
        state, bits, _ = random_float(int(words[1]))
        return "%d %d" % (bits, state)
    if words[0] == "hash":
        return "%d" % name_hash(bytes.fromhex(words[1]))
    record = Record([int(c) for c in words[3]], int(words[1]))
    record.reset(int(words[2]))
    if words[0] == "order":
        return " ".join(str(o) for o in record.order) + " seed %d" % record.seed
    return " ".join(str(record.pick()) for _ in range(int(words[4])))


def main():
    with open(sys.argv[1]) as requests, open(sys.argv[2], "w") as out:
        for line in requests:
            words = line.split()
            if words:
                out.write(answer(words) + "\n")


main()
