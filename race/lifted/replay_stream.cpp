/*
 * replay_stream.cpp: the replay stream of a ReplayRecord ("VX8R"):
 * little-endian fields, unaligned; the recorded steps run-coded against
 * the step before (a LEB128 run of repeats, then a LEB128 mask of the
 * bytes that change and those bytes); tagged chunks for what only some
 * replays carry. The reader checks every count against the bytes left
 * before it allocates, so a hostile file costs no more than its size
 * says.
 */
#include "race/lifted/race_replay.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <bit>
#include <initializer_list>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace {

/* ------------------------------------------------------------------ */
/* Writing                                                              */

struct Writer {
    uint8_t *bytes = nullptr;
    size_t size = 0, capacity = 0;
    bool failed = false;

    bool reserve(size_t more)
    {
        if (failed)
            return false;
        if (size + more <= capacity)
            return true;
        size_t next = capacity ? capacity : 4096;
        while (next < size + more)
            next *= 2;
        uint8_t *grown = (uint8_t *)realloc(bytes, next);
        if (!grown) {
            failed = true;
            return false;
        }
        bytes = grown;
        capacity = next;
        return true;
    }
    void put(const void *data, size_t n)
    {
        if (n && reserve(n)) {
            memcpy(bytes + size, data, n);
            size += n;
        }
    }
    void byte(uint8_t b) { put(&b, 1); }
    void u32(uint32_t v)
    {
        uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
        put(b, 4);
    }
    void u64(uint64_t v)
    {
        u32((uint32_t)v);
        u32((uint32_t)(v >> 32));
    }
    void leb(uint32_t v)
    {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            byte(v ? b | 0x80 : b);
        } while (v);
    }
    void text(const char *s)
    {
        uint32_t n = (uint32_t)strlen(s);
        u32(n);
        put(s, n);
    }
};

/* A text field the reader takes: NUL-terminated below its capacity. */
bool text_fits(const char *field, size_t capacity) { return memchr(field, 0, capacity) != nullptr; }

bool record_writable(const ReplayRecord *r)
{
    if (!r || r->console_data || !r->commands || r->command_count == 0 || r->command_count > REPLAY_COMMANDS_MAX)
        return false;
    if (!r->course[0] || r->opponent_count > REPLAY_OPPONENTS)
        return false;
    if (r->prepared && (r->official_count < 1 || r->official_count > REPLAY_CARS))
        return false;
    if (r->mode_code && r->mode_code != 11 && r->mode_code != 12 && r->mode_code != 15)
        return false;
    bool texts = text_fits(r->course, sizeof r->course) && text_fits(r->car, sizeof r->car) &&
                 text_fits(r->player_name, sizeof r->player_name) && text_fits(r->note, sizeof r->note) &&
                 text_fits(r->car_display_name, sizeof r->car_display_name) &&
                 text_fits(r->pose_label, sizeof r->pose_label);
    for (const auto &name : r->opponent_car)
        texts = texts && text_fits(name, sizeof name);
    if (!texts)
        return false;
    if (r->split_battle && (r->kind != 0 || r->opponent_count != 1 || !r->split_commands ||
                            r->split_command_count < 1 || r->split_command_count > REPLAY_COMMANDS_MAX))
        return false;
    return true;
}

/* LEB128 of a 32-bit value at p (room for five bytes): the bytes written. */
size_t put_leb(uint8_t *p, uint32_t v)
{
    size_t n = 0;
    while (v >= 0x80) {
        p[n++] = (uint8_t)(v | 0x80);
        v >>= 7;
    }
    p[n++] = (uint8_t)v;
    return n;
}

/* Bit k set where byte k of the two steps differs. */
uint32_t change_mask(const uint8_t *a, const uint8_t *b)
{
#if defined(__x86_64__) && defined(__GNUC__)
    __m128i a0 = _mm_loadu_si128((const __m128i *)a), b0 = _mm_loadu_si128((const __m128i *)b);
    __m128i a1 = _mm_loadu_si128((const __m128i *)(a + 16)), b1 = _mm_loadu_si128((const __m128i *)(b + 16));
    uint32_t same = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0)) |
                    (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1)) << 16;
    return ~same;
#else
    uint32_t mask = 0;
    for (uint32_t k = 0; k < REPLAY_COMMAND_BYTES; k += 8) {
        uint64_t x, y;
        memcpy(&x, a + k, 8);
        memcpy(&y, b + k, 8);
        x ^= y;
        /* the top bit of every byte that is not zero, gathered into 8 bits */
        uint64_t t = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
        mask |= (uint32_t)(((t >> 7) * 0x0102040810204080ull) >> 56) << k;
    }
    return mask;
#endif
}

enum { STEP_MOST = 5 + 5 + REPLAY_COMMAND_BYTES }; /* a run, a mask and every byte */

/* A step's changed bytes after its run and mask; at least STEP_MOST
 * bytes of room at `out`. The end of what was written. */
uint8_t *put_step(uint8_t *out, uint32_t run, uint32_t mask, const uint8_t *step)
{
    out += put_leb(out, run);
    if (mask == 0xFFFFFFFFu) {
        static const uint8_t every[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
        memcpy(out, every, sizeof every);
        memcpy(out + sizeof every, step, REPLAY_COMMAND_BYTES);
        return out + sizeof every + REPLAY_COMMAND_BYTES;
    }
    out += put_leb(out, mask);
    for (uint32_t bits = mask; bits; bits &= bits - 1)
        *out++ = step[std::countr_zero(bits)];
    return out;
}

/* Each step against the one before: equal ones add to the run, and a
 * changed one writes the run so far, its mask and its bytes. A run that
 * reaches the end is written last. */
void write_commands(Writer &w, const uint8_t *steps, uint64_t count)
{
    static const uint8_t zero[REPLAY_COMMAND_BYTES] = {};
    /* room for the whole stream at once, up to what a stream may take */
    uint64_t most = count * STEP_MOST;
    if (!w.reserve((size_t)(most < REPLAY_STREAM_MAX ? most : (uint64_t)REPLAY_STREAM_MAX) + 4096))
        return;
    /* the buffer's ends in locals: a byte stored through `out` could be
     * any field of the writer to the compiler */
    uint8_t *out = w.bytes + w.size, *room_end = w.bytes + w.capacity;
    const uint8_t *previous = zero;
    uint32_t run = 0;
    for (uint64_t j = 0; j < count; j++) {
        const uint8_t *step = steps + j * REPLAY_COMMAND_BYTES;
        uint32_t mask = change_mask(step, previous);
        if (mask == 0) {
            run++;
            continue;
        }
        if (room_end - out < STEP_MOST) {
            w.size = (size_t)(out - w.bytes);
            if (w.size > REPLAY_STREAM_MAX || !w.reserve(STEP_MOST))
                return; /* too long for a stream: the call fails */
            out = w.bytes + w.size;
            room_end = w.bytes + w.capacity;
        }
        out = put_step(out, run, mask, step);
        run = 0;
        previous = step;
    }
    w.size = (size_t)(out - w.bytes);
    if (run) {
        uint8_t b[5];
        w.put(b, put_leb(b, run));
    }
}

/* ------------------------------------------------------------------ */
/* Reading                                                              */

size_t left(const ReplayReader *r) { return r->error ? 0 : r->size - r->position; }

bool take(ReplayReader *r, void *out, size_t n)
{
    if (r->error || left(r) < n) {
        r->error = 1;
        if (out)
            memset(out, 0, n);
        return false;
    }
    if (out)
        memcpy(out, r->bytes + r->position, n);
    r->position += n;
    return true;
}

uint64_t read_u64(ReplayReader *r)
{
    uint64_t low = replay_reader_u32(r);
    return low | (uint64_t)replay_reader_u32(r) << 32;
}

/* Unsigned LEB128 of at most five bytes; bits beyond 32 are dropped. */
uint32_t read_leb(ReplayReader *r)
{
    uint32_t value = 0;
    for (int i = 0; i < 5; i++) {
        uint8_t b;
        if (!take(r, &b, 1))
            return 0;
        value |= (uint32_t)(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return value;
    }
    r->error = 1;
    return 0;
}

/* LEB128 at p with at least five bytes behind it: the value, and the
 * bytes taken (0 for a fifth byte that still goes on). */
uint32_t get_leb(const uint8_t *p, size_t *taken)
{
    uint32_t value = 0;
    for (int i = 0; i < 5; i++) {
        value |= (uint32_t)(p[i] & 0x7F) << (7 * i);
        if (!(p[i] & 0x80)) {
            *taken = (size_t)i + 1;
            return value;
        }
    }
    *taken = 0;
    return 0;
}

/* `run` copies of a step; a run of zero steps is cleared in one go. */
uint8_t *put_run(uint8_t *to, const uint8_t *step, uint32_t run)
{
    uint64_t word[REPLAY_COMMAND_BYTES / 8];
    memcpy(word, step, sizeof word);
    if ((word[0] | word[1] | word[2] | word[3]) == 0) {
        memset(to, 0, (size_t)run * REPLAY_COMMAND_BYTES);
        return to + (size_t)run * REPLAY_COMMAND_BYTES;
    }
    for (uint32_t i = 0; i < run; i++, to += REPLAY_COMMAND_BYTES)
        memcpy(to, step, REPLAY_COMMAND_BYTES);
    return to;
}

bool read_commands(ReplayReader *r, uint8_t *steps, uint64_t count)
{
    uint8_t current[REPLAY_COMMAND_BYTES] = {};
    /* the cursor in locals while the steps are stored: a byte stored
     * through `to` could be any field of the reader to the compiler */
    const uint8_t *p = r->bytes + r->position, *end = r->bytes + r->size;
    uint8_t *to = steps;
    uint64_t c = 0;
    while (c < count) {
        uint32_t run, mask;
        if (end - p >= STEP_MOST) {
            /* room for the longest step: no bounds to check byte by byte */
            size_t n;
            if (p[0] < 0x80) {
                run = *p++; /* the usual run of one byte */
            } else {
                run = get_leb(p, &n);
                if (!n)
                    return false;
                p += n;
            }
            if (run > count - c)
                return false;
            if (run)
                to = put_run(to, current, run);
            c += run;
            if (c == count)
                break;
            if (plat_read_u32le(p) == 0xFFFFFFFFu && p[4] == 0x0F) {
                /* every byte changed */
                memcpy(current, p + 5, REPLAY_COMMAND_BYTES);
                p += 5 + REPLAY_COMMAND_BYTES;
            } else {
                mask = get_leb(p, &n);
                if (!n || mask == 0)
                    return false;
                p += n;
                for (uint32_t bits = mask; bits; bits &= bits - 1)
                    current[std::countr_zero(bits)] = *p++;
            }
        } else {
            r->position = (size_t)(p - r->bytes);
            run = read_leb(r);
            if (r->error || run > count - c)
                return false;
            if (run)
                to = put_run(to, current, run);
            c += run;
            if (c == count)
                return true;
            mask = read_leb(r);
            if (r->error || mask == 0)
                return false;
            for (uint32_t bits = mask; bits; bits &= bits - 1)
                if (!take(r, &current[std::countr_zero(bits)], 1))
                    return false;
            p = r->bytes + r->position;
        }
        memcpy(to, current, REPLAY_COMMAND_BYTES);
        to += REPLAY_COMMAND_BYTES;
        c++;
    }
    r->position = (size_t)(p - r->bytes);
    return true;
}

uint8_t *take_block(ReplayReader *r, uint64_t bytes)
{
    if (r->error || left(r) < bytes) {
        r->error = 1;
        return nullptr;
    }
    uint8_t *block = (uint8_t *)malloc(bytes ? bytes : 1);
    if (!block) {
        r->error = 1;
        return nullptr;
    }
    take(r, block, bytes);
    return block;
}

void read_car(ReplayReader *r, ReplayRecord *out, int slot)
{
    out->owned_car_present[slot] = replay_reader_u32(r);
    if (out->owned_car_present[slot])
        take(r, &out->owned_car[slot], sizeof out->owned_car[slot]);
}

bool read_header(ReplayReader *r, ReplayRecord *out)
{
    out->kind = replay_reader_u32(r);
    replay_reader_string(r, out->course, sizeof out->course);
    replay_reader_string(r, out->car, sizeof out->car);
    out->car_colour = replay_reader_u32(r);
    out->opponent_count = replay_reader_u32(r);
    out->colours_given = replay_reader_u32(r);
    for (int i = 0; i < REPLAY_OPPONENTS; i++) {
        replay_reader_string(r, out->opponent_car[i], sizeof out->opponent_car[i]);
        out->opponent_colour[i] = replay_reader_u32(r);
    }
    uint32_t *settings[] = {&out->laps,       &out->tyre_choice, &out->manual,  &out->assist_asm,
                            &out->assist_tcs, &out->time_trial,  &out->prepared};
    for (uint32_t *field : settings)
        *field = replay_reader_u32(r);
    if (out->prepared) {
        out->championship = replay_reader_u32(r);
        out->official_count = replay_reader_u32(r);
        out->rng_state = replay_reader_u32(r);
        for (int i = 0; i < REPLAY_CARS; i++) {
            out->car_code[i] = replay_reader_u32(r);
            out->tuned_entry[i] = read_u64(r);
            out->entry_paint[i] = read_u64(r);
        }
        take(r, out->race_row, sizeof out->race_row);
        for (int i = 0; i < REPLAY_CARS; i++)
            read_car(r, out, i);
    }
    replay_reader_string(r, out->player_name, sizeof out->player_name);
    replay_reader_string(r, out->note, sizeof out->note);
    replay_reader_string(r, out->car_display_name, sizeof out->car_display_name);
    out->duration_ms = replay_reader_u32(r);
    out->time_ms = replay_reader_u32(r);
    out->command_count = replay_reader_u32(r);
    return !r->error && out->opponent_count <= REPLAY_OPPONENTS &&
           (!out->prepared || (out->official_count >= 1 && out->official_count <= REPLAY_CARS)) && out->course[0] &&
           out->command_count >= 1 && out->command_count <= REPLAY_COMMANDS_MAX;
}

enum ChunkBit { SEEN_THMB = 1, SEEN_GHST = 2, SEEN_LGPS = 4, SEEN_SP2R = 8, SEEN_WMOD = 16 };

bool read_chunk(ReplayReader *r, ReplayRecord *out, unsigned *seen)
{
    char tag[4];
    if (!take(r, tag, 4))
        return false;
    auto once = [&](unsigned bit) {
        if (*seen & bit)
            return false;
        *seen |= bit;
        return true;
    };
    if (memcmp(tag, "THMB", 4) == 0) {
        if (!once(SEEN_THMB))
            return false;
        out->thumbnail = take_block(r, REPLAY_THUMBNAIL_BYTES);
        return out->thumbnail != nullptr;
    }
    if (memcmp(tag, "GHST", 4) == 0) {
        if (!once(SEEN_GHST))
            return false;
        out->ghost_tick_offset = replay_reader_u32(r);
        out->ghost_fraction = replay_reader_u32(r);
        out->ghost_state = take_block(r, REPLAY_GHOST_STATE_BYTES);
        return out->ghost_state != nullptr;
    }
    if (memcmp(tag, "TITL", 4) == 0) {
        uint32_t n = read_leb(r);
        if (r->error || n > sizeof out->title - 1)
            return false;
        char title[sizeof out->title] = {};
        if (!take(r, title, n))
            return false;
        memcpy(out->title, title, sizeof title);
        return true;
    }
    if (memcmp(tag, "LGPS", 4) == 0) {
        if (!once(SEEN_LGPS))
            return false;
        replay_reader_string(r, out->pose_label, sizeof out->pose_label);
        uint32_t count = replay_reader_u32(r);
        if (r->error || count < 1 || count > REPLAY_POSES_MAX)
            return false;
        out->poses = take_block(r, (uint64_t)count * REPLAY_POSE_BYTES);
        out->pose_count = out->poses ? count : 0;
        return out->poses != nullptr;
    }
    if (memcmp(tag, "SP2R", 4) == 0) {
        if (!once(SEEN_SP2R) || out->kind != 0 || out->opponent_count != 1)
            return false;
        uint32_t count = replay_reader_u32(r);
        for (uint32_t &option : out->split_options)
            option = replay_reader_u32(r);
        read_car(r, out, 0);
        read_car(r, out, 1);
        if (r->error || count < 1 || count > REPLAY_COMMANDS_MAX)
            return false;
        out->split_commands = take_block(r, (uint64_t)count * REPLAY_COMMAND_BYTES);
        if (!out->split_commands)
            return false;
        out->split_command_count = count;
        out->split_battle = 1;
        return true;
    }
    if (memcmp(tag, "WMOD", 4) == 0) {
        if (!once(SEEN_WMOD))
            return false;
        out->mode_code = replay_reader_u32(r);
        return !r->error && (out->mode_code == 11 || out->mode_code == 12 || out->mode_code == 15);
    }
    return false;
}

} // namespace

uint32_t replay_reader_u32(ReplayReader *r)
{
    uint8_t b[4];
    if (!take(r, b, 4))
        return 0;
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

void replay_reader_string(ReplayReader *r, char *out, size_t capacity)
{
    uint32_t n = replay_reader_u32(r);
    if (r->error || n >= capacity) {
        r->error = 1;
        if (capacity)
            out[0] = 0;
        return;
    }
    take(r, out, n);
    out[n] = 0;
}

int replay_serialize(const ReplayRecord *r, uint8_t **out_bytes, size_t *out_size)
{
    if (out_bytes)
        *out_bytes = nullptr;
    if (out_size)
        *out_size = 0;
    if (!out_bytes || !out_size || !record_writable(r))
        return 0;
    Writer w;
    w.put("VX8R", 4);
    w.u32(r->legacy_build ? REPLAY_LEGACY_VERSION : REPLAY_STREAM_VERSION);
    w.u32(r->kind);
    w.text(r->course);
    w.text(r->car);
    w.u32(r->car_colour);
    w.u32(r->opponent_count);
    w.u32(r->colours_given);
    for (int i = 0; i < REPLAY_OPPONENTS; i++) {
        w.text(r->opponent_car[i]);
        w.u32(r->opponent_colour[i]);
    }
    for (uint32_t v : {r->laps, r->tyre_choice, r->manual, r->assist_asm, r->assist_tcs, r->time_trial, r->prepared})
        w.u32(v);
    if (r->prepared) {
        w.u32(r->championship);
        w.u32(r->official_count);
        w.u32(r->rng_state);
        for (int i = 0; i < REPLAY_CARS; i++) {
            w.u32(r->car_code[i]);
            w.u64(r->tuned_entry[i]);
            w.u64(r->entry_paint[i]);
        }
        w.put(r->race_row, sizeof r->race_row);
        for (int i = 0; i < REPLAY_CARS; i++) {
            w.u32(r->owned_car_present[i]);
            if (r->owned_car_present[i])
                w.put(&r->owned_car[i], sizeof r->owned_car[i]);
        }
    }
    w.text(r->player_name);
    w.text(r->note);
    w.text(r->car_display_name);
    w.u32(r->duration_ms);
    w.u32(r->time_ms);
    w.u32((uint32_t)r->command_count);
    write_commands(w, r->commands, r->command_count);
    if (r->thumbnail) {
        w.put("THMB", 4);
        w.put(r->thumbnail, REPLAY_THUMBNAIL_BYTES);
    }
    if (r->ghost_state) {
        w.put("GHST", 4);
        w.u32(r->ghost_tick_offset);
        w.u32(r->ghost_fraction);
        w.put(r->ghost_state, REPLAY_GHOST_STATE_BYTES);
    }
    size_t title = strnlen(r->title, sizeof r->title - 1);
    if (title) {
        w.put("TITL", 4);
        w.leb((uint32_t)title);
        w.put(r->title, title);
    }
    if (r->poses && r->pose_count > 0 && r->pose_count <= REPLAY_POSES_MAX) {
        w.put("LGPS", 4);
        w.text(r->pose_label);
        w.u32((uint32_t)r->pose_count);
        w.put(r->poses, r->pose_count * REPLAY_POSE_BYTES);
    }
    if (r->split_battle) {
        w.put("SP2R", 4);
        w.u32((uint32_t)r->split_command_count);
        for (uint32_t option : r->split_options)
            w.u32(option);
        for (int slot = 0; slot < 2; slot++) {
            w.u32(r->owned_car_present[slot]);
            if (r->owned_car_present[slot])
                w.put(&r->owned_car[slot], sizeof r->owned_car[slot]);
        }
        w.put(r->split_commands, r->split_command_count * REPLAY_COMMAND_BYTES);
    }
    if (r->mode_code) {
        w.put("WMOD", 4);
        w.u32(r->mode_code);
    }
    if (w.failed || w.size > REPLAY_STREAM_MAX) {
        free(w.bytes);
        return 0;
    }
    *out_bytes = w.bytes;
    *out_size = w.size;
    return 1;
}

namespace {

/* The reader behind replay_parse, with the reason of a refusal. */
int parse_stream(const uint8_t *bytes, size_t size, ReplayRecord *out, char *why, size_t why_size)
{
    auto refuse = [&](const char *stage, size_t at) {
        if (why && why_size)
            snprintf(why, why_size, "%s (at byte %zu)", stage, at);
        replay_record_free(out);
        return 0;
    };
    if (!out)
        return 0;
    memset(out, 0, sizeof *out);
    if (!bytes || size < 8 || memcmp(bytes, "VX8R", 4) != 0)
        return refuse("not a replay stream", 0);
    ReplayReader r = {bytes, size, 4, 0};
    uint32_t version = replay_reader_u32(&r);
    if (version != REPLAY_STREAM_VERSION && version != REPLAY_LEGACY_VERSION)
        return refuse("a version other than 1 or 2", 4);
    out->legacy_build = version == REPLAY_LEGACY_VERSION;
    if (!read_header(&r, out))
        return refuse(r.error ? "the header is cut or a text is too long" : "a header count is out of range",
                      r.position);
    /* every step is written by the run coding, so the steps need no
     * clearing first */
    out->commands = (uint8_t *)malloc((size_t)out->command_count * REPLAY_COMMAND_BYTES);
    if (!out->commands)
        return refuse("no memory for the steps", r.position);
    if (!read_commands(&r, out->commands, out->command_count))
        return refuse("the steps' run coding is cut or lies", r.position);
    unsigned seen = 0;
    while (r.position < r.size) {
        size_t at = r.position;
        if (!read_chunk(&r, out, &seen) || r.error)
            return refuse("a chunk is unknown, repeated, cut or out of range", at);
    }
    return 1;
}

} // namespace

int replay_parse(const uint8_t *bytes, size_t size, ReplayRecord *out) { return parse_stream(bytes, size, out, nullptr, 0); }

int replay_check_stream(const uint8_t *bytes, size_t size, char *why, size_t why_size)
{
    if (why && why_size)
        why[0] = 0;
    ReplayRecord record;
    int ok = parse_stream(bytes, size, &record, why, why_size);
    replay_record_free(&record);
    return ok;
}

void replay_record_free(ReplayRecord *r)
{
    if (!r)
        return;
    for (uint8_t **buffer : {&r->commands, &r->split_commands, &r->thumbnail, &r->ghost_state, &r->poses,
                             &r->console_data, &r->icon}) {
        free(*buffer);
        *buffer = nullptr;
    }
    r->command_count = r->split_command_count = r->pose_count = 0;
    r->console_size = 0;
    /* the keyframes lay in the console data */
    memset(r->keyframe_count, 0, sizeof r->keyframe_count);
}
