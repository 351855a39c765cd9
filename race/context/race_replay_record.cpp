/*
 * race_replay_record.cpp: the race context and replay records. The race
 * just run becomes a record that borrows the context's buffers (for the
 * replay writer); a replay is read by name (a native file of the replays
 * folder, else a console replay on the disc or in the save folder); and
 * a record is installed for playback, with copies of its commands and
 * the stored race parameters it was recorded with.
 */
#include <stdlib.h>
#include <string.h>

#include "game/game.h"
#include "race/context/race_context_local.h"
#include "race/lifted/race_replay.h"

namespace {

// Carries a race between the context and a replay record, in both directions. race_capture_replay
// fills a record whose step buffers and thumbnail still belong to the context, so it must not
// outlive them. race_load_replay checks a record, takes its own copies and overwrites the
// context's commands and race parameters, after which race_start_replay can run it.
// race_open_replay_file gets a record by name, falling back on the decoder reached through
// decoder_hooks.
const char kDiscReplayPrefix[] = "/replay/";

// Adapts the import functions to the hook signatures. The user pointer is null because these
// lambdas ignore it.
const RaceReplayDecoderHooks kGameDecoder = {
    NULL,
    [](void *, DiscVolume *disc) -> void * { return import_open_replay_decoder(disc); },
    [](void *, void *decoder, const char *path, ReplayRecord *out, char *msg, size_t size) {
        return import_decode_disc_replay((ConsoleReplayDecoder *)decoder, path, out, msg, size);
    },
    [](void *, void *decoder, const char *name, ReplayRecord *out, char *msg, size_t size) {
        return import_decode_stored_replay((ConsoleReplayDecoder *)decoder, name, out, msg, size);
    },
};
RaceReplayDecoderHooks decoder_hooks = kGameDecoder;

/* A second player's tyre choice: the request holds index + 1 (0 the
 * car's own), a record the index, so the default round-trips as -1. */
uint32_t record_tyre(int32_t request_choice) { return (uint32_t)(request_choice - 1); }
// The unsigned addition wraps: 0xFFFFFFFF, stored for choice 0, comes back as 0, and a stored 2
// comes back as 3.
int32_t request_tyre(uint32_t record_choice) { return (int32_t)(record_choice + 1u); }

// Null text becomes an empty string, and text longer than the buffer is cut but still terminated.
void copy_text(char *out, size_t size, const char *text) { snprintf(out, size, "%s", text ? text : ""); }

// Tells whether a record has a race row: race_capture_replay clears the record and copies a row
// only when the request had one, so all zeros means none.
int all_zero(const uint8_t *bytes, size_t size)
{
    for (size_t i = 0; i < size; i++)
        if (bytes[i])
            return 0;
    return 1;
}

/* A copy of `count` steps in a new buffer; null when it cannot be had. */
uint8_t *copy_steps(const uint8_t *steps, uint64_t count)
{
    // The new buffer belongs to the caller, which frees it or hands it to replace_commands.
    // race_load_replay checks that the count is above zero and fits an int32_t first.
    uint8_t *copy = (uint8_t *)malloc((size_t)count * REPLAY_COMMAND_BYTES);
    if (copy)
        memcpy(copy, steps, (size_t)count * REPLAY_COMMAND_BYTES);
    return copy;
}

// Takes ownership of steps and frees the buffer held before. Null steps with a count of 0 leave an
// empty list.
void replace_commands(RaceCommands *list, uint8_t *steps, int32_t count)
{
    free(list->data);
    list->data = steps;
    list->count = list->capacity = count;
    // Playback starts from the first step, and race_start_replay refuses a list still marked
    // incomplete.
    list->cursor = 0;
    list->incomplete = 0;
}

/* The second player's seven options of a split battle. */
void take_split_options(const ReplayRecord *r, RaceRequest *q)
{
    // The slot order must match the options array in race_capture_replay. Only the tyre choice is
    // stored in a shifted form.
    q->tyre_choice_2p = request_tyre(r->split_options[0]);
    q->manual_2p = (int32_t)r->split_options[1];
    q->assist_asm_2p = (int32_t)r->split_options[2];
    q->assist_tcs_2p = (int32_t)r->split_options[3];
    q->split_boost_level = (int32_t)r->split_options[4];
    q->split_handicap = (int32_t)r->split_options[5];
    q->split_tire_damage = (int32_t)r->split_options[6];
}

/* The prepared request rebuilt from the record, with what it refers to
 * in the context's own storage. */
void rebuild_prepared_request(RaceContext *c, const ReplayRecord *r)
{
    RaceRequest *q = &c->prepared_request;
    // Clearing first drops pointers left from an earlier race, so an entry without an owned car
    // stays null.
    memset(q, 0, sizeof *q);
    copy_text(q->course, sizeof q->course, r->course);
    q->official_count = (int32_t)r->official_count;
    q->championship = (int32_t)r->championship;
    q->laps = (int32_t)r->laps;
    q->tyre_choice = (int32_t)r->tyre_choice;
    q->manual = (int32_t)r->manual;
    q->assist_asm = (int32_t)r->assist_asm;
    q->assist_tcs = (int32_t)r->assist_tcs;
    q->time_trial = (int32_t)r->time_trial;
    q->mode_code = (int32_t)r->mode_code;
    if (r->split_battle) {
        q->split_battle = 1;
        take_split_options(r, q);
    }
    memcpy(c->prepared_race_row, r->race_row, RACE_ROW_SIZE);
    // The request gets its seed only together with a race row; a split battle or a record without
    // a row leaves both pointers null.
    int row = !r->split_battle && !all_zero(r->race_row, RACE_ROW_SIZE);
    if (row)
        q->race_row = c->prepared_race_row;
    c->prepared_seed = r->rng_state;
    if (row)
        q->rng_state = &c->prepared_seed;
    for (int k = 0; k < RACE_OFFICIAL_MAX; k++) {
        q->car_code[k] = r->car_code[k];
        q->tuned_entry[k] = r->tuned_entry[k];
        q->entry_paint[k] = r->entry_paint[k];
        if (r->owned_car_present[k]) {
            // The car is copied into the context because the caller may free the record right
            // after loading, as race_install_replay_file does.
            c->prepared_cars[k] = r->owned_car[k];
            q->owned_car[k] = &c->prepared_cars[k];
        }
    }
}

} // namespace

// Every refusal comes before the record is cleared, so r is left untouched when this returns 0.
int race_capture_replay(const RaceContext *c, ReplayRecord *r, uint32_t kind)
{
    // The commands alone reproduce the race, so a list with steps missing is of no use. The second
    // player's list matters only in a split battle.
    if (!c || !r || c->commands.count <= 0 || !c->commands.data || !c->course_code[0] || c->commands.incomplete ||
        (c->split_battle && c->commands_2p.incomplete))
        return 0;
    char refused[160];
    // There is no message buffer here, so the reason goes to stderr; race_capture_replay_reason
    // passes it to its caller instead.
    if (race_replay_refused(c, refused, sizeof refused)) {
        fprintf(stderr, "replay: %s\n", refused);
        return 0;
    }
    memset(r, 0, sizeof *r);
    r->kind = kind;
    /* a replay of a version-1 file stays version 1 */
    r->legacy_build = c->replay_playing && c->replay_native_float;
    copy_text(r->course, sizeof r->course, c->course_code);
    copy_text(r->car, sizeof r->car, c->car_code);
    r->car_colour = (uint32_t)c->car_colour;
    r->opponent_count = (uint32_t)c->opponent_count;
    r->colours_given = c->has_opponent_colours != 0;
    for (int32_t i = 0; i < c->opponent_count && i < REPLAY_OPPONENTS; i++) {
        copy_text(r->opponent_car[i], sizeof r->opponent_car[i], c->opponent_names[i]);
        r->opponent_colour[i] = (uint32_t)c->opponent_colours[i];
    }
    r->laps = (uint32_t)c->laps;
    r->tyre_choice = (uint32_t)c->tyre;
    r->manual = (uint32_t)c->manual;
    r->assist_asm = (uint32_t)c->asm_aid;
    r->assist_tcs = (uint32_t)c->tcs;
    r->time_trial = (uint32_t)c->time_trial;
    r->mode_code = (uint32_t)c->race_mode;
    if (c->split_battle) {
        const RaceRequest *q = &c->request_2p;
        r->split_battle = 1;
        r->split_commands = c->commands_2p.data;
        r->split_command_count = (uint64_t)c->commands_2p.count;
        // Slot 0 is only a placeholder: the loop starts at 1 and the tyre choice goes through
        // record_tyre below.
        const int32_t options[REPLAY_SPLIT_OPTIONS] = {0, q->manual_2p, q->assist_asm_2p, q->assist_tcs_2p,
                                                       q->split_boost_level, q->split_handicap, q->split_tire_damage};
        for (int i = 1; i < REPLAY_SPLIT_OPTIONS; i++)
            r->split_options[i] = (uint32_t)options[i];
        r->split_options[0] = record_tyre(q->tyre_choice_2p);
        for (int k = 0; k < 2; k++)
            if (q->owned_car[k]) {
                // Unlike the step buffers, owned cars are copied by value into the record.
                r->owned_car[k] = *q->owned_car[k];
                r->owned_car_present[k] = 1;
            }
    }
    // For a prepared race the request's laps, tyre, aids and time trial replace the values taken
    // from the context above. mode_code keeps the context's race_mode.
    if (c->prepared) {
        const RaceRequest *q = &c->prepared_request;
        r->prepared = 1;
        r->championship = (uint32_t)q->championship;
        r->official_count = (uint32_t)q->official_count;
        // A request without a seed is stored as 0; rebuild_prepared_request hands the seed back
        // only when there is a row.
        r->rng_state = q->rng_state ? *q->rng_state : 0;
        r->laps = (uint32_t)q->laps;
        r->tyre_choice = (uint32_t)q->tyre_choice;
        r->manual = (uint32_t)q->manual;
        r->assist_asm = (uint32_t)q->assist_asm;
        r->assist_tcs = (uint32_t)q->assist_tcs;
        r->time_trial = (uint32_t)q->time_trial;
        for (int k = 0; k < RACE_OFFICIAL_MAX; k++) {
            r->car_code[k] = q->car_code[k];
            r->tuned_entry[k] = q->tuned_entry[k];
            r->entry_paint[k] = q->entry_paint[k];
            if (q->owned_car[k]) {
                r->owned_car[k] = *q->owned_car[k];
                r->owned_car_present[k] = 1;
            }
        }
        if (q->race_row)
            memcpy(r->race_row, q->race_row, RACE_ROW_SIZE);
    }
    copy_text(r->player_name, sizeof r->player_name, save_get_username());
    if (c->car_names[0][0])
        copy_text(r->car_display_name, sizeof r->car_display_name, c->car_names[0]);
    // Steps run at 60 a second, so 5400 steps give 90000 ms. The product is taken in 64 bits
    // because it would pass 32 bits above 4294967 steps.
    r->duration_ms = (uint32_t)((uint64_t)c->commands.count * 1000u / 60u);
    r->time_ms = (uint32_t)race_player_lap_time(c);
    r->commands = c->commands.data;
    r->command_count = (uint64_t)c->commands.count;
    // The cast drops const only to fit the field; the picture is borrowed, and the pointer stays
    // null when there is none.
    if (c->thumbnail_kind)
        r->thumbnail = (uint8_t *)c->thumbnail;
    return 1;
}

int race_capture_replay_reason(const RaceContext *c, ReplayRecord *r, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    // Asked before capturing so that the caller gets the exact reason, which race_capture_replay
    // would only print.
    if (race_replay_refused(c, msg, size))
        return 0;
    if (race_capture_replay(c, r, 0))
        return 1;
    // A null context also ends up here and gives "no replay".
    int incomplete = c && (c->commands.incomplete || (c->split_battle && c->commands_2p.incomplete));
    race_message(msg, size, incomplete ? "the recording is incomplete" : "no replay");
    return 0;
}

// On success the record in out is the caller's to release with replay_record_free.
int race_open_replay_file(RaceContext *c, const char *name, ReplayRecord *out, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !name || !out)
        return 0;
    memset(out, 0, sizeof *out);
    // sizeof counts the terminating zero, so one is taken off to compare just the eight characters
    // of the prefix.
    int disc = strncmp(name, kDiscReplayPrefix, sizeof kDiscReplayPrefix - 1) == 0;
    // A name with the disc prefix skips the native load; any other name is tried as a native file
    // first and goes to the decoder only if that fails.
    if (!disc && replay_load_file(name, out))
        return 1;
    // Cleared again so that nothing a failed native load left behind reaches the decoder.
    memset(out, 0, sizeof *out);
    const RaceReplayDecoderHooks *d = &decoder_hooks;
    // Opened on first need and kept in the context for later calls. A failed open leaves it null,
    // so the next call tries again.
    if (!c->replay_decoder)
        c->replay_decoder = d->open_decoder(d->user, c->disc);
    if (!c->replay_decoder) {
        race_message(msg, size, "%s cannot be read without the disc", name);
        return 0;
    }
    return disc ? d->decode_disc_replay(d->user, c->replay_decoder, name, out, msg, size)
                : d->decode_stored_replay(d->user, c->replay_decoder, name, out, msg, size);
}

void race_set_replay_decoder_hooks(const RaceReplayDecoderHooks *hooks)
{
    // The table is copied, so the caller's may go away; null brings back the game's own decoder.
    decoder_hooks = hooks ? *hooks : kGameDecoder;
}

// All checks and both copies of the steps come before the first change, so a refused record leaves
// the context as it was.
int race_load_replay(RaceContext *c, const ReplayRecord *r)
{
    // The command lists count in int32_t, hence the upper limit. The keyframes must be checked
    // here because race_take_keyframes copies them without bounds tests.
    if (!c || !r || !r->commands || r->command_count == 0 || r->command_count > INT32_MAX ||
        r->opponent_count > REPLAY_OPPONENTS || (r->prepared && (r->official_count < 1 || r->official_count > 6)) ||
        !race_keyframes_valid(r))
        return 0;
    int split = r->split_battle != 0;
    if (split && (!r->split_commands || r->split_command_count == 0 || r->split_command_count > INT32_MAX ||
                  r->opponent_count != 1))
        return 0;
    uint8_t *second = split ? copy_steps(r->split_commands, r->split_command_count) : NULL;
    // A null second buffer is a failure only in a split battle; otherwise there was nothing to
    // copy.
    if (split && !second)
        return 0;
    uint8_t *first = copy_steps(r->commands, r->command_count);
    if (!first) {
        free(second);
        return 0;
    }
    /* from here the context changes */
    c->split_battle = 0;
    memset(&c->request_2p, 0, sizeof c->request_2p);
    if (split) {
        RaceRequest *q = &c->request_2p;
        take_split_options(r, q);
        for (int k = 0; k < 2; k++)
            if (r->owned_car_present[k]) {
                // Copied for the same reason as the prepared cars: the request holds pointers,
                // which must outlive the record.
                c->split_car_records[k] = r->owned_car[k];
                q->owned_car[k] = &c->split_car_records[k];
            }
        c->split_battle = 1;
        c->spectator = 0;
        c->time_trial = 0;
        c->inspection_camera = 0;
    }
    // Outside a split battle this frees any earlier second list and leaves it empty.
    replace_commands(&c->commands_2p, second, split ? (int32_t)r->split_command_count : 0);
    replace_commands(&c->commands, first, (int32_t)r->command_count);
    copy_text(c->course_code, sizeof c->course_code, r->course);
    copy_text(c->car_code, sizeof c->car_code, r->car);
    c->car_colour = (int32_t)r->car_colour;
    c->opponent_count = (int32_t)r->opponent_count;
    c->has_opponent_colours = r->colours_given != 0;
    // Runs over every slot, not just opponent_count, so names and colours from the previous race
    // do not linger.
    for (uint32_t i = 0; i < REPLAY_OPPONENTS; i++) {
        copy_text(c->opponent_names[i], sizeof c->opponent_names[i], r->opponent_car[i]);
        c->opponent_colours[i] = (int32_t)r->opponent_colour[i];
    }
    c->laps = (int32_t)r->laps;
    c->tyre = (int32_t)r->tyre_choice;
    c->manual = (int32_t)r->manual;
    c->asm_aid = (int32_t)r->assist_asm;
    c->tcs = (int32_t)r->assist_tcs;
    c->time_trial = (int32_t)r->time_trial;
    c->race_mode = (int32_t)r->mode_code;
    // Replaces the lists of both cars and rewinds them; a count of 0 removes keyframes left by an
    // earlier replay.
    race_take_keyframes(c, r);
    // This flag decides how race_restart prepares the race: from prepared_request when set,
    // otherwise from the course, car and opponents copied above.
    c->prepared = r->prepared != 0;
    c->replay_native_float = r->legacy_build != 0;
    // Without the flag the old request is left in place, and race_restart does not read it.
    if (c->prepared)
        rebuild_prepared_request(c, r);
    return 1;
}
