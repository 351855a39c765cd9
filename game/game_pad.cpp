/*
 * game_pad.cpp: the pad configuration: which race input channel each pad
 * button and stick direction drives, per player, with the game's
 * defaults, the option lists that override them, and the mapping of a
 * pad's state to the race input of one frame.
 */
#include "game/game_local.h"

#include <math.h>
#include <string.h>

// Resolves 22 channel numbers per player, 16 for buttons and 6 for sticks, and uses them to turn
// one pad state into the race's input array. A mapping starts from the defaults, takes over each
// option list that is complete, and has out-of-range numbers unassigned. The conversion then
// writes values by channel number, followed by the steering and a mask of analog channels. A
// script-callable reset writes the same defaults into the option lists that the reading step looks
// up.
enum { PAD_BUTTONS = 16, PAD_ANALOG = 6, PAD_STEERS = -2, PAD_UNASSIGNED = -1, PAD_CHANNEL_MAX = 17 };

static const int32_t kPadDefaults[PAD_MAPPING_ENTRIES] = {
    9, -1, 15, 17, 16, 1, -1, 0, 2, 3, 10, 8, 7, 6, 4, 5, /* buttons in pad bit order */
    -2, -1, -1, -1, 4, 5,                                 /* sticks */
};

// Player 1 is the second player; any other number gets the full default table.
void game_reset_pad_config(PadMapping *map, int player)
{
    if (!map)
        return;
    memcpy(map->entries, kPadDefaults, sizeof kPadDefaults);
    /* the second player has two buttons fewer */
    if (player == 1) {
        map->entries[4] = PAD_UNASSIGNED;
        map->entries[11] = PAD_UNASSIGNED;
    }
}

static void pad_list_names(int player, const char **buttons, const char **analog)
{
    *buttons = player == 1 ? "pad_buttons_2p" : "pad_buttons_1p";
    *analog = player == 1 ? "pad_analog_2p" : "pad_analog_1p";
}

/* Copies an option list of exactly `count` numbers over the entries. */
static void pad_take_list(AdhocContext *vm, AdhocObject *option, const char *name, int32_t *entries, int32_t count)
{
    AdhocObject *list = game_array_member(vm, option, name);
    if (!list || adhoc_array_length(list) != count)
        return;
    // The numbers gather here first, so a non-number at index 9 leaves the entries untouched
    // instead of half replaced.
    int32_t values[PAD_BUTTONS];
    for (int32_t i = 0; i < count; i++) {
        AdhocValue v;
        adhoc_array_get(&v, list, i);
        if (!adhoc_is_number(&v))
            return;
        values[i] = game_value_i32(&v);
    }
    memcpy(entries, values, (size_t)count * sizeof(int32_t));
}

const int32_t *game_read_pad_config(AdhocContext *vm, AdhocObject *option, int player, PadMapping *out)
{
    if (!out)
        return nullptr;
    game_reset_pad_config(out, player);
    if (vm && option) {
        const char *buttons, *analog;
        pad_list_names(player, &buttons, &analog);
        pad_take_list(vm, option, buttons, out->entries, PAD_BUTTONS);
        pad_take_list(vm, option, analog, out->entries + PAD_BUTTONS, PAD_ANALOG);
    }
    // Runs after both lists, so script numbers such as 18 or -3 become -1 and cannot index past
    // the channels later. PAD_STEERS passes at any position, though only entries 16 and 17 give it
    // an effect.
    for (int i = 0; i < PAD_MAPPING_ENTRIES; i++)
        if (out->entries[i] < PAD_STEERS || out->entries[i] > PAD_CHANNEL_MAX)
            out->entries[i] = PAD_UNASSIGNED;
    return out->entries + PAD_BUTTONS;
}

static float pad_axis(const float axes[6], int i)
{
    float v = axes ? axes[i] : 0.0f;
    // A NaN would slip through the later clamps, because every comparison with it is false.
    return isnan(v) ? 0.0f : v;
}

static float pad_unit(float v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

void game_pad_to_race_input(const PadMapping *map, const float axes[6], uint32_t buttons,
                            float out[RACE_INPUT_VALUES])
{
    if (!out)
        return;
    memset(out, 0, RACE_INPUT_VALUES * sizeof(float));
    if (!map)
        return;
    const int32_t *e = map->entries;
    for (int b = 0; b < PAD_BUTTONS; b++)
        if ((buttons >> b & 1) && e[b] >= 0 && e[b] <= PAD_CHANNEL_MAX)
            out[e[b]] = 1;
    uint32_t mask = 0;
    /* entries 18..21: left stick up and down, right stick up and down */
    const float half[4] = {-pad_axis(axes, 1), pad_axis(axes, 1), -pad_axis(axes, 3), pad_axis(axes, 3)};
    for (int k = 0; k < 4; k++) {
        int32_t c = e[18 + k];
        if (c < 0 || c > PAD_CHANNEL_MAX)
            continue;
        float v = pad_unit(half[k]);
        // A pressed button already holds 1, and two directions on one channel keep the larger: 0.3
        // and 0.7 give 0.7.
        if (v > out[c])
            out[c] = v;
        // Bit 0 belongs to steering, so a direction on channel 0 delivers its value without a mask
        // bit. Channel 4 sets 0x10.
        if (c >= 1)
            mask |= 1u << c;
    }
    float steer = e[16] == PAD_STEERS ? -pad_axis(axes, 0) : 0.0f;
    // The second stick steers only while the first reads exactly 0 or is not set to steer.
    if (steer == 0 && e[17] == PAD_STEERS)
        steer = -pad_axis(axes, 2);
    // Set even with centred sticks: the bit tells that an axis is mapped, not that it moved.
    if (e[16] == PAD_STEERS || e[17] == PAD_STEERS)
        mask |= 1;
    out[18] = steer < -1 ? -1 : steer > 1 ? 1 : steer;
    // The highest bit is 17, so the mask converts to float exactly.
    out[19] = (float)mask;
}

/* resetPadConfig (player 0 or 1): the defaults into the player's lists */
static int32_t pad_native_reset(AdhocContext *vm, AdhocObject *option, void *, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    // A missing or non-numeric argument becomes -1 and fails the test below.
    int64_t player = argc > 0 && adhoc_is_number(&argv[0]) ? game_value_i64(&argv[0]) : -1;
    if (!option || (player != 0 && player != 1))
        return adhoc_error(vm, "resetPadConfig requires player 0 or 1");
    PadMapping map;
    game_reset_pad_config(&map, (int)player);
    const char *names[2];
    pad_list_names((int)player, &names[0], &names[1]);
    for (int list = 0; list < 2; list++) {
        AdhocObject *array = adhoc_new_array(vm);
        int32_t first = list ? PAD_BUTTONS : 0, count = list ? PAD_ANALOG : PAD_BUTTONS;
        for (int32_t i = 0; i < count; i++) {
            AdhocValue v;
            adhoc_make_int(&v, map.entries[first + i]);
            adhoc_array_push(vm, array, &v);
        }
        game_set_object(vm, option, names[list], array);
    }
    return 0;
}

void game_register_pad_natives(AdhocContext *vm, AdhocObject *option)
{
    if (vm && option && adhoc_object_kind(option) == ADHOC_KIND_OBJECT)
        game_bind_native(vm, option, "resetPadConfig", pad_native_reset, nullptr, option);
}
