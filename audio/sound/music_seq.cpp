/*
 * music_seq.cpp: building a sequence player from the game's music files:
 * an instrument bank ("INST" with "SShd": programs, key regions,
 * envelopes, console ADPCM samples) and a sequence file ("Ssqt": up to
 * 256 MIDI-like event streams), then timing it at a tempo. Building is
 * all or nothing; nothing is left allocated when a check fails.
 */
#include "audio/sound/sound_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    // Checked before any read at a fixed place in the bank; the furthest of these is the word at
    // byte 52.
    BANK_MIN_SIZE = 160,
    SEQ_FILE_MIN_SIZE = 12,
    // The two table offsets in the bank header count from byte 32, not from the start of the file.
    BANK_TABLE_BASE = 32,
    // Two bytes that are skipped, then 128 bytes of velocity curve.
    VELOCITY_BLOCK_BYTES = 130,
    PROGRAM_HEADER = 8,
    TONE_BYTES = 16,
    MUSIC_ADDRESS_UNIT = 16,
    KEY_MAP = 0xFF,
    SEQ_FILES_MAX = 256,
    TICKS_MAX = 100000,
    // The longest path is "/music/us/" (10), a name of 60, a dot, a three-letter extension and the
    // terminator: 75 bytes, well within PATH_BYTES.
    NAME_MAX = 60,
    PATH_BYTES = 128,
};

/* One hour of 48 kHz frames: a longer stream is refused. */
static const double kMaxStreamFrames = 172800000.0;
/* Frames per microsecond of tempo: 48,000 frames over 1,000,000 us. */
static const double kFramesPerMicrosecond = 0.048;
// In microseconds per beat, used until the stream sets its own tempo; it makes a beat 24,000
// frames.
static const uint32_t kDefaultTempo = 500000;

/* ------------------------------------------------------------------ */
/* The instrument bank                                                  */

static void region_phases(SeqRegion *region, uint32_t adsr1, uint32_t adsr2)
{
    // The four bits give 2048 to 32768 in steps of 2048, so 7 gives 16384. At 15 the target lies
    // above the highest level, and decay hands over to sustain after its first step.
    int32_t sustain_level = (int32_t)((adsr1 & 15) + 1) * 2048;
    int32_t sustain_code = (adsr2 >> 6) & 3;
    int sustain_decreasing = (adsr2 >> 14) & 1;
    // Phases are filled as shift, step, exponential flag and target, the values envelope_step
    // works from. The attack's two-bit code 0 to 3 becomes a step of +7 to +4.
    region->phases[SEQ_ATTACK] = {(int32_t)((adsr1 >> 10) & 31), 7 - (int32_t)((adsr1 >> 8) & 3),
                                  (int32_t)(adsr1 >> 15), 0x7FFF};
    region->phases[SEQ_DECAY] = {(int32_t)((adsr1 >> 4) & 15), -8, 1, sustain_level};
    // A falling sustain turns codes 0 to 3 into steps of -8 to -5, a rising one into +7 to +4. The
    // target of 0 is not consulted: sustain ends by release or by the level reaching 0.
    region->phases[SEQ_SUSTAIN] = {(int32_t)((adsr2 >> 8) & 31), sustain_decreasing ? sustain_code - 8 : 7 - sustain_code,
                                   (int32_t)(adsr2 >> 15), 0};
    region->phases[SEQ_RELEASE] = {(int32_t)(adsr2 & 31), -8, (int32_t)((adsr2 >> 5) & 1), 0};
}

/* The slot of the sample at `offset` in the body, decoding it when it is
 * new; -1 when it cannot be had. */
static int32_t seq_sample(SequencePlayer *player, const uint8_t *body, uint64_t body_size, uint64_t offset)
{
    // Tones that point at the same offset share one decoded sample.
    for (int32_t i = 0; i < player->sample_count; i++)
        if (player->samples[i].offset == offset)
            return i;
    if (player->sample_count == SEQ_SAMPLES)
        return -1;
    SeqSample *s = &player->samples[player->sample_count];
    const uint8_t *frames = body + offset;
    // sample_count rises only at the final return, so a failed decode leaves the slot uncounted.
    if (!sound_adpcm_decode(frames, (size_t)(body_size - offset), &s->pcm, &s->count))
        return -1;
    uint64_t frame_count = s->count / SOUND_ADPCM_FRAME_SAMPLES;
    for (uint64_t f = 0; f < frame_count; f++) {
        uint8_t flags = frames[f * SOUND_ADPCM_FRAME_BYTES + 1];
        // The last frame flagged as a loop start wins, and a start flag on an end frame is
        // ignored. A start flag in frame 10 sets the loop to sample 10 *
        // SOUND_ADPCM_FRAME_SAMPLES; with none it stays 0.
        if ((flags & SOUND_FRAME_LOOP_START) && !(flags & SOUND_FRAME_END))
            s->loop_start = f * SOUND_ADPCM_FRAME_SAMPLES;
    }
    // The repeat flag of the last decoded frame alone decides whether the sample loops; a loop
    // start without it has no effect on playback.
    s->loops = (frames[(frame_count - 1) * SOUND_ADPCM_FRAME_BYTES + 1] & SOUND_FRAME_REPEAT) != 0;
    s->offset = offset;
    return player->sample_count++;
}

static int tone_is_empty(const uint8_t *tone)
{
    for (int i = 0; i < TONE_BYTES; i++)
        if (tone[i] != 0xFF)
            return 0;
    return 1;
}

static int seq_program(SequencePlayer *player, const uint8_t *bank, size_t size, uint64_t record, uint32_t program,
                       uint64_t body_offset, uint64_t body_size)
{
    if (!plat_range_ok(size, record, PROGRAM_HEADER))
        return 0;
    const uint8_t *header = bank + record;
    uint32_t first = header[6], last = header[7];
    if (first > 127 || last > 127)
        return 0;
    // A key map holds one tone for each key from first to last; otherwise each tone carries its
    // own key range.
    int key_map = header[0] == KEY_MAP;
    if (key_map && last < first)
        return 0;
    // A key map from 36 to 47 has 12 tones. In the other layout the low four bits of byte 0 hold
    // the count less one, so 0x83 means 4.
    uint32_t tones = key_map ? last - first + 1 : (header[0] & 15u) + 1;
    if (!plat_range_ok(size, record + PROGRAM_HEADER, (uint64_t)tones * TONE_BYTES))
        return 0;
    for (uint32_t t = 0; t < tones; t++) {
        const uint8_t *tone = header + PROGRAM_HEADER + (size_t)t * TONE_BYTES;
        // An entry filled with 0xFF is unused. In a key map it still takes up its key, which stays
        // silent, because the key comes from t and not from the number of regions.
        if (tone_is_empty(tone))
            continue;
        uint64_t offset = sound_tone_address(tone, MUSIC_ADDRESS_UNIT);
        if (offset >= body_size || (tone[4] & SOUND_TONE_UNUSABLE))
            return 0;
        // The region is counted only at the end of the loop body, once its checks have passed.
        SeqRegion *region = &player->regions[program][player->region_count[program]];
        if (key_map) {
            region->low = region->high = (int32_t)(first + t);
        } else {
            region->low = tone[0];
            region->high = tone[1];
            if (region->high < region->low || region->high > 127)
                return 0;
        }
        region->sample = seq_sample(player, bank + body_offset, body_size, offset);
        if (region->sample < 0)
            return 0;
        region->root = tone[2];
        // Signed sixteenths of a semitone: byte 0xF8 is -8, which tunes the region half a semitone
        // down in note_on.
        region->fine = (float)(int8_t)tone[3] / 16.0f;
        region->volume = header[1] / 127.0f * (tone[12] / 127.0f);
        // 64 is the centre: 0 becomes -1 and 127 becomes about 0.98.
        region->pan = ((float)tone[13] - 64.0f) / 64.0f;
        region_phases(region, plat_read_u16le(tone + 8), plat_read_u16le(tone + 10));
        player->region_count[program]++;
    }
    return 1;
}

static int seq_bank(SequencePlayer *player, const uint8_t *bank, size_t size)
{
    uint64_t body_size = plat_read_u32le(bank + 16), body_offset = plat_read_u32le(bank + 20);
    // Added in 64 bits, so a header value near the 32-bit limit cannot wrap round to a small
    // offset and pass the range checks.
    uint64_t table = (uint64_t)plat_read_u32le(bank + 48) + BANK_TABLE_BASE;
    uint64_t velocity = (uint64_t)plat_read_u32le(bank + 52) + BANK_TABLE_BASE;
    if (!plat_range_ok(size, body_offset, body_size) || !plat_range_ok(size, table, 2) ||
        !plat_range_ok(size, velocity, VELOCITY_BLOCK_BYTES))
        return 0;
    // The file stores the last program's index, so a stored 0 means one program.
    uint32_t programs = plat_read_u16le(bank + table) + 1;
    if (programs > SEQ_PROGRAMS || !plat_range_ok(size, table + 2, 2 * (uint64_t)programs))
        return 0;
    memcpy(player->velocity, bank + velocity + 2, sizeof player->velocity);
    for (uint32_t p = 0; p < programs; p++) {
        // Record offsets count from the program table itself. 0xFFFF marks a missing program,
        // which is left without regions, so its notes start no voice.
        uint32_t offset = plat_read_u16le(bank + table + 2 + 2 * p);
        if (offset != 0xFFFF && !seq_program(player, bank, size, table + offset, p, body_offset, body_size))
            return 0;
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* The sequence file                                                    */

typedef struct SeqParse {
    const uint8_t *bytes;
    size_t size;
    uint64_t at;
    // Kept fractional, so the rounding of single events does not add up over a long stream.
    double clock; /* frames */
    uint32_t tempo;
    uint32_t ticks;
    // The last status byte, reused by events that leave theirs out; 0 until the first one.
    uint8_t status;
    // Stays 0 without a loop marker, which loops the whole sequence.
    double loop_clock;
} SeqParse;

/* The events of the stream up to its end of track; 0 when it is broken. */
static int seq_events(SequencePlayer *player, SeqParse *p)
{
    for (;;) {
        // Tested before an event is read, so the store below stays inside the array; a stream that
        // fills it is refused even when just the end of track is left.
        if (player->event_count >= SEQ_EVENTS)
            return 0;
        uint32_t delta;
        if (!sound_read_delta(p->bytes, p->size, &p->at, &delta))
            return 0;
        // With 480 ticks to the beat and a tempo of 500000, a delta of 240 adds 240 * 500000 *
        // 0.048 / 480 = 12,000 frames.
        p->clock += (double)delta * p->tempo * kFramesPerMicrosecond / p->ticks;
        if (p->clock > kMaxStreamFrames || p->at >= p->size)
            return 0;
        // A byte below 0x80 is already data for the previous status, so the position does not
        // move.
        if (p->bytes[p->at] & 0x80)
            p->status = p->bytes[p->at++];
        else if (!p->status)
            return 0;
        if (p->status == 0xFF) {
            uint32_t length;
            if (p->at >= p->size)
                return 0;
            uint8_t type = p->bytes[p->at++];
            if (!sound_read_delta(p->bytes, p->size, &p->at, &length) || !plat_range_ok(p->size, p->at, length))
                return 0;
            const uint8_t *data = p->bytes + p->at;
            p->at += length;
            // The delta before the end of track is already on the clock, so trailing silence
            // counts towards the length.
            if (type == 0x2F)
                return 1;
            if (type == 0x51) {
                // Three bytes, highest first: 07 A1 20 is 500000. It applies to the deltas that
                // follow, since the clock was advanced before it was read.
                uint32_t tempo = length == 3 ? (uint32_t)data[0] << 16 | (uint32_t)data[1] << 8 | data[2] : 0;
                if (!tempo)
                    return 0;
                p->tempo = tempo;
            }
            continue;
        }
        int data_bytes;
        switch (p->status & 0xF0) {
        // In this format note-off and pitch bend carry one data byte, not the two of standard
        // MIDI: there is no release velocity, and the bend is a single value centred on 64.
        case 0x80: case 0xC0: case 0xE0:
            data_bytes = 1;
            break;
        case 0x90: case 0xB0:
            data_bytes = 2;
            break;
        default:
            return 0;
        }
        if (!plat_range_ok(p->size, p->at, (uint64_t)data_bytes))
            return 0;
        SeqEvent *e = &player->events[player->event_count];
        // Cut to a whole frame. The clock does not run backwards, so event times come out in
        // order, which music_seq_render depends on.
        e->time = (uint64_t)p->clock;
        e->status = p->status;
        e->data1 = p->bytes[p->at];
        e->data2 = data_bytes == 2 ? p->bytes[p->at + 1] : 0;
        // Keeps data in 0 to 127; note_on indexes the velocity curve with data2.
        if (e->data1 >= 0x80 || e->data2 >= 0x80)
            return 0;
        p->at += (uint64_t)data_bytes;
        player->event_count++;
        // Controller 99 with value 20 marks the loop start, and the last such marker wins. The
        // event is stored as well, but control_change ignores it.
        if ((e->status & 0xF0) == 0xB0 && e->data1 == 99 && e->data2 == 20) {
            p->loop_clock = p->clock;
            player->loop_event = player->event_count;
        }
    }
}

static int seq_sequence(SequencePlayer *player, const uint8_t *bytes, size_t size, uint32_t index)
{
    // The word at byte 4 is the last index, so 3 means four offsets starting at byte 8.
    uint32_t last = plat_read_u32le(bytes + 4);
    if (last >= SEQ_FILES_MAX || index > last || !plat_range_ok(size, 8, 4 * ((uint64_t)last + 1)))
        return 0;
    uint64_t at = plat_read_u32le(bytes + 8 + 4 * (uint64_t)index);
    if (!plat_range_ok(size, at, 8) || memcmp(bytes + at, "Sssq", 4) != 0)
        return 0;
    uint32_t ticks = plat_read_u32le(bytes + at + 4);
    // The tick count is a divisor in seq_events, so zero must be refused here.
    if (ticks < 1 || ticks > TICKS_MAX)
        return 0;
    // Allocated at full size before parsing. On failure it is left to music_seq_build, which
    // destroys the player.
    player->events = (SeqEvent *)malloc(sizeof(SeqEvent) * SEQ_EVENTS);
    if (!player->events)
        return 0;
    SeqParse p = {bytes, size, at + 8, 0.0, kDefaultTempo, ticks, 0, 0.0};
    // The loop has to start before the end, or the mixer would jump back to a point with nothing
    // left to play. This also refuses a stream of zero length.
    if (!seq_events(player, &p) || player->event_count == 0 || !(p.loop_clock < p.clock))
        return 0;
    player->length = (uint64_t)p.clock;
    player->loop_start = (uint64_t)p.loop_clock;
    return 1;
}

void music_seq_reset_channels(SequencePlayer *player)
{
    // The final 1.0 is the bend factor; left at calloc's 0, it would hold voices at their first
    // sample, since it multiplies their step.
    for (SeqChannel &c : player->channels)
        c = SeqChannel{0, 100, 127, 64, 64, 0, 1.0};
}

// The returned player has events and samples but no PCM buffer, so music_seq_set_tempo must
// succeed before anything can be rendered.
SequencePlayer *music_seq_build(const uint8_t *bank, size_t bank_size, const uint8_t *sequences, size_t size,
                                uint32_t index)
{
    if (!bank || !sequences || bank_size < BANK_MIN_SIZE || size < SEQ_FILE_MIN_SIZE || memcmp(bank, "INST", 4) != 0 ||
        memcmp(bank + 44, "SShd", 4) != 0 || memcmp(sequences, "Ssqt", 4) != 0)
        return nullptr;
    SequencePlayer *player = (SequencePlayer *)calloc(1, sizeof *player);
    if (!player)
        return nullptr;
    player->rate = 1.0;
    for (auto &program : player->regions)
        for (SeqRegion &region : program)
            region.sample = -1;
    // Either step may stop halfway; music_seq_destroy copes, since it frees only counted samples
    // and the other pointers are still null or valid.
    if (!seq_bank(player, bank, bank_size) || !seq_sequence(player, sequences, size, index)) {
        music_seq_destroy(player);
        return nullptr;
    }
    music_seq_reset_channels(player);
    return player;
}

void music_seq_destroy(SequencePlayer *player)
{
    if (!player)
        return;
    for (int32_t i = 0; i < player->sample_count; i++)
        free(player->samples[i].pcm);
    free(player->pcm);
    free(player->events);
    free(player);
}

int music_seq_set_tempo(SequencePlayer *player, double rate)
{
    // The tempo can be set once: after the buffer exists the event times have been rescaled, and a
    // second call would scale them again.
    if (!player || !isfinite(rate) || rate < 0.5 || rate > 1.5 || player->pcm || player->render_position)
        return 0;
    // At rate 1.25 a length of 480,000 frames becomes 384,000. The rate also goes into each
    // voice's step in note_on, so faster playback is higher in pitch too.
    uint64_t length = (uint64_t)((double)player->length / rate);
    uint64_t loop = (uint64_t)((double)player->loop_start / rate);
    if (length == 0 || length > MUSIC_SEQ_MAX_FRAMES || loop >= length)
        return 0;
    // Four bytes a frame, two 16-bit channels. The buffer starts uninitialised, which is why the
    // mixers take a limit on how far they may read.
    int16_t *pcm = (int16_t *)malloc((size_t)length * 4);
    if (!pcm)
        return 0;
    // Reached only when nothing can fail any more, so a refused call leaves the player as it was.
    for (uint64_t i = 0; i < player->event_count; i++)
        player->events[i].time = (uint64_t)((double)player->events[i].time / rate);
    player->pcm = pcm;
    player->rate = rate;
    player->length = player->play_length = length;
    player->loop_start = player->play_loop_start = loop;
    player->play_position = 0;
    return 1;
}

/* ------------------------------------------------------------------ */
/* By name from the disc                                                */

static int seq_name_ok(const char *name)
{
    size_t n = name ? strlen(name) : 0;
    if (n < 1 || n > NAME_MAX)
        return 0;
    for (size_t i = 0; i < n; i++) {
        char c = name[i];
        // No slash or dot gets through, so the name remains a single part of the path built in
        // seq_read.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'))
            return 0;
    }
    return 1;
}

static uint8_t *seq_read(DiscVolume *disc, const char *name, const char *extension, uint64_t *out_size)
{
    char path[PATH_BYTES];
    snprintf(path, sizeof path, "/music/us/%s.%s", name, extension);
    return (uint8_t *)disc_read_file(disc, path, out_size);
}

// Gives 0 for a bad name, an unreadable file or a bad header, and otherwise the number of
// sequences that music_seq_open can be asked for by index.
uint32_t music_seq_count(DiscVolume *disc, const char *name)
{
    if (!seq_name_ok(name))
        return 0;
    uint64_t size = 0;
    uint8_t *bytes = seq_read(disc, name, "sqt", &size);
    uint32_t count = 0;
    if (bytes && size >= SEQ_FILE_MIN_SIZE && memcmp(bytes, "Ssqt", 4) == 0) {
        uint32_t last = plat_read_u32le(bytes + 4);
        if (last < SEQ_FILES_MAX && plat_range_ok(size, 8, 4 * ((uint64_t)last + 1)))
            count = last + 1;
    }
    free(bytes);
    return count;
}

SequencePlayer *music_seq_open(DiscVolume *disc, const char *name, uint32_t index)
{
    if (!seq_name_ok(name))
        return nullptr;
    uint64_t bank_size = 0, size = 0;
    uint8_t *bank = seq_read(disc, name, "ins", &bank_size);
    uint8_t *sequences = bank ? seq_read(disc, name, "sqt", &size) : nullptr;
    // The player keeps its own decoded samples, velocity curve and events and no pointer into the
    // files, so both buffers can be freed whether or not the build worked.
    SequencePlayer *player =
        sequences ? music_seq_build(bank, (size_t)bank_size, sequences, (size_t)size, index) : nullptr;
    free(bank);
    free(sequences);
    return player;
}

uint64_t music_seq_length(const SequencePlayer *player)
{
    // In frames: at the file's own tempo until music_seq_set_tempo succeeds, then at the chosen
    // one.
    return player ? player->length : 0;
}

uint64_t music_seq_loop_start(const SequencePlayer *player)
{
    return player ? player->loop_start : 0;
}

uint64_t music_seq_rendered(const SequencePlayer *player)
{
    return player ? player->render_position : 0;
}
