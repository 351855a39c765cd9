/*
 * menu_quick_work.cpp: the quick-race block the race session fills, the
 * single values beside it, and the MQuickWork object through which the
 * quick-race pages read the grid, the course, target times and prizes
 * and hand back the player's quick tune.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

// Keeps one process-wide quick-race block that the setters fill and one MQuickWork object per host
// that scripts read it through. menu_native_quick_work creates the object on a host's first call
// and copies the block's values into its members on every call, while the bound per-entry getters
// read the block directly. Two counters tell a host what is new to it: one gates the prize
// members, the other the seeding of the quick tune. The player's choices come back through
// menu_get_quick_tune, which reads the members and clears the tuned flag. Members are therefore
// only as fresh as the last MQuickWork call, so the block has to be set before that.
static_assert(sizeof(QuickRaceInfo) == 496, "the quick-race block is 496 bytes");

// QUICK_CAR_ROW is both the size of the row buffer and the exact result quick_player_car demands
// of db_row_by_id. QUICK_COLOR_MAX caps the list a colour is searched in.
enum { QUICK_CAR_ROW = 24, QUICK_COLOR_MAX = 128 };

/* Process-wide: the block and the values the race session sets beside it.
 * The change counters start at 1 and a host's copies at 0, so a host's
 * first MQuickWork shows the prizes and seeds the quick tune. */
static struct {
    QuickRaceInfo info;
    // These stay outside the block, so a new block leaves them as they are; only their setters and
    // the reset change them.
    int32_t best_time, best_speed, can_save_ghost;
    // Hosts compare these for inequality. result_counter moves with a new block, a session result
    // or new player specs; info_counter moves only with a new block.
    uint64_t result_counter, info_counter;
    // Borrowed: nothing here frees the record, so whoever sets it must keep it alive or set null.
    ReplayRecord *last_replay;
} g_quick = {{}, 0, 0, 0, 1, 1, nullptr};

// Clears the values outside the block too and drops the replay pointer without freeing it. The
// counters go back to 1 rather than 0, because 0 is what a host that has shown nothing holds.
void menu_reset_quick_race(void)
{
    memset(&g_quick, 0, sizeof g_quick);
    g_quick.result_counter = g_quick.info_counter = 1;
}

// Copies the whole block, or clears it for a null pointer. Moving info_counter makes each host's
// next MQuickWork seed the quick tune again, which overwrites what the player had chosen.
void menu_set_quick_race_info(const QuickRaceInfo *info)
{
    if (info)
        g_quick.info = *info;
    else
        memset(&g_quick.info, 0, sizeof g_quick.info);
    /* a block from outside may leave its labels unterminated */
    g_quick.info.course_label[sizeof g_quick.info.course_label - 1] = 0;
    g_quick.info.race_label[sizeof g_quick.info.race_label - 1] = 0;
    for (QuickRaceEntry &e : g_quick.info.entries)
        e.car[sizeof e.car - 1] = 0;
    g_quick.result_counter++;
    g_quick.info_counter++;
}

// Only result_counter moves, so the prizes are shown again while the player's quick tune survives.
// The memset length is page_count bytes, which requires page_entered to hold one byte per page.
void menu_set_quick_session_result(MenuHost *host, int32_t finished, int32_t prize)
{
    g_quick.info.prize = prize;
    g_quick.info.session_finished = finished != 0;
    g_quick.result_counter++;
    if (host && host->page_entered &&
        (menu_project_module_is(host, "RaceEventProject") || menu_project_module_is(host, "ChampionshipProject") ||
         menu_project_module_is(host, "MissionProject")))
        memset(host->page_entered, 0, size_t(host->page_count));
}

// No counter has to move, since canReplay and CanLogger are rewritten on every MQuickWork call.
// Only the first page's flag is cleared, hence the check that there is at least one page.
void menu_set_quick_can_replay(MenuHost *host, int32_t flag)
{
    g_quick.info.can_replay = flag != 0;
    if (host && host->page_entered && host->page_count > 0 &&
        (menu_project_module_is(host, "QuickArcadeProject") || menu_project_module_is(host, "QuickTimeTrialProject")))
        host->page_entered[0] = 0;
}

void menu_set_quick_best_time(int32_t ms)
{
    g_quick.best_time = ms;
}

void menu_set_quick_best_speed(int32_t value)
{
    g_quick.best_speed = value;
}

void menu_set_quick_can_save_ghost(int32_t flag)
{
    g_quick.can_save_ghost = flag != 0;
}

/* The player's entry: a grid index among the block's entries (a zeroed
 * block has none). */
static QuickRaceEntry *quick_player_entry(void)
{
    // The count arrives with the block, so the index is also held below the array's own size,
    // MENU_QUICK_ENTRIES.
    int32_t grid = g_quick.info.player_grid;
    return grid >= 0 && grid < g_quick.info.entry_count && grid < MENU_QUICK_ENTRIES ? &g_quick.info.entries[grid]
                                                                                      : nullptr;
}

// Writes into the block's entry, where getPower and getWeight find the values unless
// alternative_values is set. The result counter moves even when there is no player entry; the info
// counter does not, so the tune is not seeded again.
void menu_set_player_entry_specs(int32_t power, int32_t weight)
{
    QuickRaceEntry *player = quick_player_entry();
    if (player) {
        player->power = power;
        player->weight = weight;
    }
    g_quick.result_counter++;
}

void menu_set_last_replay(ReplayRecord *record)
{
    g_quick.last_replay = record;
}

ReplayRecord *menu_get_last_replay(void)
{
    return g_quick.last_replay;
}

// The pointer leads into the shared block, so the next menu_set_quick_race_info or reset changes
// the text under the caller. Null means there is no player entry.
const char *menu_quick_player_car(void)
{
    const QuickRaceEntry *player = quick_player_entry();
    return player ? player->car : nullptr;
}

/* ------------------------------------------------------------------ */
/* The getters                                                          */

/* The entry an index argument names, or null. */
static const QuickRaceEntry *quick_entry_arg(int32_t argc, const AdhocValue *argv, int32_t *out_index)
{
    // On refusal out_index is left alone, which is why the caller starts it at 0.
    if (argc < 1 || !adhoc_is_number(&argv[0]))
        return nullptr;
    int32_t i = menu_value_to_int(&argv[0]);
    if (i < 0 || i >= g_quick.info.entry_count || i >= MENU_QUICK_ENTRIES)
        return nullptr;
    *out_index = i;
    return &g_quick.info.entries[i];
}

/* The four chips of the entry's colour variation; 0 when a lookup fails. */
static int quick_color_chips(MenuHost *host, const QuickRaceEntry *entry, uint8_t chips[16])
{
    // One static buffer serves all calls; the wanted chips are copied out before returning, so no
    // pointer into it escapes.
    static CarColorEntry list[QUICK_COLOR_MAX];
    int32_t n = menu_car_color_list(host, entry->car, list, QUICK_COLOR_MAX);
    if (n <= 0)
        return 0;
    // color_index counts from 0 but the list's numbers count from 1, so color_index 2 searches for
    // number 3. An index outside the list falls back to 0: with n at 5, a color_index of 7
    // searches for number 1. The list is searched by number, so its order does not matter.
    uint32_t index = entry->color_index >= 0 && entry->color_index < n ? uint32_t(entry->color_index) : 0;
    for (int32_t i = 0; i < n; i++)
        if (list[i].number == index + 1) {
            memcpy(chips, list[i].raw, 16);
            return 1;
        }
    return 0;
}

/* getPower 0, getWeight 1, getTireType 2, getGridCarName 3,
 * getColorChipInfo 4, getGridTime 5 */
static int32_t quick_native_entry(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    // The data pointer is not an address but the case number quick_create bound to this getter's
    // name.
    intptr_t which = (intptr_t)data;
    int32_t i = 0;
    const QuickRaceEntry *entry = quick_entry_arg(argc, argv, &i);
    const QuickRaceInfo *info = &g_quick.info;
    switch (which) {
    case 0:
        // With alternative_values set, the figure comes from a block-wide array indexed by grid
        // position instead of from the entry. A bad index answers 0 either way.
        adhoc_make_int(out, !entry ? 0 : info->alternative_values ? info->alternative_power[i] : entry->power);
        break;
    case 1:
        adhoc_make_int(out, !entry ? 0 : info->alternative_values ? info->alternative_weight[i] : entry->weight);
        break;
    case 2:
        // The tyre type belongs to the whole block, so each valid entry gives the same answer.
        adhoc_make_int(out, entry ? info->tire_type : 0);
        break;
    case 3: {
        const char *name = entry ? menu_lookup_car_name(menu_host_of(ctx), entry->car) : nullptr;
        adhoc_make_string(out, ctx, name ? name : "");
        break;
    }
    case 4: {
        // A bad index or failed lookup still yields an array of four colours, all built from zero
        // bytes, so a script can index it without a check.
        uint8_t chips[16] = {};
        if (entry && !quick_color_chips(menu_host_of(ctx), entry, chips))
            memset(chips, 0, sizeof chips);
        AdhocObject *array = adhoc_new_array(ctx);
        AdhocValue held, color;
        adhoc_make_object_value(&held, array);
        // Pinned while the colour objects are created, because no script value refers to the array
        // until *out is set.
        adhoc_pin(ctx, &held);
        for (int k = 0; k < 4; k++) {
            const uint8_t *c = chips + 4 * k;
            // Bytes become fractions of 255: 255 gives 1.0 and 51 gives 0.2.
            menu_new_color_object(&color, ctx, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
            adhoc_array_push(ctx, array, &color);
        }
        adhoc_unpin(ctx, &held);
        *out = held;
        break;
    }
    default:
        // Case 5, getGridTime, lands here.
        adhoc_make_int(out, entry ? entry->grid_time : 0);
        break;
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* MQuickWork                                                           */

static void quick_set_int(AdhocContext *ctx, AdhocObject *work, const char *name, int64_t value)
{
    AdhocValue v;
    adhoc_make_int(&v, value);
    adhoc_set_member(ctx, work, name, &v);
}

static void quick_set_string(AdhocContext *ctx, AdhocObject *work, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, ctx, text);
    adhoc_set_member(ctx, work, name, &v);
}

/* A number member of the options: 1 when it is a nonzero number, the
 * fallback when it is missing, 0 otherwise. */
static int quick_option_on(AdhocContext *ctx, AdhocObject *option, const char *name, int missing)
{
    AdhocValue v;
    // A null option object and a member holding nil also count as missing. With a fallback of 1
    // those give 1, while a member holding a string gives 0.
    if (!option || !adhoc_get_member(ctx, option, name, &v) || adhoc_value_type(&v) == ADHOC_NIL)
        return missing;
    return adhoc_is_number(&v) && adhoc_to_double(&v) != 0.0;
}

static AdhocObject *quick_create(MenuHost *host)
{
    AdhocContext *ctx = host->vm;
    AdhocObject *work = adhoc_new_object(ctx, "MQuickWork", nullptr, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, work);
    // No unpin follows, since host->quick_work keeps a plain pointer to the object for later
    // calls.
    adhoc_pin(ctx, &v);
    intptr_t which = 0;
    // The position in this list is the case number in quick_native_entry: getPower gets 0,
    // getGridTime 5. Reordering one without the other makes getters answer for each other.
    for (const char *name :
         {"getPower", "getWeight", "getTireType", "getGridCarName", "getColorChipInfo", "getGridTime"})
        menu_store_bound_native(ctx, work, name, quick_native_entry, (void *)which++);
    // cursorPosition, and selectedCommand below, are set only at creation, so later MQuickWork
    // calls leave what a script stored in them. The tyre members are absent here and first appear
    // in quick_seed_tune.
    for (const char *name : {"QuickTunePowerLevel", "QuickTuneWeightLevel", "QuickTuneTransmission",
                             "QuickTuneDrivingAssist", "QuickTuneGearMaxSpeed", "IsQuickTuned", "cursorPosition"})
        quick_set_int(ctx, work, name, 0);
    quick_set_string(ctx, work, "selectedCommand", "");
    menu_bind_quick_work_catalog(ctx, work);
    return work;
}

/* driveTrainType, carCategory and carYear of the player's entry car */
static void quick_player_car(MenuHost *host, AdhocObject *work)
{
    // The three members are written only once every lookup has succeeded; an early return leaves
    // them as they were.
    const QuickRaceEntry *player = quick_player_entry();
    if (!player)
        return;
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    uint32_t id = 0;
    uint8_t row[QUICK_CAR_ROW];
    // Two steps: the car's label gives an id, and the id gives a row that must be exactly
    // QUICK_CAR_ROW bytes.
    if (!db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], player->car, &id) ||
        db_row_by_id(t->image[MENU_CAR_ROWS], t->size[MENU_CAR_ROWS], id, row, sizeof row) != QUICK_CAR_ROW)
        return;
    CarCatalog *cat = menu_get_catalog(host);
    uint8_t engine[128];
    int drive = 0;
    if (!cat || !db_catalog_engine_drivetrain(cat, player->car, engine, &drive))
        return;
    AdhocContext *ctx = host->vm;
    quick_set_int(ctx, work, "driveTrainType", drive);
    // Keeps the last two decimal digits of the byte, so 112 gives 12.
    quick_set_int(ctx, work, "carCategory", row[17] % 100);
    quick_set_int(ctx, work, "carYear", menu_game_car_model_year(row));
}

static void quick_seed_tune(MenuHost *host, AdhocObject *work)
{
    AdhocContext *ctx = host->vm;
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    AdhocObject *option = game && adhoc_get_member(ctx, game, "option", &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                                                           : nullptr;
    // Manual needs an automatic_gear that is a number equal to 0; a missing member or option
    // object leaves 0.
    int manual = option && adhoc_get_member(ctx, option, "automatic_gear", &v) && adhoc_is_number(&v) &&
                 adhoc_to_double(&v) == 0.0;
    // The defaults differ: a missing assist_tcs counts as on, a missing assist_asm as off.
    int tcs = quick_option_on(ctx, option, "assist_tcs", 1);
    int asm_on = option ? quick_option_on(ctx, option, "assist_asm", 0) : 0;
    quick_set_int(ctx, work, "QuickTuneTransmission", manual);
    // 2 needs both assists. assist_asm without assist_tcs gives 0, and with no option object at
    // all the result is 1.
    quick_set_int(ctx, work, "QuickTuneDrivingAssist", tcs && asm_on ? 2 : tcs ? 1 : 0);
    quick_set_int(ctx, work, "QuickTunePowerLevel", 0);
    quick_set_int(ctx, work, "QuickTuneWeightLevel", 0);
    quick_set_int(ctx, work, "QuickTuneFrontTireType", g_quick.info.tire_type);
    quick_set_int(ctx, work, "QuickTuneRearTireType", g_quick.info.tire_type);
    quick_set_int(ctx, work, "QuickTuneGearMaxSpeed", g_quick.info.gear_top_speed);
    quick_set_int(ctx, work, "IsQuickTuned", 0);
}

int32_t menu_native_quick_work(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    adhoc_make_nil(out);
    if (!host)
        return 0;
    // Created once per host; later calls return the same object with its members refreshed.
    if (!host->quick_work)
        host->quick_work = quick_create(host);
    AdhocObject *work = host->quick_work;
    const QuickRaceInfo *info = &g_quick.info;
    const struct {
        const char *name;
        int32_t value;
    } ints[] = {
        {"numberOfEntries", info->entry_count},
        {"playerGridNumber", info->player_grid},
        {"Laps", info->laps},
        {"CourseLength", info->course_length},
        {"IsSessionFinished", info->session_finished != 0},
        {"SessionNumber", info->session_number},
        {"IsFinalSession", info->final_session},
        {"SeriesRank", info->series_rank},
        {"canReplay", info->can_replay},
        {"IsVUvid", info->v_uvid != 0},
        {"IsDryCourse", info->dry_course},
        {"canSaveGhost", g_quick.can_save_ghost},
        {"BestTime", g_quick.best_time},
        {"BestMaxSpeed", g_quick.best_speed},
    };
    for (const auto &m : ints)
        quick_set_int(ctx, work, m.name, m.value);
    quick_set_string(ctx, work, "courseLabel", info->course_label);
    quick_set_string(ctx, work, "raceLabel", info->race_label);
    AdhocObject *game = menu_game_object(host);
    // The game object gets the course as well, which is where menu_get_race_setup reads
    // course_code.
    if (game)
        quick_set_string(ctx, game, "course_code", info->course_label);
    // Without target times these members are not touched, so they keep whatever an earlier call
    // gave them.
    if (info->target_times) {
        quick_set_int(ctx, work, "canLoadGhost", info->can_load_ghost);
        quick_set_int(ctx, work, "DisableLogger", info->logger_disabled);
        char text[32];
        const struct {
            const char *name;
            int32_t ms;
        } times[] = {{"goldTime", info->gold_ms}, {"silverTime", info->silver_ms}, {"bronzeTime", info->bronze_ms}};
        for (const auto &t : times) {
            menu_format_lap_time(uint32_t(t.ms), text);
            quick_set_string(ctx, work, t.name, text);
        }
    }
    // Copied once per change of the counter, so a script's own edit of prize lasts until the next
    // result.
    if (host->quick_result_shown != g_quick.result_counter) {
        quick_set_int(ctx, work, "prize", info->prize);
        quick_set_int(ctx, work, "GrandPrize", info->grand_prize);
        host->quick_result_shown = g_quick.result_counter;
    }
    /* the logger's own data-present flag */
    quick_set_int(ctx, work, "CanLogger",
                  menu_logger_summary()->present && info->can_replay && !(info->target_times && info->logger_disabled));
    quick_player_car(host, work);
    quick_set_int(ctx, work, "IsAUvid", menu_has_race_licence(host, info->race_label));
    // Opening a page again for the same block keeps the player's tune; only a new block seeds it
    // afresh.
    if (host->quick_info_shown != g_quick.info_counter) {
        quick_seed_tune(host, work);
        host->quick_info_shown = g_quick.info_counter;
    }
    // The limits sit outside the gate above because the player does not edit them.
    quick_set_int(ctx, work, "QuickTuneGearMaxSpeedMin", info->gear_top_speed_min);
    quick_set_int(ctx, work, "QuickTuneGearMaxSpeedMax", info->gear_top_speed_max);
    adhoc_make_object_value(out, work);
    return 0;
}

int menu_get_quick_tune(MenuHost *host, MenuQuickTune *out)
{
    if (!host || !host->quick_work || !out)
        return 0;
    AdhocContext *ctx = host->vm;
    AdhocObject *work = host->quick_work;
    // fields and names run in parallel: entry i of one receives the member named by entry i of the
    // other, so both must change together.
    int32_t *fields[8] = {&out->is_tuned,  &out->power_level,    &out->weight_level, &out->front_tire,
                          &out->rear_tire, &out->gear_top_speed, &out->transmission, &out->driving_assist};
    const char *names[8] = {"IsQuickTuned",          "QuickTunePowerLevel",    "QuickTuneWeightLevel",
                            "QuickTuneFrontTireType", "QuickTuneRearTireType", "QuickTuneGearMaxSpeed",
                            "QuickTuneTransmission", "QuickTuneDrivingAssist"};
    for (int i = 0; i < 8; i++) {
        AdhocValue v;
        *fields[i] = adhoc_get_member(ctx, work, names[i], &v) && adhoc_is_number(&v) ? menu_value_to_int(&v) : 0;
    }
    // The flag is handed over once. A second call reports is_tuned as 0 with the other values
    // unchanged, until the member is set again.
    quick_set_int(ctx, work, "IsQuickTuned", 0);
    return 1;
}
