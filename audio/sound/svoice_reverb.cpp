/*
 * svoice_reverb.cpp: the sound processor's reverb: reflections, four
 * combs and two all-pass stages in a ring of 16-bit samples, run at half
 * the output rate, with a preset from the game's sound-library module.
 */
#include "audio/sound/sound_local.h"

#include <string.h>

enum {
    PRESET_BYTES = 68,
    PRESET_TABLE_BYTES = 680,
    PRESET_MAX = 9,
    /* presets 1..6 carry full input volumes */
    PRESET_CHECKED = 6,
};

/* The table's first preset ("off") has every value 0 but the reflection
 * addresses, which are 1. */
static int preset_table_at(const uint8_t *p)
{
    for (int i = 0; i < SVERB_VALUES; i++) {
        uint32_t want = i == SVERB_SAME_L || i == SVERB_SAME_R || i == SVERB_CROSS_L || i == SVERB_CROSS_R ? 1 : 0;
        if (plat_read_u16le(p + 2 * i) != want)
            return 0;
    }
    for (int k = 1; k <= PRESET_CHECKED; k++) {
        const uint8_t *preset = p + k * PRESET_BYTES;
        if (plat_read_u16le(preset + 2 * SVERB_IN_L) != 0x8000 || plat_read_u16le(preset + 2 * SVERB_IN_R) != 0x8000)
            return 0;
    }
    return 1;
}

int svoice_reverb_find_preset(ConsoleReverb *reverb, const uint8_t *module, size_t size, int preset)
{
    if (!module || preset < 1 || preset > PRESET_MAX)
        return 0;
    for (size_t o = 0; o + PRESET_TABLE_BYTES <= size; o += 2) {
        if (!preset_table_at(module + o))
            continue;
        const uint8_t *values = module + o + (size_t)preset * PRESET_BYTES;
        for (int i = 0; i < SVERB_VALUES; i++)
            reverb->values[i] = (uint16_t)plat_read_u16le(values + 2 * i);
        return 1;
    }
    return 0;
}

/* x . y of two 16-bit values, the processor's fixed-point product. */
static int32_t fx(int32_t x, int32_t y)
{
    int32_t p = x * y;
    return p == 0x40000000 ? 0x7FFF : p >> 15;
}

static int32_t gain(const ConsoleReverb *reverb, int index)
{
    return (int16_t)reverb->values[index];
}

/* The work-area index of address a (units of 4 samples) plus `extra`
 * samples from the position, wrapped into the ring either way; the
 * rings the game uses are powers of two, where a mask wraps. */
static uint32_t ring(const ConsoleReverb *reverb, int64_t a, int64_t extra)
{
    int64_t at = (int64_t)reverb->position + 4 * a + extra;
    uint32_t size = reverb->size;
    if ((size & (size - 1)) == 0)
        return (uint32_t)at & (size - 1);
    at %= (int64_t)size;
    return (uint32_t)(at < 0 ? at + size : at);
}

static int32_t address(const ConsoleReverb *reverb, int index)
{
    return reverb->values[index];
}

/* One reflection into the ring: [to] = [to]' + iir . (wall . [from] + in - [to]'). */
static void reflect(ConsoleReverb *reverb, int to, int from, int32_t in)
{
    int16_t *w = reverb->work;
    int32_t previous = w[ring(reverb, address(reverb, to), -1)];
    int32_t inner = sound_clamp16(fx(gain(reverb, SVERB_WALL), w[ring(reverb, address(reverb, from), 0)]) + in -
                                  previous);
    w[ring(reverb, address(reverb, to), 0)] = sound_clamp16(previous + fx(gain(reverb, SVERB_REFLECTION), inner));
}

static int32_t all_pass(ConsoleReverb *reverb, int32_t in, int at, int delay, int coefficient)
{
    int16_t *w = reverb->work;
    int32_t g = gain(reverb, coefficient);
    int32_t t = w[ring(reverb, (int64_t)address(reverb, at) - address(reverb, delay), 0)];
    int32_t x = sound_clamp16(in - fx(g, t));
    w[ring(reverb, address(reverb, at), 0)] = (int16_t)x;
    return sound_clamp16(t + fx(g, x));
}

static int32_t comb_sum(const ConsoleReverb *reverb, int side)
{
    const int16_t *w = reverb->work;
    static const int kCombs[4][2] = {
        {SVERB_COMB1, SVERB_COMB1_L}, {SVERB_COMB2, SVERB_COMB2_L}, {SVERB_COMB3, SVERB_COMB3_L},
        {SVERB_COMB4, SVERB_COMB4_L}};
    int32_t sum = 0;
    for (const auto &c : kCombs)
        sum += fx(gain(reverb, c[0]), w[ring(reverb, address(reverb, c[1] + side), 0)]);
    return sum;
}

static void reverb_step(ConsoleReverb *reverb, int32_t in_left, int32_t in_right, int32_t *out_left,
                        int32_t *out_right)
{
    int32_t l = fx(gain(reverb, SVERB_IN_L), in_left);
    int32_t r = fx(gain(reverb, SVERB_IN_R), in_right);
    r = r < 0x7FFF ? r : 0x7FFF;
    reflect(reverb, SVERB_SAME_L, SVERB_SAME_SOURCE_L, l);
    reflect(reverb, SVERB_SAME_R, SVERB_SAME_SOURCE_R, r);
    reflect(reverb, SVERB_CROSS_L, SVERB_CROSS_SOURCE_R, l);
    reflect(reverb, SVERB_CROSS_R, SVERB_CROSS_SOURCE_L, r);
    int32_t sides[2] = {comb_sum(reverb, 0), comb_sum(reverb, 1)};
    for (int side = 0; side < 2; side++) {
        int32_t a = all_pass(reverb, sides[side], SVERB_APF1_L + side, SVERB_APF1_DELAY, SVERB_APF1);
        sides[side] = all_pass(reverb, a, SVERB_APF2_L + side, SVERB_APF2_DELAY, SVERB_APF2);
    }
    *out_left = fx(reverb->out_left, sides[0]);
    *out_right = fx(reverb->out_right, sides[1]);
    reverb->position = reverb->position + 1 < reverb->size ? reverb->position + 1 : 0;
}

void svoice_reverb_process(ConsoleReverb *reverb, const int32_t *send, int32_t *mix, int frames)
{
    if (!reverb->work || reverb->size == 0)
        return;
    for (int f = 0; f < frames; f++) {
        reverb->in_left += send[f * 2];
        reverb->in_right += send[f * 2 + 1];
        reverb->toggle ^= 1;
        if (reverb->toggle == 0) {
            int32_t l, r;
            reverb_step(reverb, sound_clamp16(reverb->in_left / 2), sound_clamp16(reverb->in_right / 2), &l, &r);
            reverb->in_left = reverb->in_right = 0;
            reverb->last_left[0] = reverb->last_left[1];
            reverb->last_left[1] = l;
            reverb->last_right[0] = reverb->last_right[1];
            reverb->last_right[1] = r;
            mix[f * 2] += l;
            mix[f * 2 + 1] += r;
        } else {
            mix[f * 2] += (reverb->last_left[0] + reverb->last_left[1]) / 2;
            mix[f * 2 + 1] += (reverb->last_right[0] + reverb->last_right[1]) / 2;
        }
    }
}
