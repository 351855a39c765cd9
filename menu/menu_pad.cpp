/*
 * menu_pad.cpp: the player's pad assignments for the race (which race
 * function each pad button and stick direction drives) and the two pad
 * queries of the `context` module. The race reads the assignments every
 * frame without a host: from the loaded profile, else from the game
 * options file, else the game state's defaults.
 */
#include "menu/menu_local.h"

#include <string.h>

enum { PAD_BUTTONS = 16, PAD_ANALOG = 6, PAD_LOWEST = -2, PAD_HIGHEST = 17 };

/* The game state's PadMapping is 22 int32 entries and nothing else. */
static int32_t *pad_entries(PadMapping *map)
{
    return reinterpret_cast<int32_t *>(map);
}

static void pad_names(int player, const char **buttons, const char **analog)
{
    *buttons = player == 1 ? "pad_buttons_2p" : "pad_buttons_1p";
    *analog = player == 1 ? "pad_analog_2p" : "pad_analog_1p";
}

/* The profile's list, else the saved table's; the defaults stay when
 * neither holds exactly `count` numbers. Out-of-range values are then
 * unassigned. */
static void pad_take_saved_list(const char *key, int32_t *entries, int32_t count)
{
    int32_t values[PAD_BUTTONS];
    if (menu_game_get_option_ints(key, values, count) || menu_get_saved_option_ints(key, values, count))
        memcpy(entries, values, (size_t)count * sizeof(int32_t));
    for (int32_t i = 0; i < count; i++)
        if (entries[i] < PAD_LOWEST || entries[i] > PAD_HIGHEST)
            entries[i] = -1;
}

const int32_t *menu_get_pad_map(MenuHost *host, int player, PadMapping *out)
{
    if (!out)
        return nullptr;
    int32_t *entries = pad_entries(out);
    AdhocObject *game = menu_game_object(host);
    AdhocValue option;
    AdhocObject *option_object = nullptr;
    if (game && adhoc_get_own_member(host->vm, game, "option", &option))
        option_object = adhoc_as_object(&option, ADHOC_KIND_OBJECT);
    if (option_object) {
        menu_game_read_pad_config(host->vm, option_object, player, out);
        return entries + PAD_BUTTONS;
    }
    menu_game_reset_pad_config(out, player);
    const char *buttons, *analog;
    pad_names(player, &buttons, &analog);
    pad_take_saved_list(buttons, entries, PAD_BUTTONS);
    pad_take_saved_list(analog, entries + PAD_BUTTONS, PAD_ANALOG);
    return entries + PAD_BUTTONS;
}

/* The held directions and shoulder buttons for port 0 (no argument, or a
 * value that is not a number); nothing for other ports and NaN. */
int32_t menu_native_pad_button_state(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    double port = argc > 0 && adhoc_is_number(&argv[0]) ? adhoc_to_double(&argv[0]) : 0.0;
    adhoc_make_int(out, host && port == 0 ? (int64_t)host->held_buttons : 0);
    return 0;
}

/* No analog input reaches the scripts. */
int32_t menu_native_pad_analog_channel(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_float(out, 0.0);
    return 0;
}
