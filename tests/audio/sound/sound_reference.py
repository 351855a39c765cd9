#!/usr/bin/env python3
"""sound_reference.py OUT: an independent writer and decoder of console
ADPCM frames and of a sound-effect bank, written from the format tables
alone, for the sound tests to check the engine's readers against.

Writes into the folder OUT:
  frames.bin        ADPCM frames (random, valid, with an end flag last)
  frames.pcm        their samples, int16 little-endian
  bank.ins          an effect bank: programs at field 68, a sequence table
  tone_P_K.pcm      the decoded sample of program P's tone for key K
  bank.txt          what a reader must find in the bank, one fact a line
"""
import os
import random
import struct
import sys

WEIGHTS = [(0, 0), (60, 0), (115, -52), (98, -55), (122, -60)]


def clamp16(v):
    return max(-32768, min(32767, v))


def decode(frames):
    """Samples of the frames up to the first with the end flag."""
    out, s1, s2 = [], 0, 0
    for at in range(0, len(frames) - 15, 16):
        predictor, shift = frames[at] >> 4, frames[at] & 15
        c1, c2 = WEIGHTS[predictor]
        for i in range(28):
            n = (frames[at + 2 + i // 2] >> (4 * (i % 2))) & 15
            if n >= 8:
                n -= 16
            # Python's >> is an arithmetic shift, as the format's
            v = clamp16(((n * 4096) >> shift) + ((s1 * c1 + s2 * c2 + 32) >> 6))
            out.append(v)
            s2, s1 = s1, v
        if frames[at + 1] & 1:
            break
    return out


def random_frames(rng, count, loop_frame=None):
    data = bytearray()
    for f in range(count):
        predictor = rng.randrange(5)
        shift = rng.choice([0, 1, 4, 8, 10, 11, 12])
        flags = 0
        if f == count - 1:
            flags |= 1 | (2 if loop_frame is not None else 0)
        if loop_frame is not None and f == loop_frame:
            flags |= 4
        data += bytes([predictor << 4 | shift, flags])
        data += bytes(rng.randrange(256) for _ in range(14))
    return bytes(data)


def pcm_bytes(samples):
    return struct.pack('<%dh' % len(samples), *samples)


def tone_record(low, high, root, fine, flags, address, env1, env2, volume, pan, bend):
    return struct.pack('<BBBbBBHHHBBBB', low, high, root, fine, flags, (address >> 16) & 0xFF,
                       address & 0xFFFF, env1, env2, volume, pan, bend, 0)


def write_bank(out, rng):
    facts = []
    # three samples: a short one, a looping one, one that ends at once
    samples = [random_frames(rng, 5), random_frames(rng, 9, loop_frame=3), random_frames(rng, 1)]
    body = b''.join(samples)
    address = []
    at = 0
    for s in samples:
        address.append(at // 8)  # effect banks count 8-byte units
        at += len(s)

    # programs: 0 a key map of keys 60..62, 1 two ranged tones, 2 absent
    key_map = [
        (0, 0, 60, 0, 0x80, address[0], 0x80FF, 0x1FC0, 100, 64, 2),
        (0, 0, 58, 5, 0x00, address[1], 0x00FF, 0x5FC0, 90, 10, 12),
        (0, 0, 62, -3, 0x00, address[2], 0x1234, 0x4321, 127, 127, 0),
    ]
    ranged = [
        (0, 59, 48, 0, 0x00, address[1], 0x00FF, 0x1FC0, 80, 32, 2),
        (60, 127, 72, -8, 0x80, address[0], 0x00FF, 0x1FC0, 70, 96, 2),
    ]
    program0 = bytes([0xFF, 110, 0, 0, 0, 0, 60, 62]) + b''.join(tone_record(*t) for t in key_map)
    program1 = bytes([0x01, 90, 0, 0, 0, 0, 0, 0]) + b''.join(tone_record(*t) for t in ranged)
    table = struct.pack('<H', 2)
    offsets_end = 2 + 2 * 3
    table += struct.pack('<HHH', offsets_end, offsets_end + len(program0), 0xFFFF)
    table += program0 + program1

    events = bytes([0xA0, 60, 100, 0, 9,            # note, then 9 ticks: the next starts at 800
                    0xB0, 0x41, 30, 0xEC, 0, 60, 1,  # slide of -20 over 30 units
                    0xA0, 61, 90, 0, 0x81, 0x10,     # a delta of two bytes: 144 ticks
                    0xA0, 60, 0, 0, 0,               # the note-off of the first note
                    0xFF, 0x2F])
    sequences = struct.pack('<HH', 0, 4) + struct.pack('<HH', 0, 8) + events

    header = bytearray(160)
    header[0:4] = b'INST'
    header[44:48] = b'SShd'
    programs_at = len(header)
    sequences_at = programs_at + len(table)
    body_at = (sequences_at + len(sequences) + 15) // 16 * 16
    struct.pack_into('<I', header, 16, len(body))
    struct.pack_into('<I', header, 20, body_at)
    struct.pack_into('<I', header, 48, 0xDEAD)  # only read when field 68 is all ones
    struct.pack_into('<I', header, 60, sequences_at - 32)
    struct.pack_into('<I', header, 68, programs_at - 32)
    image = bytes(header) + table + sequences
    image += bytes(body_at - len(image)) + body
    with open(os.path.join(out, 'bank.ins'), 'wb') as f:
        f.write(image)

    def tone_facts(program, key, program_volume, t, sample):
        low, high, root, fine, flags, _, env1, env2, volume, pan, bend = t
        pcm = decode(samples[sample])
        frames = samples[sample][:len(pcm) // 28 * 16]
        loop = 0
        for n in range(len(frames) // 16):
            if frames[n * 16 + 1] & 4:
                loop = n * 28
        loops = 1 if frames[-15] & 2 else 0
        with open(os.path.join(out, 'tone_%d_%d.pcm' % (program, key)), 'wb') as f:
            f.write(pcm_bytes(pcm))
        facts.append('tone %d %d %d %d %d %d %d %d %d %d %d %d %d' % (
            program, key, root, fine, flags, program_volume * volume, pan, bend, env1, env2, len(pcm), loop, loops))

    for i, t in enumerate(key_map):
        tone_facts(0, 60 + i, 110, t, [0, 1, 2][i])
    tone_facts(1, 30, 90, ranged[0], 1)
    tone_facts(1, 100, 90, ranged[1], 0)
    facts.append('missing 0 63')   # past the key map
    facts.append('missing 2 60')   # an absent program
    facts.append('missing 3 60')   # past the last program
    # the events as a reader stamps them: a running tick total moves the
    # start in whole 1/60 s steps of 800 frames
    def frames_of(ticks):
        return 0 if ticks < 9 else (ticks - 1) // 8 * 800
    ticks = 0
    for kind, fields, delta in [('note', (60, 100, 0), 9), ('slide', (30, -20, 0, 60), 1),
                                ('note', (61, 90, 0), 144), ('note', (60, 0, 0), 0)]:
        start = frames_of(ticks)
        if kind == 'note':
            key, velocity, program = fields
            facts.append('event %d %d %d %d 0 0 0' % (start, key, velocity, program))
        else:
            duration, change, program, key = fields
            change = int(change * 1.2)  # toward zero
            facts.append('event %d %d 0 %d 1 %d %d' % (start, key, program, change, duration * 1000 // 15))
        ticks += delta
    facts.append('end %d' % frames_of(ticks))
    with open(os.path.join(out, 'bank.txt'), 'w') as f:
        f.write('\n'.join(facts) + '\n')


def main():
    out = sys.argv[1]
    rng = random.Random(74)
    frames = random_frames(rng, 40)
    with open(os.path.join(out, 'frames.bin'), 'wb') as f:
        f.write(frames)
    with open(os.path.join(out, 'frames.pcm'), 'wb') as f:
        f.write(pcm_bytes(decode(frames)))
    write_bank(out, rng)


if __name__ == '__main__':
    main()
