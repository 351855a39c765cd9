/* fuzz_race_camera_feed.cpp: a ghost taken in, then race frames of the
 * race flow (the cars' poses fed to the view, the ghost's slot and the
 * camera pass) over a course file, a camera mount record and a ghost
 * from the input, with the race cameras the presentation registers.
 *
 * Input, in order: a flags byte (bits 0-1 the race: an arcade race, a
 * time trial, a licence test or a split battle; bit 2 the TV cameras
 * asked for; bits 3-4 the player's camera kind 0, 1, 6 or 2; bit 5 a
 * replay of the race in the dive view after it; bit 6 the course bytes
 * go onto the test disc's own course file, see below; bit 7 the ghost is
 * a ghost file, else the raw record below), the frames less one (16-bit,
 * modulo kFramesMax: four seconds, room for the start camera's shots and
 * the dive camera's first moves), the course file's size (16-bit) and
 * its bytes (with bit 6: three 32-bit words for the course file's
 * camera words at +176, +208 and +212, each an offset into the rest,
 * which follows the test disc's course file; a zero word stays zero), a
 * 32-byte camera mount record every car and kind shares, then the ghost
 * to the end: a ghost file, or for a licence test its 100-byte poses,
 * for the rest the best lap's car state (zero-filled to its size) and
 * 32-byte commands after it.
 *
 * The race runs on the race session's test disc written once; each input
 * takes the ghost in (the licence attempt's poses or the best lap) and
 * starts a race of its own so that the ghost runs. Taking a ghost in
 * reads only the last race's course, car and licence request, so each
 * race kind has a context of its own whose last race was of that kind;
 * a race of the kind is started first only where that context's last
 * start failed or a replay followed it. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "platform/app/app_loop.h"
#include "present/present.h"
#include "race/lifted/race_replay.h"
#include "tests/race/context/race_context_test.h"

namespace {

const int kFramesMax = 240; /* four seconds of race frames */

struct Input {
    std::vector<uint8_t> course;
    uint8_t mount[32] = {};
};
Input input;

void install_view()
{
    RaceViewHooks h = {};
    h.view_create = [](void *, const char *) { return (RaceView *)&input; };
    h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
    h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
    h.view_draw = [](void *, RaceView *) { return 1; };
    h.view_draw_split = [](void *, RaceView *, int32_t, int, float, float) { return 1; };
    h.view_draw_inset = [](void *, RaceView *, int32_t, float, float, float, float) { return 1; };
    h.view_set_camera = [](void *, RaceView *, const float *, const float *, float, float, float) {};
    h.view_set_player_pose = [](void *, RaceView *, const float *, const float *, const float *) {};
    h.view_set_opponent_pose = [](void *, RaceView *, int32_t, const float *, const float *, const float *) {};
    h.view_get_car_mount = [](void *, const RaceView *, int32_t, int32_t, uint8_t out[32]) {
        memcpy(out, input.mount, 32);
        return 1;
    };
    h.view_get_course_bytes = [](void *, const RaceView *, const uint8_t **bytes, size_t *size) {
        *bytes = input.course.data();
        *size = input.course.size();
        return input.course.empty() ? 0 : 1;
    };
    race_set_view_hooks(&h);
}

enum { RACE_ARCADE, RACE_TIME_TRIAL, RACE_LICENCE, RACE_SPLIT, RACE_KINDS };

struct Setup {
    RaceFlowDisc disc;
    RaceContext *contexts[RACE_KINDS] = {};
    int primed[RACE_KINDS] = {}; /* the context's last race started as its kind */
    uint8_t row[RACE_ROW_SIZE] = {};
    RaceRequest licence;
    Setup()
    {
        install_view();
        present_register_hooks();
        for (RaceContext *&c : contexts) {
            c = race_context_create(disc.path.c_str());
            if (!c)
                abort();
        }
        licence = licence_request(disc, row, "l0a01");
    }
};

int start(Setup *st, int kind)
{
    RaceContext *c = st->contexts[kind];
    char msg[256];
    race_set_split_battle(c, nullptr);
    race_set_time_trial(c, kind == RACE_TIME_TRIAL);
    int ok;
    if (kind == RACE_LICENCE) {
        ok = race_start_prepared(c, &st->licence, msg, sizeof msg);
    } else {
        RaceRequest second = {};
        if (kind == RACE_SPLIT)
            race_set_split_battle(c, &second);
        ok = start_arcade(c, kind == RACE_TIME_TRIAL ? 0 : 1, nullptr);
    }
    st->primed[kind] = ok && race_load_scene(c) == 1;
    return st->primed[kind];
}

void run_frames(RaceContext *c, int frames)
{
    MainLoopState loop = {};
    loop.state = APP_LOOP_RACING;
    snprintf(loop.course, sizeof loop.course, "%s", RACE_TEST_COURSE);
    for (int i = 0; i < frames; i++)
        race_run_frame(c, &loop, 1.0f / 60.0f, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    static Setup *st = new Setup;
    const int flags = data[0], kind = flags & 3;
    const int frames = 1 + (int)((data[1] | data[2] << 8) % kFramesMax);
    size_t at = 5, course_size = (size_t)(data[3] | data[4] << 8);
    if (course_size > size - at)
        course_size = size - at;
    input.course.assign(data + at, data + at + course_size);
    if ((flags & 64) && course_size >= 12) {
        std::vector<uint8_t> own = st->disc.disc.course_file;
        const uint32_t base = (uint32_t)own.size();
        own.insert(own.end(), input.course.begin() + 12, input.course.end());
        static const size_t words[3] = {176, 208, 212};
        for (int k = 0; k < 3 && own.size() >= 256; k++) {
            uint32_t v;
            memcpy(&v, input.course.data() + 4 * k, sizeof v);
            v = v ? base + v : 0u;
            memcpy(own.data() + words[k], &v, sizeof v);
        }
        input.course.swap(own);
    }
    at += course_size;
    memset(input.mount, 0, sizeof input.mount);
    size_t mount_size = size - at < 32 ? size - at : 32;
    memcpy(input.mount, data + at, mount_size);
    at += mount_size;
    const uint8_t *ghost = data + at;
    size_t ghost_size = size - at;

    static const char *const kinds[] = {"0", "1", "6", "2"};
    fixture_set_env("KIVO_RACE_TV", flags & 4 ? "1" : nullptr);
    fixture_set_env("KIVO_RACE_VIEW", kinds[(flags >> 3) & 3]);

    RaceContext *c = st->contexts[kind];
    if (!st->primed[kind] && !start(st, kind))
        return 0;
    ReplayRecord record;
    memset(&record, 0, sizeof record);
    std::vector<uint8_t> state, commands;
    int parsed = 0;
    if (flags & 128) {
        parsed = replay_parse(ghost, ghost_size, &record);
        if (parsed)
            race_import_ghost(c, &record);
    } else {
        record.kind = 1;
        snprintf(record.course, sizeof record.course, "%s", RACE_TEST_COURSE);
        snprintf(record.car, sizeof record.car, "%s", RACE_TEST_CAR);
        record.time_ms = 30000;
        if (kind == RACE_LICENCE) {
            record.poses = (uint8_t *)ghost;
            record.pose_count = ghost_size / REPLAY_POSE_BYTES;
            static uint8_t neutral[REPLAY_COMMAND_BYTES] = {0, 1};
            record.commands = neutral;
            record.command_count = 1;
        } else {
            state.assign(REPLAY_GHOST_STATE_BYTES, 0);
            size_t n = ghost_size < state.size() ? ghost_size : state.size();
            memcpy(state.data(), ghost, n);
            commands.assign(ghost + n, ghost + n + (ghost_size - n) / REPLAY_COMMAND_BYTES * REPLAY_COMMAND_BYTES);
            if (commands.empty())
                commands.assign(REPLAY_COMMAND_BYTES, 0);
            record.ghost_state = state.data();
            record.commands = commands.data();
            record.command_count = commands.size() / REPLAY_COMMAND_BYTES;
        }
        race_import_ghost(c, &record);
    }
    if (parsed)
        replay_record_free(&record);

    if (start(st, kind)) {
        run_frames(c, frames);
        if (flags & 32) {
            st->primed[kind] = 0;
            char msg[256];
            race_set_replay_view(c, 0, 1);
            if (race_start_replay(c, msg, sizeof msg) && race_load_scene(c) == 1)
                run_frames(c, frames);
            race_set_replay_view(c, 0, 0);
        }
    }
    race_end(c);
    return 0;
}
