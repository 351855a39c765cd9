/*
 * screens_pit.cpp: the pit menu shown while a car of the player stands in
 * its box: front and rear tyres, refuelling and the driving mode, offered
 * to the movie item by item and answered once when it exits.
 */
#include "present/screens/screens_pit_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// One matching rule serves the command names and the item names alike.
const int kRule = SCREENS_NAMES_ANY_CASE;

// The two tyre items double as indexes into the menu's tyres array, so they must stay 0 and 1.
// RETURNVAL sends these same numbers.
enum { ITEM_FRONT = 0, ITEM_REAR = 1, ITEM_FEED = 2, ITEM_MODE = 3 };

// Groups the compound numbers as 0 to 5, 6 to 10, 11 alone, and the rest. build_list asks for 0 to
// 12, so 12 is alone in the last class, and an axle on 11 or 12 is offered just its own compound.
int32_t compound_class(int32_t c)
{
    if (c <= 5)
        return 0;
    if (c <= 10)
        return 1;
    return c == 11 ? 2 : 3;
}

/* The compounds of the current one's class the axle may take: all of them
 * when nothing restricts, else the current one and the allowed ones. */
void build_list(PitTyreList *list, int32_t current, int32_t allowed, const PitRequest *request)
{
    memset(list, 0, sizeof(*list));
    // An unknown current compound leaves the zeroed list. Its selection 0 equals its count 0,
    // which already means no change.
    if (current < 0 || current >= PIT_COMPOUNDS)
        return;
    int32_t position = -1;
    for (int32_t u = 0; u < PIT_COMPOUNDS; u++) {
        if (compound_class(u) != compound_class(current))
            continue;
        // A non-zero mask restricts even without the restrict flag, and the flag with an empty
        // mask leaves the current compound alone. With current 7 and a mask holding bit 9, the
        // list becomes {7, 9}.
        int open = request->restrict_compounds == 0 && allowed == 0;
        if (!open && u != current && !(((uint32_t)allowed >> u) & 1u))
            continue;
        if (u == current)
            position = list->count;
        list->offered_mask |= 1 << u;
        list->compounds[list->count++] = u;
    }
    // The selection starts on the current compound, so accepting the menu untouched answers with
    // that compound and not with no change. When tyre changes are forbidden it starts on the
    // no-change entry.
    list->selection = request->tyre_change_allowed && position >= 0 ? position : list->count;
}

/* The item a command names by its first argument's text. */
int item_of(const StrbValue *args, int count)
{
    const char *name = screens_arg_text(args, count, 0);
    if (screens_name_is(kRule, name, "FTIRE"))
        return ITEM_FRONT;
    if (screens_name_is(kRule, name, "RTIRE"))
        return ITEM_REAR;
    // Any text that is not one of the three names above means the mode item.
    return screens_name_is(kRule, name, "FEED") ? ITEM_FEED : ITEM_MODE;
}

/* The compound of an axle's selection, or no change for the no-change
 * entry and for a selection the movie set outside the list. */
int32_t chosen_compound(const PitTyreList *list)
{
    return list->selection >= 0 && list->selection < list->count ? list->compounds[list->selection] : PIT_NO_CHANGE;
}

// The key buffer is the caller's, so it outlives this call while the returned text is handed to
// the movie.
const char *item_text(PitMenu *m, int item, int32_t index, char *key, size_t size)
{
    if (item == ITEM_FRONT || item == ITEM_REAR) {
        const PitTyreList *list = &m->tyres[item];
        // An index equal to the count is let through because it is the no-change entry. With three
        // compounds, 0 to 2 are tyres, 3 is no change and 4 gives dashes.
        if (!m->request.tyre_change_allowed || index < 0 || index > list->count)
            return "---";
        if (index == list->count)
            return raceui_pitmenu_text(m, "Tire_NoChange");
        snprintf(key, size, "Tire_%02d", list->compounds[index]);
        return raceui_pitmenu_text(m, key);
    }
    if (item == ITEM_FEED) {
        if (!m->request.refuel_allowed)
            return "---";
        return raceui_pitmenu_text(m, index == 1 ? "DoFeed" : "DontFeed");
    }
    if (!m->request.mode_shown)
        return "---";
    return raceui_pitmenu_text(m, index == 1 ? "VUvidMode" : "AUvidMode");
}

// A withheld item still has one entry, the dashes from item_text. Three offered compounds make
// four entries, the last being no change.
int32_t item_count(const PitMenu *m, int item)
{
    if (item == ITEM_FRONT || item == ITEM_REAR)
        return m->request.tyre_change_allowed ? m->tyres[item].count + 1 : 1;
    if (item == ITEM_FEED)
        return m->request.refuel_allowed ? 2 : 1;
    return m->request.mode_shown ? 2 : 1;
}

int32_t item_default(const PitMenu *m, int item)
{
    if (item == ITEM_FRONT || item == ITEM_REAR)
        return m->tyres[item].selection;
    if (item == ITEM_FEED)
        return m->refuel;
    return m->request.mode_shown ? m->mode : 0;
}

/* RETURNVAL names its item by number; a name reads as item 0. */
void return_value(PitMenu *m, const StrbValue *args, int count)
{
    // A call without arguments clears the mode and leaves the tyres and refuelling as they are.
    if (count < 1) {
        m->mode = 0;
        return;
    }
    int32_t item = screens_arg_int(args, count, 0);
    int32_t value = screens_arg_int(args, count, 1);
    if (item < 0)
        return;
    // The tyre index is stored unchecked; chosen_compound tests its range before using it.
    if (item == ITEM_FRONT || item == ITEM_REAR)
        m->tyres[item].selection = value;
    else if (item == ITEM_FEED)
        m->refuel = value != 0;
    else
        m->mode = value != 0;
}

// Runs inside a command from the movie, so the player is left alive here. The next open or the
// destroy closes it.
void finish(PitMenu *m)
{
    m->result.front_compound = chosen_compound(&m->tyres[ITEM_FRONT]);
    m->result.rear_compound = chosen_compound(&m->tyres[ITEM_REAR]);
    m->result.refuel = m->refuel;
    // A hidden mode item reports no change, even though the mode was filled from the request.
    m->result.mode_choice = m->request.mode_shown ? m->mode : PIT_NO_CHANGE;
    m->result_ready = 1;
    m->open = 0;
}

} // namespace

int raceui_pitmenu_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    PitMenu *m = (PitMenu *)user;
    // Commands that give no answer leave this undefined value. The return value tells whether the
    // name was known.
    screens_set_undefined(out);
    if (!m || !name)
        return 0;
    if (screens_name_is(kRule, name, "PLAY_SOUND")) {
        if (m->sound && screens_arg_is_string(args, count, 0))
            m->sound(m->owner, args[0].string);
    } else if (screens_name_is(kRule, name, "PROGRESS"))
        m->progress = 0;
    else if (screens_name_is(kRule, name, "EXIT"))
        finish(m);
    else if (screens_name_is(kRule, name, "ITEM")) {
        char key[32];
        int32_t index = screens_arg_int(args, count, 1);
        screens_set_string(out, item_text(m, item_of(args, count), index, key, sizeof(key)));
    } else if (screens_name_is(kRule, name, "NITEM"))
        screens_set_number(out, item_count(m, item_of(args, count)));
    else if (screens_name_is(kRule, name, "DEFAULTVAL"))
        screens_set_number(out, item_default(m, item_of(args, count)));
    else if (screens_name_is(kRule, name, "RETURNVAL"))
        return_value(m, args, count);
    else
        return 0;
    return 1;
}

// The volume pointer is kept because each open loads the movie from it, so it must stay valid for
// as long as the menu may be opened.
PitMenu *raceui_pitmenu_create(DiscVolume *volume, RaceScreenSoundFn sound, void *owner)
{
    PitMenu *m = (PitMenu *)calloc(1, sizeof(PitMenu));
    if (!m)
        return NULL;
    m->volume = volume;
    m->sound = sound;
    m->owner = owner;
    screens_text_read(volume, &m->text);
    return m;
}

void raceui_pitmenu_open(PitMenu *menu, const PitRequest *request)
{
    // A second request while the menu is open is ignored, which keeps the choices made so far.
    if (!menu || !request || menu->open)
        return;
    menu->request = *request;
    build_list(&menu->tyres[ITEM_FRONT], request->front_compound, request->front_allowed, request);
    build_list(&menu->tyres[ITEM_REAR], request->rear_compound, request->rear_allowed, request);
    menu->mode = request->mode_choice != 0;
    menu->refuel = request->refuel_allowed != 0;
    menu->progress = 1;
    menu->result_ready = 0;
    // The player of the previous stop may still be here, as neither finish nor close releases it.
    strb_close(menu->player);
    menu->player = NULL;
    menu->open = 1;
    // The lists and defaults are filled before this point, because the callback reads them as soon
    // as the movie asks.
    StrbHost host = {};
    host.call = raceui_pitmenu_command;
    host.user = menu;
    host.default_font_style = 1;
    menu->player = screens_open_movie(menu->volume, &menu->text, "/menu/common/pitmenu.strb", &host);
    if (!menu->player)
        menu->open = 0;
    else
        strb_enable_side_keys(menu->player, 0);
}

int raceui_pitmenu_is_open(const PitMenu *menu) { return menu ? menu->open : 0; }

void raceui_pitmenu_key(PitMenu *menu, int key)
{
    if (menu && menu->open)
        strb_key(menu->player, key);
}

void raceui_pitmenu_advance(PitMenu *menu, double seconds)
{
    if (menu && menu->open)
        strb_advance(menu->player, seconds);
}

void raceui_pitmenu_draw(PitMenu *menu)
{
    if (menu && menu->open)
        strb_draw(menu->player);
}

// Hands out an answer once: the ready flag is cleared even when the caller passes no place for the
// result.
int raceui_pitmenu_take_result(PitMenu *menu, PitChoice *out)
{
    if (!menu || !menu->result_ready)
        return 0;
    menu->result_ready = 0;
    if (out)
        *out = menu->result;
    return 1;
}

// Produces no answer, but one that is already finished stays ready to be taken.
void raceui_pitmenu_close(PitMenu *menu)
{
    if (!menu)
        return;
    menu->open = 0;
    menu->progress = 0;
}

void raceui_pitmenu_destroy(PitMenu *menu)
{
    if (!menu)
        return;
    // The player goes first, since it was opened with the menu's texts and calls back into the
    // menu.
    strb_close(menu->player);
    screens_text_free(&menu->text);
    free(menu);
}

const char *raceui_pitmenu_text(const PitMenu *menu, const char *key)
{
    // Without a menu there is no text table, so the key itself comes back.
    if (!key)
        return "";
    return menu ? screens_text(&menu->text, key) : key;
}
