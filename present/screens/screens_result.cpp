/*
 * screens_result.cpp: the result screen over a finished race, its mission
 * variant, and the licence result with its trophy; the movie's row
 * queries counted for KIVO_RESULT_TRACE.
 */
#include "present/screens/screens_result_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* The movie's row queries, counted for the whole program. */
enum { TRACE_GETNAME, TRACE_GETTIME, TRACE_GETRANK, TRACE_ISVISIBLE, TRACE_KINDS };
// The order must match the enum above, since trace_count uses one index for both the name and its
// counter.
const char *const kTraceNames[TRACE_KINDS] = {"cb_getname", "cb_gettime", "cb_getrank", "cb_isvisible"};

struct ResultTrace {
    int32_t total;
    int32_t kind[TRACE_KINDS];
    int32_t row[RESULT_MAX_CARS];
    // The largest index asked for, which may lie beyond the row table; -1 means none yet.
    int32_t highest;
};

ResultTrace g_trace = {0, {0, 0, 0, 0}, {0}, -1};

// The highest index needs -1, because zero would read as a query for the first row.
void trace_reset()
{
    memset(&g_trace, 0, sizeof(g_trace));
    g_trace.highest = -1;
}

// Receives the name of each command that reaches the screen, and names outside the table fall
// through uncounted. A cb_gettime for row 3 adds one to the total, to its kind and to row 3. An
// index outside the table still counts in the total and can raise the highest.
void trace_count(const char *name, int32_t index)
{
    if (!getenv("KIVO_RESULT_TRACE"))
        return;
    for (int k = 0; k < TRACE_KINDS; k++) {
        if (strcmp(name, kTraceNames[k]) != 0)
            continue;
        g_trace.total++;
        g_trace.kind[k]++;
        if (index >= 0 && index < RESULT_MAX_CARS)
            g_trace.row[index]++;
        if (index > g_trace.highest)
            g_trace.highest = index;
        return;
    }
}

void trace_print()
{
    if (!getenv("KIVO_RESULT_TRACE"))
        return;
    fprintf(stderr, "result trace: total=%d highest=%d getname=%d gettime=%d getrank=%d isvisible=%d\n",
            g_trace.total, g_trace.highest, g_trace.kind[TRACE_GETNAME], g_trace.kind[TRACE_GETTIME],
            g_trace.kind[TRACE_GETRANK], g_trace.kind[TRACE_ISVISIBLE]);
    for (int i = 0; i < RESULT_MAX_CARS; i++)
        if (g_trace.row[i])
            fprintf(stderr, "result trace: row=%d calls=%d\n", i, g_trace.row[i]);
}

/* The licence's trophy kind and the movie's prize level of a licence level. */
int32_t trophy_kind(int32_t level)
{
    if (level == 3)
        return 1;
    // Any other level falls to kind 0. raceui_result_place leaves out levels of zero or below
    // before it asks for a kind.
    return level == 4 || level == 5 ? 2 : 0;
}

// Agrees with trophy_kind for levels 1 to 5 and differs outside them, where it answers 3 instead
// of 0.
int32_t prize_level(int32_t level)
{
    if (level == 1 || level == 2)
        return 0;
    if (level == 3)
        return 1;
    return level == 4 || level == 5 ? 2 : 3;
}

void play_sound(ResultScreen *s, const StrbValue *args, int count)
{
    // The string member is read after the type test, so a sound command with another kind of
    // argument does nothing.
    if (s->sound_hook && screens_arg_is_string(args, count, 0))
        s->sound_hook(s->owner, args[0].string);
}

// An unknown name leaves the answer undefined, and the caller still reports the command as
// handled. The time comes from row 0, which the licence screen fills at creation.
void licence_command(ResultScreen *s, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    const int rule = SCREENS_NAMES_UPPER;
    if (screens_name_is(rule, name, "PRIZELEVEL"))
        screens_set_number(out, prize_level(s->level));
    else if (screens_name_is(rule, name, "GETTIME"))
        screens_set_string(out, s->rows[0].value);
    else if (screens_name_is(rule, name, "GETTIMEDIF"))
        screens_set_string(out, s->time_difference);
    else if (screens_name_is(rule, name, "GETTITLE"))
        screens_set_string(out, s->title);
    else if (screens_name_is(rule, name, "GETLECTURE"))
        screens_set_string(out, "");
    else if (screens_name_is(rule, name, "EXIT_MENU")) {
        // The argument must be a string spelt exactly "retry"; anything else is a plain exit. The
        // choice is stored before the exit flag, which raceui_result_retry_chosen requires.
        s->retry = strcmp(screens_arg_text(args, count, 0), "retry") == 0 && screens_arg_is_string(args, count, 0);
        s->exit_requested = 1;
    } else if (screens_name_is(rule, name, "PLAY_SOUND"))
        play_sound(s, args, count);
}

int race_command(ResultScreen *s, const char *name, const StrbValue *args, int count, int32_t index,
                 StrbValue *out)
{
    const int rule = SCREENS_NAMES_EXACT;
    // An index outside the table gives no row, and the queries below then answer with false or an
    // empty text.
    ResultRow *row = index >= 0 && index < RESULT_MAX_CARS ? &s->rows[index] : NULL;
    if (screens_name_is(rule, name, "cb_stable")) {
        screens_set_boolean(out, row && row->changed);
        // Reading the flag consumes it: the movie hears of a change once, then gets false until
        // update_rows raises it again.
        if (row)
            row->changed = 0;
    } else if (screens_name_is(rule, name, "cb_playerrank"))
        screens_set_number(out, s->player_position);
    else if (screens_name_is(rule, name, "cb_gettime"))
        screens_set_string(out, row ? row->value : "");
    else if (screens_name_is(rule, name, "cb_getname"))
        screens_set_string(out, row ? row->name : "");
    else if (screens_name_is(rule, name, "cb_isvisible"))
        screens_set_boolean(out, index < s->row_count);
    else if (screens_name_is(rule, name, "cb_EnableExit"))
        screens_set_boolean(out, s->exit_enabled);
    else if (screens_name_is(rule, name, "cb_raceexit"))
        s->exit_requested = 1;
    else if (screens_name_is(rule, name, "isChampionship"))
        screens_set_boolean(out, 0);
    else if (screens_name_is(rule, name, "play_sound"))
        play_sound(s, args, count);
    else
        return 0;
    return 1;
}

/* The licence title from the licence code, and the time difference of a
 * failed attempt. */
void licence_texts(ResultScreen *s, int32_t level, uint32_t time_ms, const char *code, uint32_t reference_ms)
{
    // Prefixes and text keys are paired by index, so both tables must keep the same order and
    // length.
    static const char *const kPrefixes[5] = {"l0b", "l0a", "lib", "lia", "l0s"};
    static const char *const kKeys[5] = {"VXMODE_LICENSE_B", "VXMODE_LICENSE_A", "VXMODE_LICENSE_IB",
                                         "VXMODE_LICENSE_IA", "VXMODE_LICENSE_S"};
    const char *c = code ? code : "";
    // A code of eight or more characters carries two extra ones in front. For "xxlib012" the
    // search starts at "lib012", matches the third prefix and reads the number from "012". A code
    // that matches no prefix leaves the title empty.
    if (strlen(c) >= 8)
        c += 2;
    for (int i = 0; i < 5; i++) {
        if (strncmp(c, kPrefixes[i], 3) != 0)
            continue;
        snprintf(s->title, sizeof(s->title), "%s%d\n", screens_text(&s->text, kKeys[i]),
                 screens_trunc(screens_leading_number(c + 3)));
        break;
    }
    // A level of zero or below marks the failed attempt. With 62500 ms against a reference of
    // 60000 ms, the 2500 ms between them are formatted behind a plus sign.
    if (level <= 0 && time_ms != RACEUI_NO_TIME) {
        char time[31];
        raceui_format_race_time(time_ms - reference_ms, time, sizeof(time));
        snprintf(s->time_difference, sizeof(s->time_difference), "+%s", time);
    }
}

// Car -1 makes update_rows treat whichever car comes first as new, and keeps raceui_result_place
// from drawing the row. The placeholder stays until finished_text replaces it.
void reset_rows(ResultScreen *s)
{
    for (ResultRow &row : s->rows) {
        row.car = -1;
        snprintf(row.value, sizeof(row.value), "Running...");
    }
}

// Both callbacks receive the screen as their user pointer, so it must outlive the player.
StrbHost result_host(ResultScreen *s)
{
    StrbHost host = {};
    host.call = raceui_result_command;
    host.element = raceui_result_place;
    host.user = s;
    return host;
}

// The fixed_step flag is what separates the mission variant from the race: it picks the movie, the
// step used in raceui_result_update and whether exit is allowed from the start.
ResultScreen *create(DiscVolume *volume, ResultRowFn row_hook, void *owner, int fixed_step)
{
    trace_reset();
    ResultScreen *s = (ResultScreen *)calloc(1, sizeof(ResultScreen));
    if (!s)
        return NULL;
    reset_rows(s);
    s->row_hook = row_hook;
    s->owner = owner;
    s->fixed_step = fixed_step;
    // A race starts with exit disabled, and update_rows enables it once every car is shown.
    s->exit_enabled = fixed_step;
    StrbHost host = result_host(s);
    screens_text_read(volume, &s->text);
    s->player = screens_open_movie(volume, &s->text, fixed_step ? "/menu/US/result.strb" : "/menu/common/result.strb",
                                   &host);
    // The destroy copes with a half-built screen and also releases the texts read above.
    if (!s->player) {
        raceui_result_destroy(s);
        return NULL;
    }
    return s;
}

void set_name(ResultRow *row, const char *name) { snprintf(row->name, sizeof(row->name), "%s", name ? name : ""); }

/* The value text of a car's row once it has finished. */
void finished_text(ResultScreen *s, const ResultStandings *st, int32_t i, int32_t car, ResultRow *row)
{
    // This mode lists speeds instead of times. A speed of 50 becomes 180 km/h, or about 111.85
    // mph.
    if (st->mode == 4) {
        float speed = st->speed[car] * 3.6f;
        if (st->mph)
            speed *= 0.6213712f;
        snprintf(row->value, sizeof(row->value), "%.2f%s", speed + 0.005f, st->mph ? "mph" : "km/h");
        return;
    }
    // The first place is handled before the later ones in a pass, and its time and laps stay in
    // the screen so that cars finishing in later passes are measured against them.
    if (i == 0) {
        s->leader_time = st->time_ms[car];
        s->leader_laps = st->laps[car];
    }
    // On equal laps the row shows a gap: 92500 ms behind a leader's 90000 ms gives a plus and the
    // formatted 2500 ms. The leader shows the full time, with a space where the others have the
    // plus.
    if (st->laps[car] == s->leader_laps) {
        char time[20];
        uint32_t ms = (uint32_t)st->time_ms[car] - (i > 0 ? (uint32_t)s->leader_time : 0u);
        raceui_format_race_time(ms, time, sizeof(time));
        snprintf(row->value, sizeof(row->value), "%c%s", i == 0 ? ' ' : '+', time);
    } else {
        // A leader on 10 laps and a car on 8 give "+2LAPS"; a car on 9 gives "+1LAP".
        int32_t down = (int32_t)((uint32_t)s->leader_laps - (uint32_t)st->laps[car]);
        snprintf(row->value, sizeof(row->value), "%c%d%s", '+', down, down < 2 ? "LAP" : "LAPS");
    }
}

void update_rows(ResultScreen *s, const ResultStandings *st)
{
    // The count is clamped because the order and row arrays hold RESULT_MAX_CARS entries.
    int32_t n = st->count < 0 ? 0 : st->count > RESULT_MAX_CARS ? RESULT_MAX_CARS : st->count;
    s->row_count = n;
    int32_t order[RESULT_MAX_CARS];
    for (int32_t i = 0; i < n; i++) {
        // Insertion sort of car numbers by ascending key. Keys {30, 10, 20} give the order {1, 2,
        // 0}; the strict comparison keeps cars with equal keys in number order.
        int32_t car = i, j = i;
        for (; j > 0 && st->order_key[order[j - 1]] > st->order_key[car]; j--)
            order[j] = order[j - 1];
        order[j] = car;
    }
    // Once all cars are shown the table is frozen and later standings change nothing but the row
    // count.
    for (int32_t i = 0; i < n && !s->all_shown; i++) {
        int32_t car = order[i];
        ResultRow *row = &s->rows[i];
        // A car already shown is passed over, so its name and value stay as written. This also
        // skips the position update below, which holds the player's position from the pass in
        // which that car was shown.
        if (s->shown[car])
            continue;
        if (st->finished[car]) {
            s->shown[car] = 1;
            set_name(row, st->name[car]);
            row->car = car;
            row->changed = 1;
            if (!s->filled[car]) {
                s->filled[car] = 1;
                finished_text(s, st, i, car, row);
                row->changed = 1;
            }
            int32_t all = 1;
            // Looks over all the cars in the standings, and the last one to finish opens the exit.
            for (int32_t c = 0; c < n && all; c++)
                all = s->shown[c] != 0;
            s->all_shown = all;
            if (all)
                s->exit_enabled = 1;
        } else if (row->car != car) {
            // A running car that moves into this place changes the name and leaves the value text
            // alone. The change is raised just when the occupant differs, so the movie is not told
            // of one on each update.
            row->car = car;
            set_name(row, st->name[car]);
            row->changed = 1;
        }
        // The position counts from zero, so the leader is 0.
        if (car == st->player_car)
            s->player_position = i;
    }
}

} // namespace

int raceui_result_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    ResultScreen *s = (ResultScreen *)user;
    screens_set_undefined(out);
    if (!s || !name)
        return 0;
    // A command without arguments is taken to concern row 0.
    int32_t index = count > 0 ? screens_arg_int(args, count, 0) : 0;
    trace_count(name, index);
    if (s->licence) {
        licence_command(s, name, args, count, out);
        return 1;
    }
    return race_command(s, name, args, count, index, out);
}

// Called by the movie with the place and size of a named element. On the licence screen "screen"
// goes to its own hook and other elements show the trophy; on the race and mission screens the
// name selects a result row.
void raceui_result_place(void *user, const char *name, float x, float y, float w, float h, const uint8_t *colour)
{
    ResultScreen *s = (ResultScreen *)user;
    if (!s)
        return;
    const char *n = name ? name : "";
    if (s->licence) {
        if (strcmp(n, "screen") == 0) {
            if (s->screen_hook)
                s->screen_hook(s->owner, x, y, w, h);
            return;
        }
        if (s->level <= 0 || !s->trophy_hook)
            return;
        // Channels 6 to 8 are left out of the pose, as they serve to drive the angles in 3 to 5.
        const TrophyChannel *c = s->trophy.channel;
        TrophyPose pose = {c[0].value, c[1].value, c[2].value, {c[3].value, c[4].value, c[5].value},
                           c[9].value, trophy_kind(s->level)};
        s->trophy_hook(s->owner, &pose);
        // The motion moves on after the pose is handed over, in two half steps that add up to one
        // trophy_step. That step is zero until the first raceui_result_update, so the trophy
        // stands still before it.
        raceui_trophy_motion_step(&s->trophy, s->trophy_step * 0.5f);
        raceui_trophy_motion_step(&s->trophy, s->trophy_step * 0.5f);
        return;
    }
    size_t length = strlen(n);
    // The last character gives the row, counted from '1': a name ending in 3 means row 2. An empty
    // name gives -1, which the range test below rejects.
    int32_t row = length ? (unsigned char)n[length - 1] - '1' : -1;
    if (getenv("KIVO_RESULT_STYLE"))
        fprintf(stderr, "style ext: name=%s at=%d x=%.2f y=%.2f w=%.2f h=%.2f\n", n, row, x, y, w, h);
    if (s->row_hook && row >= 0 && row < s->row_count && s->rows[row].car >= 0)
        s->row_hook(s->owner, s->rows[row].car, x, y, w, h, colour);
}

ResultScreen *raceui_result_create_race(DiscVolume *volume, ResultRowFn row, void *owner)
{
    return create(volume, row, owner, 0);
}

ResultScreen *raceui_result_create_mission(DiscVolume *volume, ResultRowFn row, void *owner)
{
    return create(volume, row, owner, 1);
}

ResultScreen *raceui_result_create_licence(DiscVolume *volume, int32_t level, uint32_t time_ms, const char *code,
                                           uint32_t reference_ms, void *owner)
{
    ResultScreen *s = (ResultScreen *)calloc(1, sizeof(ResultScreen));
    if (!s)
        return NULL;
    reset_rows(s);
    // Set before the movie opens, because raceui_result_command uses this flag to choose the
    // command set.
    s->licence = 1;
    s->level = level;
    s->owner = owner;
    s->hold_first_frame = 1;
    raceui_trophy_motion_init(&s->trophy, level);
    // Replaces the placeholder in row 0, where GETTIME finds it.
    raceui_format_race_time(time_ms, s->rows[0].value, sizeof(s->rows[0].value));
    screens_text_read(volume, &s->text);
    /* The texts are made before the movie opens: its first frame asks for them. */
    licence_texts(s, level, time_ms, code, reference_ms);
    StrbHost host = result_host(s);
    s->player = screens_open_movie(volume, &s->text, "/menu/US/result_license.strb", &host);
    if (!s->player) {
        raceui_result_destroy(s);
        return NULL;
    }
    strb_enable_side_keys(s->player, 0);
    return s;
}

// Hooks are attached after creation, so a sound the movie asks for while it opens is dropped.
void raceui_result_set_sound_hook(ResultScreen *screen, RaceScreenSoundFn hook)
{
    if (screen)
        screen->sound_hook = hook;
}

void raceui_result_set_screen_hook(ResultScreen *screen, ResultScreenFn hook)
{
    if (screen)
        screen->screen_hook = hook;
}

// Without this hook the trophy's motion does not advance either, since the step follows the hook
// call.
void raceui_result_set_trophy_hook(ResultScreen *screen, ResultTrophyFn hook)
{
    if (screen)
        screen->trophy_hook = hook;
}

void raceui_result_update(ResultScreen *screen, const ResultStandings *standings, double seconds)
{
    // Standings are required for a licence screen too, although it does not read them; with a null
    // pointer its movie would not advance.
    if (!screen || !standings)
        return;
    if (screen->licence) {
        /* The licence movie holds its first frame once, then runs at the
         * console's fixed step whatever the frame time. */
        screen->trophy_step = 1.0f / 60.0f;
        // The trophy step is already set at this point, so the trophy can move while the movie
        // holds its frame.
        if (screen->hold_first_frame) {
            screen->hold_first_frame = 0;
            return;
        }
        strb_advance(screen->player, 1.0 / 60.0);
        return;
    }
    // The rows are refreshed before the movie runs, so that queries made during this step see the
    // current standings.
    update_rows(screen, standings);
    strb_advance(screen->player, screen->fixed_step ? 1.0 / 60.0 : seconds);
}

void raceui_result_draw(ResultScreen *screen)
{
    if (screen)
        strb_draw(screen->player);
}

void raceui_result_key(ResultScreen *screen, int key)
{
    if (screen)
        strb_key(screen->player, key);
}

void raceui_result_confirm(ResultScreen *screen)
{
    if (!screen)
        return;
    // The licence movie takes the confirmation as a key code, while the race and mission movies
    // have their buttons pressed directly.
    if (screen->licence)
        strb_key(screen->player, 13);
    else
        strb_press_all_buttons(screen->player, NULL);
}

int raceui_result_exit_requested(const ResultScreen *screen) { return screen ? screen->exit_requested : 0; }

// A retry counts once the exit has been requested; until then the answer is 0.
int raceui_result_retry_chosen(const ResultScreen *screen)
{
    return screen && screen->exit_requested ? screen->retry : 0;
}

void raceui_result_destroy(ResultScreen *screen)
{
    if (!screen)
        return;
    // The counts are printed while the screen closes, also when creation failed and called this.
    // The player is then closed before the texts it was opened with.
    trace_print();
    strb_close(screen->player);
    screens_text_free(&screen->text);
    free(screen);
}

// Channels not set here start at zero with rate 0, so they move by their bias alone. Channel 4 has
// no rate in any case below: it keeps turning at the pace of channel 7, which settles at 60 per
// second.
void raceui_trophy_motion_init(TrophyMotion *motion, int32_t level)
{
    if (!motion)
        return;
    memset(motion, 0, sizeof(*motion));
    TrophyChannel *c = motion->channel;
    c[2].value = -0.5f;
    c[2].target = -2.5f;
    c[2].rate = 0.5f;
    c[7].target = 60.0f;
    c[7].rate = 0.5f;
    c[9].target = 1.0f;
    c[9].rate = 1.0f;
    if (level == 1 || level == 2) {
        c[4].value = -22.5f;
        c[2].rate = 0.35f;
    } else if (level == 3) {
        // Channel 7 starts far above its target and sinks from 1000 to 60, so the trophy spins
        // fast at first and then slows to the common pace.
        c[4].value = 180.0f;
        c[7].value = 1000.0f;
        c[7].rate = 1.1999999f;
    } else {
        // Taken by all remaining levels. Channel 3 swings from -180 back to zero while channel 7
        // climbs from zero to its target faster than in the other cases.
        c[4].value = 270.0f;
        c[3].value = -180.0f;
        c[3].rate = 1.5f;
        c[7].rate = 3.0f;
    }
}

static void channel_step(TrophyChannel *c, float dt) { c->value += ((c->target - c->value) * c->rate + c->bias) * dt; }

void raceui_trophy_motion_step(TrophyMotion *motion, float dt)
{
    if (!motion)
        return;
    TrophyChannel *c = motion->channel;
    /* Each angle is driven through its bias by the channel three above it. */
    for (int axis = 0; axis < 3; axis++) {
        // The driving channel is stepped before its value becomes the bias, so the angle follows
        // the new value within the same step.
        channel_step(&c[6 + axis], dt);
        c[3 + axis].bias = c[6 + axis].value;
        channel_step(&c[axis], dt);
        channel_step(&c[3 + axis], dt);
    }
    channel_step(&c[9], dt);
}

// State 2 lasts for a single step and becomes 3; other states stay as they are.
int32_t raceui_mission_state_step(int32_t state) { return state == 2 ? 3 : state; }

// Reads a raw event block: the entries start at byte 8 and take 8 bytes, a 16-bit id first and a
// 32-bit value at offset 4. The limit of 256 entries ends at byte 2056, just where the pending
// flags begin.
int32_t raceui_mission_state_from_events(const uint8_t *events, int32_t state)
{
    // From state 2 on, events no longer change the outcome.
    if (!events || state >= 2)
        return state;
    int32_t count;
    // Copied out byte by byte, since the block is a plain byte pointer with no promised alignment.
    memcpy(&count, events + 2084, 4);
    if (count < 1 || count > 256)
        return state;
    const uint8_t *pending = events + 2056;
    int32_t result = state;
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *entry = events + 8 + (size_t)i * 8;
        int16_t id;
        int32_t value;
        memcpy(&id, entry, 2);
        memcpy(&value, entry + 4, 4);
        // A pending id 10 decides at once and overrides an earlier id 5. That one sets state 1 but
        // lets the scan go on, in case a 10 follows.
        if (id == 10 && pending[10])
            return 2;
        if (id == 5 && value == 0 && pending[5])
            result = 1;
    }
    return result;
}
