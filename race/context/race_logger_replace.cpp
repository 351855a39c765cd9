/*
 * race_logger_replace.cpp: a logger trace rebuilt from a recording the
 * player chose (a best lap of this course). The chosen recording is
 * re-simulated in the context itself, so the current recording is
 * written out and read back first and installed again afterwards: the
 * context ends up replaying the race it held, with only the chosen
 * trace, its time, car code and colour changed.
 */
#include <stdlib.h>
#include <string.h>

#include "race/context/race_context_local.h"
#include "race/lifted/race_replay.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

constexpr size_t kTraceBytes = (size_t)RACE_TELEMETRY_SAMPLES * RACE_TELEMETRY_SAMPLE_BYTES;
/* the race clock a ghost lap starts at: two racing steps in */
constexpr uint32_t kGhostStartClock = 100;
constexpr uint32_t kCountdownAt = 188;

int fits(const RaceContext *c, const ReplayRecord *r, int32_t slot)
{
    return (slot == 0 || slot == 1) && c->logger_points[0] && c->logger_points[1] &&
           c->logger_recorder[0].count > 0 && r->commands && r->command_count > 0 && !r->split_battle &&
           strncmp(r->course, c->course_code, sizeof r->course) == 0 && (r->kind != 1 || r->ghost_state);
}

/* The running race as a record of its own (its buffers owned). */
int preserve(const RaceContext *c, ReplayRecord *out)
{
    ReplayRecord captured;
    uint8_t *bytes = NULL;
    size_t size = 0;
    if (!race_capture_replay(c, &captured, 0) || !replay_serialize(&captured, &bytes, &size))
        return 0;
    int ok = replay_parse(bytes, size, out);
    free(bytes);
    return ok;
}

/* Car 0 put at the ghost lap's start: its state in a keyframe of its
 * own, the clock two steps into the race with no count-down left, the
 * lap begun and no blending back to the grid. */
void place_ghost_lap(RaceContext *c, const ReplayRecord *r)
{
    static uint8_t keyframe[REPLAY_KEYFRAME_BYTES];
    memset(keyframe, 0, sizeof keyframe);
    keyframe[2] = (uint8_t)(r->ghost_tick_offset & 0xFF);
    memcpy(keyframe + 84, r->ghost_state, REPLAY_GHOST_STATE_BYTES);
    uint32_t race = race_session_guest_race(c->session);
    replay_restore_car_state(race, 0, keyframe);
    guest_set(race, RACE_CLOCK, kGhostStartClock);
    uint32_t context = guest_get(race, RACE_CONTEXT);
    if (context)
        guest_write_u32(context + kCountdownAt, 0);
    uint32_t car = race_session_car_address(c->session, 0);
    guest_set(car, CAR_LAPS, 1);
    guest_set(car, CAR_BLEND_WEIGHT, 0.0f);
}

int32_t player_colour(const RaceContext *c)
{
    QuickRaceInfo info;
    if (!race_get_result(c, &info) || info.player_grid < 0 || info.player_grid >= MENU_QUICK_ENTRIES)
        return 0;
    return info.entries[info.player_grid].color_index;
}

/* The chosen recording run over a fresh trace of car 0: 1 when every
 * step ran and the trace has points. */
int resimulate(RaceContext *c, const ReplayRecord *r, TelemetryRecorder *fresh, uint8_t *points, float length,
               int32_t *colour)
{
    char msg[256];
    if (!race_load_replay(c, r))
        return 0;
    c->has_player_car_record = 0;
    c->analysis_mode = 1;
    c->replay_requested = 1;
    if (!race_restart(c, msg, sizeof msg)) {
        c->replay_requested = 0;
        return 0;
    }
    if (r->kind == 1)
        place_ghost_lap(c, r);
    race_logger_start_trace(fresh, points, length);
    for (uint64_t i = 0; i < r->command_count; i++) {
        if (!c->session || !race_session_step(c->session))
            return 0;
        int saved = plat_fpu_round_zero();
        TelemetryInput in;
        race_telemetry_read_car(&in, race_session_car_address(c->session, 0));
        race_telemetry_record(fresh, &in);
        plat_fpu_restore(saved);
    }
    /* the result lists the cars once they have run */
    *colour = player_colour(c);
    return fresh->count > 0;
}

} // namespace

int race_replace_logger_recording(RaceContext *c, const ReplayRecord *r, int32_t slot, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !r || !fits(c, r, slot)) {
        race_message(msg, size, "Choose a recording from this course.");
        return 0;
    }
    static ReplayRecord current;
    memset(&current, 0, sizeof current);
    if (!preserve(c, &current)) {
        replay_record_free(&current);
        race_message(msg, size, "Cannot preserve the current recording.");
        return 0;
    }

    static RaceRequest request;
    request = c->prepared_request;
    int32_t had_car_record = c->has_player_car_record;
    TelemetryRecorder recorders[2] = {c->logger_recorder[0], c->logger_recorder[1]};
    uint8_t *buffers[2] = {c->logger_points[0], c->logger_points[1]};
    uint32_t times[2] = {c->logger_times[0], c->logger_times[1]};
    uint8_t *copies = (uint8_t *)malloc(2 * kTraceBytes);
    uint8_t *points = (uint8_t *)calloc(RACE_TELEMETRY_SAMPLES, RACE_TELEMETRY_SAMPLE_BYTES);
    TelemetryRecorder fresh = {};
    int32_t colour = 0;
    int ran = 0;
    if (copies && points) {
        memcpy(copies, buffers[0], kTraceBytes);
        memcpy(copies + kTraceBytes, buffers[1], kTraceBytes);
        ran = resimulate(c, r, &fresh, points, recorders[0].course_length, &colour);
    }

    c->analysis_mode = 0;
    c->telemetry_on = 0;
    int reinstalled = race_load_replay(c, &current);
    c->prepared_request = request;
    c->has_player_car_record = had_car_record;
    if (reinstalled) {
        char why[256];
        c->replay_requested = 1;
        reinstalled = race_restart(c, why, sizeof why);
        c->replay_requested = 0;
        race_reset_presentation(c);
    }
    replay_record_free(&current);
    for (int k = 0; k < 2; k++) {
        c->logger_recorder[k] = recorders[k];
        c->logger_points[k] = buffers[k];
        c->logger_times[k] = times[k];
        if (copies)
            memcpy(buffers[k], copies + k * kTraceBytes, kTraceBytes);
    }
    free(copies);

    if (!ran || !reinstalled) {
        race_logger_sync(c);
        free(points);
        race_message(msg, size, "Cannot reconstruct this recording.");
        return 0;
    }
    memcpy(c->logger_points[slot], points, kTraceBytes);
    fresh.samples = c->logger_points[slot];
    c->logger_recorder[slot] = fresh;
    c->logger_times[slot] = r->time_ms != REPLAY_TIME_NONE ? r->time_ms : r->duration_ms;
    snprintf(c->logger_names[slot], sizeof c->logger_names[slot], "%.95s", r->car);
    c->logger_colours[slot] = colour;
    race_logger_sync(c);
    free(points);
    return 1;
}
