/*
 * sound_bank.cpp: the sound banks ("INST" files with an "SShd" header):
 * the header, the program and sequence tables, tone lookup and loading,
 * the event stream of a bank sequence, and the sound-effect index that
 * names the effects ("VXSE").
 */
#include "audio/sound/sound_local.h"

#include <math.h>
#include <string.h>

// Turns bank bytes already in memory into checked file offsets, loaded tones and timed event
// lists. sound_bank_open must fill a SoundBank first; it borrows the bytes, so they have to
// outlive it. The lookups then follow u16 offsets counted from the start of their table. Tables
// begin at byte 32 or later, which leaves 0 free to mean failure. sound_tone_load and
// sound_seq_parse open the bank themselves on each call, while the index functions work on a
// separate file.
enum {
    BANK_MIN_SIZE = 160,
    BANK_BODY_SIZE_FIELD = 16,
    BANK_BODY_OFFSET_FIELD = 20,
    BANK_HEADER_MAGIC = 44,
    BANK_PROGRAMS_FALLBACK_FIELD = 48,
    BANK_SEQUENCES_FIELD = 60,
    BANK_PROGRAMS_FIELD = 68,
    /* table positions count from the bank header at byte 32 */
    BANK_TABLE_BASE = 32,
    PROGRAM_HEADER = 8,
    PROGRAM_MAX_TONES = 128,
    KIND_KEY_MAP = 0xFF,
    TONE_BYTES = 16,
    EFFECT_ADDRESS_UNIT = 8,
    /* the highest tick total of a plain-renderer sequence (60 s) */
    SEQ_MAX_TICKS = 28800,
    INDEX_HEADER = 16,
    INDEX_ENTRY = 8,
};

// Events are matched on the whole byte, so 0xA1 is not taken for a note.
static const uint8_t kEventNote = 0xA0, kEventSlide = 0xB0, kSlideController = 0x41, kEventMeta = 0xFF,
                     kMetaEnd = 0x2F;

/* A table of a u16 last index and last + 1 u16 offsets at `at`, inside
 * the file; 0 when it is not. */
static uint64_t bank_table(const uint8_t *bytes, size_t length, uint32_t position, uint32_t *out_last)
{
    // The sum is made in 64 bits: position 0xFFFFFFFF becomes 4294967327, not a wrapped 31 that
    // could pass the range check.
    uint64_t at = (uint64_t)position + BANK_TABLE_BASE;
    if (!plat_range_ok(length, at, 2))
        return 0;
    uint32_t last = plat_read_u16le(bytes + at);
    // The stored number is the last index, not a count: a last index of 3 needs 2 + 8 bytes.
    if (!plat_range_ok(length, at + 2, 2 * ((uint64_t)last + 1)))
        return 0;
    *out_last = last;
    return at;
}

// Only the header and the body must be valid. A table outside the file leaves its offset at 0 and
// the bank still opens, so the lookups test that offset before they use it.
int sound_bank_open(SoundBank *bank, const uint8_t *bytes, size_t length, int field68_only)
{
    memset(bank, 0, sizeof *bank);
    if (!bytes || length < BANK_MIN_SIZE || memcmp(bytes, "INST", 4) != 0 ||
        memcmp(bytes + BANK_HEADER_MAGIC, "SShd", 4) != 0)
        return 0;
    uint64_t body_size = plat_read_u32le(bytes + BANK_BODY_SIZE_FIELD);
    uint64_t body_offset = plat_read_u32le(bytes + BANK_BODY_OFFSET_FIELD);
    if (!plat_range_ok(length, body_offset, body_size))
        return 0;
    bank->bytes = bytes;
    bank->length = length;
    bank->body_offset = body_offset;
    bank->body_size = body_size;
    uint32_t programs = plat_read_u32le(bytes + BANK_PROGRAMS_FIELD);
    if (programs == 0xFFFFFFFFu && !field68_only)
        programs = plat_read_u32le(bytes + BANK_PROGRAMS_FALLBACK_FIELD);
    bank->programs = bank_table(bytes, length, programs, &bank->last_program);
    bank->sequences = bank_table(bytes, length, plat_read_u32le(bytes + BANK_SEQUENCES_FIELD), &bank->last_sequence);
    return 1;
}

uint64_t sound_bank_sequence_events(const SoundBank *bank, uint32_t sequence)
{
    if (!bank->sequences || sequence > bank->last_sequence)
        return 0;
    // Both offsets count from the table, not from the record: with the table at 1000, an entry of
    // 40 and a second field of 60 give the record at 1040 and the events at 1060.
    uint64_t record = bank->sequences + plat_read_u16le(bank->bytes + bank->sequences + 2 + 2 * (uint64_t)sequence);
    if (!plat_range_ok(bank->length, record, 4) || plat_read_u16le(bank->bytes + record) != 0)
        return 0;
    uint64_t events = bank->sequences + plat_read_u16le(bank->bytes + record + 2);
    // Only the first event byte is known to lie in the file; the reader of the events has to check
    // every later one.
    return events < bank->length ? events : 0;
}

uint64_t sound_bank_program(const SoundBank *bank, uint32_t program, uint32_t *out_tones)
{
    if (!bank->programs || program > bank->last_program)
        return 0;
    uint32_t offset = plat_read_u16le(bank->bytes + bank->programs + 2 + 2 * (uint64_t)program);
    // An offset of all ones marks a program number that has no record.
    if (offset == 0xFFFF)
        return 0;
    uint64_t record = bank->programs + offset;
    if (!plat_range_ok(bank->length, record, PROGRAM_HEADER))
        return 0;
    const uint8_t *header = bank->bytes + record;
    uint32_t tones;
    // A key map has one tone per key from header[6] to header[7], so 36 to 47 gives 12 tones.
    // Other kinds keep the tone count less one in the low four bits: 0x83 means 4 tones.
    if (header[0] == KIND_KEY_MAP) {
        if (header[7] < header[6])
            return 0;
        tones = (uint32_t)header[7] - header[6] + 1;
    } else {
        tones = (header[0] & 15u) + 1;
    }
    if (tones > PROGRAM_MAX_TONES || !plat_range_ok(bank->length, record + PROGRAM_HEADER, (uint64_t)tones * TONE_BYTES))
        return 0;
    *out_tones = tones;
    return record;
}

uint64_t sound_tone_address(const uint8_t *tone, uint32_t unit)
{
    // The address has 24 bits, with the high byte at 5 and the low u16 at 6: bytes 01 02 00 at
    // unit 8 give 0x10002 * 8 = 524304.
    return (((uint64_t)tone[5] << 16) | plat_read_u16le(tone + 6)) * unit;
}

// The outs are written only on success. A returned tone has its address below body_size, which
// sound_tone_load relies on when it subtracts the two.
uint64_t sound_bank_read_tone(const SoundBank *bank, uint32_t program, uint32_t key, int32_t *out_program_volume,
                              int32_t *out_kind)
{
    uint32_t tones = 0;
    uint64_t record = sound_bank_program(bank, program, &tones);
    if (!record)
        return 0;
    const uint8_t *header = bank->bytes + record;
    uint64_t tone = 0;
    if (header[0] == KIND_KEY_MAP) {
        if (key < header[6] || key > header[7])
            return 0;
        // The key itself is the index: key 40 in a map from 36 takes tone 4, 72 bytes into the
        // record.
        tone = record + PROGRAM_HEADER + (uint64_t)(key - header[6]) * TONE_BYTES;
    } else {
        // Key ranges may overlap; the first tone that holds the key wins, and if it then proves
        // unusable no later one is tried.
        for (uint32_t i = 0; i < tones && !tone; i++) {
            const uint8_t *t = bank->bytes + record + PROGRAM_HEADER + (uint64_t)i * TONE_BYTES;
            if (key >= t[0] && key <= t[1])
                tone = record + PROGRAM_HEADER + (uint64_t)i * TONE_BYTES;
        }
        if (!tone)
            return 0;
    }
    const uint8_t *t = bank->bytes + tone;
    if ((t[4] & SOUND_TONE_UNUSABLE) || sound_tone_address(t, EFFECT_ADDRESS_UNIT) >= bank->body_size)
        return 0;
    *out_program_volume = header[1];
    *out_kind = header[0];
    return tone;
}

void sound_tone_free(SoundTone *tone)
{
    if (!tone)
        return;
    sound_sample_free(&tone->sample);
    memset(tone, 0, sizeof *tone);
}

// The tone is cleared without being freed, so one that is already loaded must go through
// sound_tone_free first.
int sound_tone_load(SoundTone *tone, const uint8_t *bytes, size_t length, uint32_t program, uint32_t key)
{
    memset(tone, 0, sizeof *tone);
    SoundBank bank;
    int32_t program_volume = 0, kind = 0;
    if (!sound_bank_open(&bank, bytes, length, 0))
        return 0;
    uint64_t at = sound_bank_read_tone(&bank, program, key, &program_volume, &kind);
    if (!at)
        return 0;
    const uint8_t *t = bytes + at;
    uint64_t address = sound_tone_address(t, EFFECT_ADDRESS_UNIT);
    // The tone record gives no sample length here, so the loader receives everything from the
    // address to the end of the body.
    if (!sound_sample_load(&tone->sample, bytes + bank.body_offset + address, (size_t)(bank.body_size - address)))
        return 0;
    tone->program = (int32_t)program;
    tone->key = (int32_t)key;
    tone->kind = kind;
    tone->root = t[2];
    tone->fine = (int8_t)t[3];
    tone->flags = t[4];
    tone->envelope1 = (uint16_t)plat_read_u16le(t + 8);
    tone->envelope2 = (uint16_t)plat_read_u16le(t + 10);
    // The product of two bytes is kept unscaled, from 0 to 65025.
    tone->volume = program_volume * t[12];
    tone->pan = t[13];
    tone->bend_range = t[14];
    return 1;
}

// Dividing before multiplying drops the part step: ticks 9 to 16 all give frame 800 and tick 17
// gives 1600. The test for small values also keeps tick 0 from wrapping in the subtraction.
uint64_t sound_ticks_to_frames(uint64_t ticks)
{
    /* a tick is 1/480 s, but notes start on whole 1/60 s steps */
    return ticks < 9 ? 0 : (ticks - 1) / 8 * 800;
}

// Bytes 0x81 0x20 give (1 << 7) | 0x20 = 160. On failure *at may already have moved and *out is
// untouched.
int sound_read_delta(const uint8_t *bytes, size_t length, uint64_t *at, uint32_t *out)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) {
        if (*at >= length)
            return 0;
        uint8_t b = bytes[(*at)++];
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80)) {
            *out = value;
            return 1;
        }
    }
    return 0;
}

// A key equal to the root gives 0.91875, and twelve keys higher gives 1.8375.
double sound_note_ratio(int32_t key, int32_t root, double fine_semitones)
{
    /* 44,100 / 48,000 */
    return pow(2.0, ((double)(key - root) + fine_semitones) / 12.0) * 0.91875;
}

// Returns the event count, or 0 for any malformed sequence, with *out_end left at 0; events may be
// partly written by then. The first event starts at frame 0, since a delta follows each event
// instead of preceding it.
uint32_t sound_seq_parse(const uint8_t *bytes, size_t length, uint32_t sequence, SoundSeqEvent *events,
                         uint64_t *out_end)
{
    *out_end = 0;
    SoundBank bank;
    if (!sound_bank_open(&bank, bytes, length, 0))
        return 0;
    uint64_t at = sound_bank_sequence_events(&bank, sequence);
    if (!at)
        return 0;
    uint32_t count = 0;
    uint64_t ticks = 0, frame = 0;
    for (;;) {
        if (at >= length)
            return 0;
        uint8_t op = bytes[at];
        if (op == kEventMeta) {
            // An end mark before any event counts as failure, because a count of 0 could not be
            // told from an error.
            if (!plat_range_ok(length, at, 2) || bytes[at + 1] != kMetaEnd || count == 0)
                return 0;
            *out_end = frame;
            return count;
        }
        // At most SOUND_SEQ_MAX_EVENTS - 1 events are stored, which bounds the write to the
        // caller's array.
        if (count + 1 >= SOUND_SEQ_MAX_EVENTS || frame >= SOUND_SEQ_MAX_FRAMES)
            return 0;
        SoundSeqEvent e;
        memset(&e, 0, sizeof e);
        e.start = frame;
        if (op == kEventNote) {
            if (!plat_range_ok(length, at, 4) || bytes[at + 1] > 127 || bytes[at + 2] > 127)
                return 0;
            e.key = bytes[at + 1];
            e.velocity = bytes[at + 2];
            e.program = bytes[at + 3];
            at += 4;
        } else if (op == kEventSlide) {
            if (!plat_range_ok(length, at, 6) || bytes[at + 1] != kSlideController || bytes[at + 5] > 127)
                return 0;
            int32_t change = (int8_t)bytes[at + 3];
            e.slide = 1;
            // Integer division truncates: 15 gives 1000 ms and 1 gives 66 ms.
            e.slide_ms = bytes[at + 2] * 1000 / 15;
            /* trunc(s x 1.2), exactly */
            e.slide_change = change * 6 / 5;
            e.program = bytes[at + 4];
            e.key = bytes[at + 5];
            at += 6;
        } else {
            // There is no running status; an event that does not open with a known byte ends the
            // parse.
            return 0;
        }
        uint32_t delta;
        if (!sound_read_delta(bytes, length, &at, &delta))
            return 0;
        ticks += delta;
        if (ticks > SEQ_MAX_TICKS)
            return 0;
        // Converting the running total keeps rounding from piling up: two deltas of 6 reach tick
        // 12 and frame 800, while converted singly each would give 0.
        frame = sound_ticks_to_frames(ticks);
        events[count++] = e;
    }
}

// A valid but empty index also returns 0; only then is *out_version still written.
uint32_t sound_index_count(const uint8_t *index, size_t size, uint32_t *out_version)
{
    if (!index || size < INDEX_HEADER || memcmp(index, "VXSE", 4) != 0)
        return 0;
    uint32_t count = plat_read_u32le(index + 12);
    // Dividing the size avoids a product that could overflow: 40 bytes hold at most 3 entries.
    if ((size - INDEX_HEADER) / INDEX_ENTRY < count)
        return 0;
    if (out_version)
        *out_version = plat_read_u32le(index + 4);
    return count;
}

// out->name points into the index bytes, so it lives only as long as they do. On failure the entry
// is all zero.
int sound_index_entry(const uint8_t *index, size_t size, uint32_t i, SoundIndexEntry *out)
{
    memset(out, 0, sizeof *out);
    if (i >= sound_index_count(index, size, nullptr))
        return 0;
    const uint8_t *e = index + INDEX_HEADER + (size_t)i * INDEX_ENTRY;
    uint32_t name = plat_read_u32le(e);
    // The name offset counts from the file start, and a terminator must follow inside the file so
    // that strcmp cannot run past it.
    if (name >= size || !memchr(index + name, 0, size - name))
        return 0;
    out->name = (const char *)index + name;
    out->key = e[4];
    out->number = e[5];
    out->kind = e[6];
    out->bank = e[7];
    return 1;
}

// The first exact match wins. A malformed entry met before it ends the search, even if the name
// comes later.
int sound_index_find(const uint8_t *index, size_t size, const char *name, SoundIndexEntry *out)
{
    uint32_t count = sound_index_count(index, size, nullptr);
    for (uint32_t i = 0; name && i < count; i++) {
        if (!sound_index_entry(index, size, i, out))
            return 0;
        if (strcmp(out->name, name) == 0)
            return 1;
    }
    memset(out, 0, sizeof *out);
    return 0;
}
