/*
 * screens_monitor_fill.cpp: what the race monitor's movie shows each
 * frame, pushed by clip path: the pace panel, the standings rows, the
 * car markers spaced by their distance gaps, the pit panel, the race
 * speed and the totals.
 */
#include "present/screens/screens_monitor_local.h"

#include "present/hud/hud.h"

#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

namespace {

// Ordered as pace_text indexes them: 0 to 4 are the five paces, 5 is overtaking and 6 is the pit
// call. A new entry has to keep that order and stay within the range pace_text can take.
const char *const kPaceKeys[7] = {"key_pace1", "key_pace2", "key_pace3", "key_pace4",
                                  "key_pace5", "key_overtake", "key_pitin"};

/* A clip path with one number (%d) or character (%c) filled in. */
struct Path {
    char text[64];
};

// Builds the text by hand and returns it by value, so the result's text lasts only to the end of
// the caller's full expression; name_field copies it within that time. path("GAP%d.TEXT", 12)
// gives "GAP12.TEXT". Anything past 63 characters is cut.
Path path(const char *format, int value)
{
    Path p;
    size_t n = 0;
    const size_t last = sizeof(p.text) - 1;
    for (const char *f = format; *f && n < last; f++) {
        if (f[0] == '%' && f[1] == 'c') {
            p.text[n++] = (char)value;
            f++;
        } else if (f[0] == '%' && f[1] == 'd') {
            char digits[12];
            size_t count = 0;
            // Negating as unsigned keeps the most negative int from overflowing. Its ten digits
            // fit in digits[12], as the sign is written separately.
            unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
            do {
                digits[count++] = (char)('0' + magnitude % 10u);
                magnitude /= 10u;
            } while (magnitude);
            if (value < 0)
                p.text[n++] = '-';
            // The digits were collected lowest first, so they are copied out backwards, and only
            // while there is room before the terminator.
            while (count && n < last)
                p.text[n++] = digits[--count];
            f++;
        } else {
            p.text[n++] = *f;
        }
    }
    p.text[n] = '\0';
    return p;
}

// Writes the path and nothing else. The field's `found` and set_once flags must already be zero,
// as at() and still_set() rely on them for a field not yet used. A path longer than 23 characters
// is cut and would then name another clip.
void name_field(MonitorField *f, const char *path)
{
    size_t n = strnlen(path, sizeof(f->path) - 1);
    memcpy(f->path, path, n);
    f->path[n] = '\0';
}

/* The field's ref, looked up again when the tree changed since. */
const StrbRef *at(RaceMonitor *m, MonitorField *f)
{
    // Before the first lookup the ref's serial means nothing, so `found` forces that lookup. Later
    // only a changed tree serial does, which spares a path search on each set.
    if (!f->found || f->ref.serial != strb_tree_serial(m->player)) {
        f->ref = strb_find(m->player, f->path);
        f->found = 1;
    }
    return &f->ref;
}

/* 1 when the field still holds `value` as the monitor last set it. */
int still_set(RaceMonitor *m, const MonitorField *f, int kind, int64_t value)
{
    // All three must hold: a value of this kind was set, it was the same value, and the movie's
    // state serial has not moved since. The last test matters because the movie can change the
    // field itself when it runs.
    return f->set_once[kind] && f->set_value[kind] == value && f->set_at[kind] == strb_state_serial(m->player);
}

// Call this after the movie call, not before: the serial noted has to be the one that holds once
// the value is in place.
void note_set(RaceMonitor *m, MonitorField *f, int kind, int64_t value)
{
    f->set_once[kind] = 1;
    f->set_value[kind] = value;
    f->set_at[kind] = strb_state_serial(m->player);
}

void go_to(RaceMonitor *m, MonitorField *f, int32_t frame)
{
    if (still_set(m, f, MONITOR_SET_FRAME, frame))
        return;
    strb_ref_goto_and_stop(m->player, at(m, f), frame);
    note_set(m, f, MONITOR_SET_FRAME, frame);
}

void show(RaceMonitor *m, MonitorField *f, int flag)
{
    // Reduced to 0 or 1 first, so that two different non-zero flags count as the same noted value.
    flag = flag != 0;
    if (still_set(m, f, MONITOR_SET_VISIBLE, flag))
        return;
    strb_ref_set_visible(m->player, at(m, f), flag);
    note_set(m, f, MONITOR_SET_VISIBLE, flag);
}

void move_x(RaceMonitor *m, MonitorField *f, float x)
{
    // The position is compared by its bits, which fit the integer slot exactly and need no
    // tolerance. A NaN also equals itself this way and is not set again each frame.
    uint32_t bits;
    memcpy(&bits, &x, sizeof(bits));
    if (still_set(m, f, MONITOR_SET_X, bits))
        return;
    strb_ref_set_clip_x(m->player, at(m, f), x);
    note_set(m, f, MONITOR_SET_X, bits);
}

/* 1 when the text was made from (a, b) last time; otherwise notes them,
 * and the caller makes the text. */
int made_from(MonitorText *t, int64_t a, int64_t b)
{
    // A zeroed record has the key (0, 0), which is also what a time or number of 0 asks for.
    // `made` tells the two apart, so that first 0 is still formatted.
    if (t->made && t->key[0] == a && t->key[1] == b)
        return 1;
    t->made = 1;
    t->key[0] = a;
    t->key[1] = b;
    return 0;
}

/* `remade`: the text is not the one set last time. */
void set_text(RaceMonitor *m, MonitorText *t, int remade)
{
    // The noted value is a constant 0, since a text has no number to compare. A changed text is
    // therefore known only through `remade`; passing 0 after rewriting t->text would leave the old
    // words on the screen.
    if (!remade && still_set(m, &t->field, MONITOR_SET_TEXT, 0))
        return;
    strb_ref_set_text(m->player, at(m, &t->field), t->text);
    note_set(m, &t->field, MONITOR_SET_TEXT, 0);
}

void set_time(RaceMonitor *m, MonitorText *t, int32_t ms)
{
    int same = made_from(t, ms, 0);
    // The key keeps the signed time, while the formatter is given it unsigned: -1 arrives there as
    // 4294967295.
    if (!same)
        raceui_format_race_time((uint32_t)ms, t->text, sizeof(t->text));
    set_text(m, t, !same);
}

void set_number(RaceMonitor *m, MonitorText *t, int32_t value)
{
    int same = made_from(t, value, 0);
    if (!same)
        snprintf(t->text, sizeof(t->text), "%d", value);
    set_text(m, t, !same);
}

/* "%d Lap" or "%d Laps" in the race text's words. */
void laps_text(const RaceMonitor *m, int64_t laps, char *out, size_t size)
{
    // Only exactly 1 takes the singular word, so 0 laps is plural. The count is 64 bits wide so
    // that fill_row can negate any 32-bit number of laps.
    snprintf(out, size, "%lld %s", (long long)laps,
             screens_text_or_empty(&m->text, laps == 1 ? "WordOfLap" : "WordOfLaps"));
}

/* A race text used as a format for two numbers or one word. */
void format_numbers(const RaceMonitor *m, const char *key, int32_t a, int32_t b, char *out, size_t size)
{
    // Sixteen bytes hold the longest case, "-2147483648" and its terminator. The numbers become
    // strings because hud_format_text takes its arguments as text.
    char first[16], second[16];
    snprintf(first, sizeof(first), "%d", a);
    snprintf(second, sizeof(second), "%d", b);
    const char *const args[2] = {first, second};
    hud_format_text(out, size, screens_text_or_empty(&m->text, key), args, 2);
}

// The panel shows only while the selected car is the followed one, but its lamps and text are
// filled either way, so they are already right when it appears.
void fill_pace_panel(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    MonitorFields *f = m->fields;
    show(m, &f->pace_panel, m->selected == m->followed);
    for (int n = 1; n <= 7; n++) {
        // Lamps 1 to 5 follow the pace, which counts from 0: pace 2 puts PACE3 on frame 1 and the
        // other four on frame 0. Lamps 6 and 7 are independent of it and of each other.
        int on = n <= 5 ? m->pace == n - 1 : n == 6 ? m->overtake > 0 : m->pit_in > 0;
        go_to(m, &f->pace[n - 1], on ? 1 : 0);
    }
    strb_ref_set_text(p, at(m, &f->pace_text), screens_text_or_empty(&m->text, kPaceKeys[m->pace_text]));
}

/* The name cut to its field, fitted again only when it or the tree changed. */
void set_name(RaceMonitor *m, MonitorRow *row, const char *name)
{
    const StrbRef *ref = at(m, &row->name.field);
    MonitorText *t = &row->name;
    // Here key[0] holds the tree serial, not a number shown in the text: the fit depends on the
    // field, so a new tree needs a new fit even for the same name.
    if (t->made && t->key[0] == (int64_t)ref->serial && strcmp(row->name_made_from, name) == 0) {
        set_text(m, t, 0);
        return;
    }
    strb_ref_set_text_fitted(m->player, ref, name);
    note_set(m, &t->field, MONITOR_SET_TEXT, 0);
    // The cut name is read back from the movie so that later frames can set it through set_text
    // without measuring again. When nothing can be read back, `made` stays 0 and the next fill
    // fits the name afresh.
    const char *fitted = strb_ref_text(m->player, ref);
    t->made = fitted != NULL;
    if (!fitted)
        return;
    snprintf(t->text, sizeof(t->text), "%s", fitted);
    t->key[0] = (int64_t)ref->serial;
    snprintf(row->name_made_from, sizeof(row->name_made_from), "%s", name);
}

void fill_row(RaceMonitor *m, int32_t i)
{
    const StrbPlayer *p = m->player;
    const MonitorEntry *e = &m->snapshot.entries[i];
    MonitorRow *row = &m->fields->rows[i];
    // A car number outside the arrays falls back to slot 0, which it then shares with car 0.
    int32_t c = e->car >= 0 && e->car < MONITOR_MAX_ENTRIES ? e->car : 0;
    // The best-lap mark is worked out only when the lap count changes, so it holds through the
    // following lap. Comparing on every fill would clear it on the next one, because previous_best
    // already has the new time by then.
    if (e->laps != m->last_laps[c]) {
        m->last_laps[c] = e->laps;
        // Unsigned, so a negative time counts as very long: going from -1 to 80500 earns the mark,
        // and so does 80500 to 80100. An equal time does not.
        m->best_mark[c] = (uint32_t)e->best_lap_ms < (uint32_t)m->previous_best[c];
        m->previous_best[c] = e->best_lap_ms;
    }
    /* a row whose fields would all be set as they stand is left alone */
    int selected = e->car == m->selected;
    // The selection and the best mark are compared on their own because they are not part of the
    // entry. Anything else a row comes to depend on must join this test, or the row will keep its
    // old look.
    if (row->shown_once && row->shown_at == strb_state_serial(p) && row->shown_selected == selected &&
        row->shown_best_mark == m->best_mark[c] && memcmp(&row->shown, e, sizeof(*e)) == 0)
        return;
    go_to(m, &row->grid, e->marker);
    go_to(m, &row->icon, e->icon);
    char name[64];
    // The copy is ended by force, so a name that fills all 64 bytes loses its last one instead of
    // running on.
    memcpy(name, e->name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    set_name(m, row, name);
    set_time(m, &row->time, e->last_lap_ms);
    show(m, &row->best_mark, m->best_mark[c]);
    int same = made_from(&row->diff, e->laps_behind, e->gap_ms);
    if (!same) {
        // Starts empty because neither branch below may apply: with no laps behind and a negative
        // gap the field is blank. Laps win over time, and their sign is dropped, so -2 reads as
        // two laps.
        row->diff.text[0] = '\0';
        if (e->laps_behind != 0)
            laps_text(m, e->laps_behind < 0 ? -(int64_t)e->laps_behind : e->laps_behind, row->diff.text,
                      sizeof(row->diff.text));
        else if (e->gap_ms >= 0)
            raceui_format_race_time((uint32_t)e->gap_ms, row->diff.text, sizeof(row->diff.text));
    }
    set_text(m, &row->diff, !same);
    set_time(m, &row->best, e->best_lap_ms);
    set_number(m, &row->lap, e->laps);
    set_number(m, &row->pit, e->pit_stops);
    show(m, &row->bar, 1);
    go_to(m, &row->bar, selected);
    row->shown_once = 1;
    row->shown_selected = selected;
    row->shown_best_mark = m->best_mark[c];
    row->shown = *e;
    // Read after all the sets above, so that the serial is the one they leave behind. An earlier
    // reading could differ from it and make the next fill redo the row.
    row->shown_at = strb_state_serial(p);
}

void fill_standings(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    MonitorFields *f = m->fields;
    const MonitorStandings *st = &m->snapshot;
    for (int32_t i = 0; i < st->count; i++)
        fill_row(m, i);
    // Rows past the last entry are hidden through their bar alone; their other fields keep what
    // they last held.
    for (int32_t i = st->count; i < MONITOR_MAX_ENTRIES; i++)
        show(m, &f->rows[i].bar, 0);
    // The first entry of the selected car fills the heading. If the car is not in the standings,
    // the loop sets nothing and the previous heading stays.
    for (int32_t i = 0; i < st->count; i++) {
        const MonitorEntry *e = &st->entries[i];
        if (e->car != m->selected)
            continue;
        char name[64];
        memcpy(name, e->name, sizeof(name));
        name[sizeof(name) - 1] = '\0';
        strb_ref_set_text(p, at(m, &f->current_car), name);
        strb_ref_goto_and_stop(p, at(m, &f->current_grid), e->marker);
        char lap[96];
        format_numbers(m, st->total_laps > 0 ? "RaceMonitorLapFormat1" : "RaceMonitorLapFormat2", e->laps,
                       st->total_laps, lap, sizeof(lap));
        strb_ref_set_text(p, at(m, &f->lap), lap);
        break;
    }
    char total[32];
    // The unsigned test also sends negative times to the row of \x7f characters. Times below the
    // limit are capped at 35999999 ms, shown as 9:59'59, so the hours keep to one digit.
    if ((uint32_t)st->race_time_ms < 359999998u) {
        uint32_t ms = (uint32_t)st->race_time_ms > 35999999u ? 35999999u : (uint32_t)st->race_time_ms;
        // 3725000 ms gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds: "1:02'05".
        snprintf(total, sizeof(total), "%u:%02u'%02u", ms / 3600000u, (ms / 60000u) % 60u, (ms / 1000u) % 60u);
    } else
        snprintf(total, sizeof(total), "\x7f:\x7f\x7f'\x7f\x7f");
    strb_ref_set_text(p, at(m, &f->total), total);
}

float distance_of(const MonitorStandings *st, const MonitorEntry *e)
{
    // On a 5000 m lap, counter 3 and 1200 m into the lap make 16200 m, so cars on different laps
    // can be subtracted directly.
    return (float)e->lap_counter * st->lap_length + e->lap_distance;
}

/* The gap of entry i to the car ahead; 0 while either has no lap yet. */
float gap_of(const MonitorStandings *st, int32_t i)
{
    // Needs i >= 1. The result is negative when the entry listed behind has covered more distance;
    // gap_shown then shows nothing and the marker step falls to its minimum.
    const MonitorEntry *a = &st->entries[i - 1], *b = &st->entries[i];
    if (a->lap_counter == 0 || b->lap_counter == 0)
        return 0.0f;
    return distance_of(st, a) - distance_of(st, b);
}

// The result indexes both the marker clips and the `used` flags, so a number out of range is
// turned into 0.
int32_t marker_of(const MonitorEntry *e) { return e->marker >= 0 && e->marker < MONITOR_MAX_ENTRIES ? e->marker : 0; }

/* What a gap of `d` metres shows: nothing (0), whole laps (1) or the
 * rounded distance in the shown unit (2), and the number. */
int gap_shown(const RaceMonitor *m, float d, int32_t *number)
{
    const MonitorStandings *st = &m->snapshot;
    *number = 0;
    // Written as a negated test so that a NaN distance shows nothing too.
    if (!(d > 0.0f))
        return 0;
    // Checking the lap length first avoids dividing by zero. With 5000 m laps a gap of 12500 m
    // shows 2 laps, the remainder dropped.
    if (st->lap_length > 0.0f && d >= st->lap_length) {
        *number = screens_trunc(d / st->lap_length);
        return 1;
    }
    // Adding a half before the cut rounds the number: 10 m is 32.8084 ft and shows as 33.
    float shown = st->imperial ? d * 3.28084f : d;
    *number = screens_trunc(shown + 0.5f);
    return 2;
}

void gap_text(const RaceMonitor *m, int kind, int32_t number, char *out, size_t size)
{
    out[0] = '\0';
    if (kind == 1)
        laps_text(m, number, out, size);
    else if (kind == 2)
        snprintf(out, size, "%d", number);
}

void fill_positions(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    MonitorFields *f = m->fields;
    const MonitorStandings *st = &m->snapshot;
    float steps[MONITOR_MAX_ENTRIES] = {0.0f}, gaps[MONITOR_MAX_ENTRIES] = {0.0f};
    float sum = 0.0f;
    // All the steps are needed before the first marker can be placed, since their sum decides
    // where the centred line starts. gaps[0] and steps[0] stay 0.
    for (int32_t i = 1; i < st->count; i++) {
        gaps[i] = gap_of(st, i);
        steps[i] = raceui_monitor_marker_step(gaps[i]);
        sum += steps[i];
    }
    uint8_t used[MONITOR_MAX_ENTRIES] = {0};
    // Steps of 62 and 100 sum to 162, so the line starts at 259 and the markers stand at 259, 321
    // and 421.
    float x = (640.0f - sum) / 2.0f + 20.0f, previous_x = x;
    for (int32_t i = 0; i < st->count; i++) {
        const MonitorEntry *e = &st->entries[i];
        if (i >= 1)
            x += steps[i];
        int32_t marker = marker_of(e);
        // Remembers which clips were taken, so that the loop near the end hides only the others.
        used[marker] = 1;
        MonitorMarker *car = &f->markers[marker];
        move_x(m, &car->clip, x);
        show(m, &car->clip, 1);
        // Each marker has two neighbouring frames, plain and selected: marker 3 uses frame 6, or 7
        // when its car is selected.
        go_to(m, &car->grid, 2 * marker + (e->car == m->selected ? 1 : 0));
        show(m, &car->pace_up, i >= 1 && e->pace_up);
        if (i >= 1) {
            MonitorGap *gap = &f->gaps[i];
            int32_t number;
            int kind = gap_shown(m, gaps[i], &number);
            // Keyed by the kind as well as the number, because 2 laps and 2 metres share a number
            // but not a text.
            int same = made_from(&gap->text, kind, number);
            if (!same)
                gap_text(m, kind, number, gap->text.text, sizeof(gap->text.text));
            set_text(m, &gap->text, !same);
            // The label sits midway between its two markers: 259 and 321 put it at 290.
            move_x(m, &gap->clip, (x + previous_x) / 2.0f);
            show(m, &gap->clip, 1);
        }
        previous_x = x;
    }
    // Starts at 1 even with no entries, as the numbered gaps begin at GAP1. With three cars, GAP1
    // and GAP2 stay and the rest are hidden.
    for (int n = st->count > 1 ? st->count : 1; n <= 99; n++)
        show(m, &f->gaps[n].clip, 0);
    for (int32_t marker = 0; marker < MONITOR_MAX_ENTRIES; marker++)
        if (!used[marker])
            show(m, &f->markers[marker].clip, 0);
    char unit[32];
    // The unit must follow the same flag as the conversion in gap_shown, or the numbers and their
    // label would disagree.
    const char *const args[1] = {st->imperial ? "ft" : "m"};
    hud_format_text(unit, sizeof(unit), screens_text_or_empty(&m->text, "DistanceFormat"), args, 1);
    strb_ref_set_text(p, at(m, &f->dist_unit), unit);
}

void tyre_text(const RaceMonitor *m, int32_t compound, char *out, size_t size)
{
    // Compounds 0 to 12 have a text, with the number padded to two digits: 3 looks up
    // "TireShort_03". Others show a dash.
    if (compound < 0 || compound > 12) {
        snprintf(out, size, "-");
        return;
    }
    char key[24];
    snprintf(key, sizeof(key), "TireShort_%02d", compound);
    snprintf(out, size, "%s", screens_text_or_empty(&m->text, key));
}

void fill_pit_panel(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    MonitorFields *f = m->fields;
    strb_ref_set_visible(p, at(m, &f->pit_panel), m->selected == m->followed);
    const MonitorEntry *e = NULL;
    // Stops at the first entry of the selected car. Without one, the function returns below and
    // the rows keep their last texts.
    for (int32_t i = 0; i < m->snapshot.count && !e; i++)
        if (m->snapshot.entries[i].car == m->selected)
            e = &m->snapshot.entries[i];
    if (!e)
        return;
    int32_t stops = 0;
    // Counts the laps above 0, which gives the index of the latest stop as long as the stops are
    // stored from slot 0 without a hole.
    for (int32_t k = 0; k < 3; k++)
        stops += e->stop_laps[k] > 0;
    /* the latest stop on the first row */
    for (int row = 1; row <= 3; row++) {
        // With two stops, row 1 takes stop 1, row 2 takes stop 0, and row 3 gets -1 and keeps its
        // dashes.
        int32_t k = stops - row;
        char lap[16] = "-", front[32] = "-", rear[32] = "-";
        if (k >= 0) {
            if (e->stop_laps[k] >= 1)
                snprintf(lap, sizeof(lap), "%d", e->stop_laps[k]);
            // Compounds are stored in pairs, front then rear, so stop 2 reads slots 4 and 5.
            tyre_text(m, e->stop_compounds[2 * k], front, sizeof(front));
            tyre_text(m, e->stop_compounds[2 * k + 1], rear, sizeof(rear));
        }
        strb_ref_set_text(p, at(m, &f->pit[row - 1][0]), lap);
        strb_ref_set_text(p, at(m, &f->pit[row - 1][1]), front);
        strb_ref_set_text(p, at(m, &f->pit[row - 1][2]), rear);
    }
}

} // namespace

// Has to run before the first raceui_monitor_fill, because at() finds each clip by the path stored
// here.
void raceui_monitor_name_fields(MonitorFields *f)
{
    name_field(&f->pace_panel, "PACEPANEL");
    for (int n = 1; n <= 7; n++)
        name_field(&f->pace[n - 1], path("PACEPANEL.PACE%d", n).text);
    name_field(&f->pace_text, "PACEPANEL.PACETEXT");
    // Pairs each row field with its clip name under the bar. For a MonitorText the offset is that
    // of the field inside it, as the loop below treats every target as a plain MonitorField.
    static const struct {
        size_t offset;
        const char *name;
    } kRowFields[] = {
        {offsetof(MonitorRow, grid), "GRID"},
        {offsetof(MonitorRow, icon), "ICON"},
        {offsetof(MonitorRow, name.field), "NAME"},
        {offsetof(MonitorRow, time.field), "TIME"},
        {offsetof(MonitorRow, best_mark), "BESTMARK"},
        {offsetof(MonitorRow, diff.field), "DIFF"},
        {offsetof(MonitorRow, best.field), "BEST"},
        {offsetof(MonitorRow, lap.field), "LAP"},
        {offsetof(MonitorRow, pit.field), "PIT"},
    };
    for (int i = 0; i < MONITOR_MAX_ENTRIES; i++) {
        MonitorRow *row = &f->rows[i];
        Path bar = path("BAR%d", i + 1);
        name_field(&row->bar, bar.text);
        for (const auto &field : kRowFields) {
            char text[sizeof(bar.text) + 16];
            snprintf(text, sizeof(text), "%s.%s", bar.text, field.name);
            name_field((MonitorField *)((char *)row + field.offset), text);
        }
        char letter = (char)('A' + i);
        name_field(&f->markers[i].clip, path("CARPOS_%c", letter).text);
        name_field(&f->markers[i].grid, path("CARPOS_%c.GRID", letter).text);
        name_field(&f->markers[i].pace_up, path("CARPOS_%c.PACEUP_MARK", letter).text);
        // Numbered by i itself, unlike the bars, so that gaps[i] is the label between entries i -
        // 1 and i.
        name_field(&f->gaps[i].clip, path("GAP%d", i).text);
        name_field(&f->gaps[i].text.field, path("GAP%d.TEXT", i).text);
    }
    name_field(&f->current_car, "CURRENTCAR");
    name_field(&f->current_grid, "CURRENTCARGRID");
    name_field(&f->lap, "LAP");
    name_field(&f->total, "TOTAL");
    name_field(&f->dist_unit, "DISTUNIT");
    name_field(&f->speed, "SPEED");
    name_field(&f->map_panel, "MAP_PANEL");
    name_field(&f->pit_panel, "PITPANEL");
    // The column order is shared with fill_pit_panel, which writes the lap to 0, the front tyre to
    // 1 and the rear to 2.
    static const char *const kPitFields[3] = {"PITPANEL.PIT%dLAP", "PITPANEL.PIT%dF", "PITPANEL.PIT%dR"};
    for (int row = 1; row <= 3; row++)
        for (int k = 0; k < 3; k++)
            name_field(&f->pit[row - 1][k], path(kPitFields[k], row).text);
}

float raceui_monitor_marker_step(float gap)
{
    // Rises from 0 at 20 m to 1 at 100 m, so the step grows from 62 to 100 over that span: 60 m
    // gives 0.5 and a step of 81.
    float t = (gap - 20.0f) * 0.0125f;
    // The negated test turns a NaN into 0, so one bad gap cannot spoil the sum and with it every
    // marker's place.
    t = !(t > 0.0f) ? 0.0f : t > 1.0f ? 1.0f : t;
    return t * 38.0f + 62.0f;
}

void raceui_monitor_fill(RaceMonitor *m)
{
    fill_pace_panel(m);
    fill_standings(m);
    fill_positions(m);
    char speed[16] = "";
    // While the speed is held, bit 16 of the blink counter blanks the text for 16 counts in every
    // 32. The text is cleared, not hidden, so the clip stays visible.
    if (!(m->speed_held && (m->blink & 16)))
        snprintf(speed, sizeof(speed), "x %d", m->speed_factor);
    strb_ref_set_text(m->player, at(m, &m->fields->speed), speed);
    strb_ref_set_visible(m->player, at(m, &m->fields->map_panel), m->map_shown);
    fill_pit_panel(m);
}
