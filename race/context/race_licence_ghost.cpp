/*
 * race_licence_ghost.cpp: the licence attempt's ghost. While a licence
 * test runs, the player's car pose is kept every frame; the best passing
 * attempt of a course and car is kept from race to race and shown
 * see-through in slot 1 during the next attempt there, its poses blended
 * between the two frames around the race's own. The best-lap ghost of a
 * time trial shows in the same slot, see-through too.
 */
#include <stdlib.h>
#include <string.h>

#include "race/context/race_context_local.h"
#include "race/lifted/race_replay.h"

namespace {

/* A pose record: the frame as a float, position, basis and body. */
enum { POSE_FLOATS = 25, POSES_FIRST = 4096 };
static_assert(POSE_FLOATS * sizeof(float) == REPLAY_POSE_BYTES, "a pose record is 100 bytes");

constexpr float kGhostOpacity = 0.55f;

int licence_test(const RaceContext *c) { return c->prepared && c->prepared_request.exam_kind == 1; }

int same_attempt_race(const RaceContext *c)
{
    return strcmp(c->kept_course, c->course_code) == 0 && strcmp(c->kept_car, c->car_code) == 0;
}

float frame_of(const uint8_t *poses, uint64_t i)
{
    float t;
    memcpy(&t, poses + i * REPLAY_POSE_BYTES, sizeof t);
    return t;
}

// Appends one pose to the running attempt. Frames must rise strictly from record to record,
// because kept_pose_at searches them by halving and divides by their difference.
void record_pose(RaceContext *c, float t, const float position[3], const float basis[9], const float body[12])
{
    // A frame that has not moved on is skipped: with 120 recorded last, a second call at 120 adds
    // nothing.
    if (c->licence_pose_count && t <= frame_of(c->licence_poses, c->licence_pose_count - 1))
        return;
    if (c->licence_pose_count == c->licence_pose_capacity) {
        uint64_t capacity = c->licence_pose_capacity ? c->licence_pose_capacity * 2 : (uint64_t)POSES_FIRST;
        uint8_t *grown = (uint8_t *)realloc(c->licence_poses, (size_t)capacity * REPLAY_POSE_BYTES);
        // realloc leaves the old block alone when it fails, so pointer, count and capacity still
        // agree and a later frame can try again.
        if (!grown)
            return; /* the pose is dropped */
        c->licence_poses = grown;
        c->licence_pose_capacity = capacity;
    }
    float pose[POSE_FLOATS];
    pose[0] = t;
    memcpy(pose + 1, position, 3 * sizeof(float));
    memcpy(pose + 4, basis, 9 * sizeof(float));
    memcpy(pose + 13, body, 12 * sizeof(float));
    memcpy(c->licence_poses + c->licence_pose_count * REPLAY_POSE_BYTES, pose, sizeof pose);
    c->licence_pose_count++;
}

/* The kept attempt at frame t (between its first and last frames): each
 * float blended between the records around t. */
void kept_pose_at(const RaceContext *c, float t, float out[POSE_FLOATS])
{
    // The count must be at least 1, or count - 1 wraps round; race_update_ghost_slot asks for 2 or
    // more before calling.
    uint64_t lo = 0, hi = c->kept_pose_count - 1;
    while (lo < hi) { /* the last record whose frame is not past t */
        // Rounded up so the loop ends: with lo 3 and hi 4, mid is 4, while rounding down would
        // give 3 and lo = mid would stay there.
        uint64_t mid = lo + (hi - lo + 1) / 2;
        if (frame_of(c->kept_poses, mid) <= t)
            lo = mid;
        else
            hi = mid - 1;
    }
    hi = lo + 1 < c->kept_pose_count ? lo + 1 : lo;
    float a[POSE_FLOATS], b[POSE_FLOATS];
    memcpy(a, c->kept_poses + lo * REPLAY_POSE_BYTES, sizeof a);
    memcpy(b, c->kept_poses + hi * REPLAY_POSE_BYTES, sizeof b);
    // Records at frames 10 and 12 with t = 11 give f = 0.5. The basis is blended float by float
    // like the rest and is not made orthonormal again.
    float f = a[0] < b[0] ? (t - a[0]) / (b[0] - a[0]) : 0.0f;
    out[0] = t;
    for (int k = 1; k < POSE_FLOATS; k++)
        out[k] = a[k] + (b[k] - a[k]) * f;
}

void hide_slot_1(RaceContext *c) { race_view_set_opponent_pose(c->view, 0, nullptr, nullptr, nullptr); }

} // namespace

// Keeps the running attempt if it passed (result states 2 to 4) and has at least two poses to
// blend. Taking it empties the running recording, so a second call for the same attempt finds
// nothing to keep.
void race_keep_licence_attempt(RaceContext *c)
{
    int32_t state = 0, time_ms = 0;
    if (!c || !c->session || c->replay_playing || !licence_test(c) || c->licence_pose_count <= 1 ||
        !race_licence_result(c, &state, &time_ms) || state < 2 || state > 4)
        return;
    // A tie leaves the earlier attempt in place. Another course or car replaces the kept attempt
    // whatever its time, as there is room for one.
    if (c->licence_ghost_kept && same_attempt_race(c) && time_ms >= c->kept_attempt_time)
        return;
    // The two buffers change places, with no copy or free: the old kept block becomes the next
    // recording's storage with its own capacity, and count 0 marks it empty.
    uint8_t *old = c->kept_poses;
    uint64_t old_capacity = c->kept_pose_capacity;
    c->kept_poses = c->licence_poses;
    c->kept_pose_count = c->licence_pose_count;
    c->kept_pose_capacity = c->licence_pose_capacity;
    c->licence_poses = old;
    c->licence_pose_count = 0;
    c->licence_pose_capacity = old ? old_capacity : 0;
    c->kept_attempt_time = time_ms;
    snprintf(c->kept_course, sizeof c->kept_course, "%s", c->course_code);
    snprintf(c->kept_car, sizeof c->kept_car, "%s", c->car_code);
    c->licence_ghost_kept = 1;
    fprintf(stderr, "ghost: licence attempt %u kept (%zu poses)\n", (uint32_t)time_ms, (size_t)c->kept_pose_count);
}

void race_keep_licence_ghost(RaceContext *c)
{
    if (c)
        race_keep_licence_attempt(c);
}

int race_has_ghost(const RaceContext *c)
{
    return c && (c->ghost_kept || (licence_test(c) && c->licence_ghost_kept));
}

void race_update_ghost_slot(RaceContext *c, const float position[3], const float basis[9], const float body[12],
                            int have_pose)
{
    if (c->ghost_mode) {
        race_view_set_slot_opacity(c->view, 0, kGhostOpacity);
        float p[3], m[9];
        RaceWheelSlot wheels[4];
        if (c->ghost_hidden || (!race_session_ghost_running(c->session) && !getenv("KIVO_RACE_SNAPSHOT")) ||
            !race_session_car_pose(c->session, 1, p, m, wheels))
            hide_slot_1(c);
        return;
    }
    if (!licence_test(c) || c->split_battle)
        return;
    if (c->replay_playing) {
        hide_slot_1(c);
        return;
    }
    float t = (float)race_session_frame(c->session);
    if (have_pose)
        record_pose(c, t, position, basis, body);
    // Outside the kept frames the ghost is hidden, not held or extrapolated: an attempt kept from
    // frame 1 to 1800 is gone at 1801. These tests also meet what kept_pose_at needs.
    if (!c->licence_ghost_kept || c->kept_pose_count < 2 || !same_attempt_race(c) ||
        t < frame_of(c->kept_poses, 0) || t > frame_of(c->kept_poses, c->kept_pose_count - 1)) {
        hide_slot_1(c);
        return;
    }
    float pose[POSE_FLOATS];
    kept_pose_at(c, t, pose);
    race_view_set_slot_opacity(c->view, 0, kGhostOpacity);
    race_view_set_opponent_pose(c->view, 0, pose + 1, pose + 4, pose + 13);
    if (c->licence_pose_count <= 1)
        fprintf(stderr, "ghost: licence attempt %u shown\n", (uint32_t)c->kept_attempt_time);
}

// The record borrows: poses is the context's kept buffer and commands a static array, so neither
// is the record's to free, and the poses hold good until the kept attempt is replaced.
int race_export_licence_ghost(const RaceContext *c, ReplayRecord *r)
{
    if (!licence_test(c) || !c->licence_ghost_kept)
        return 0;
    static uint8_t neutral[REPLAY_COMMAND_BYTES] = {0, 1}; /* all zero but the device kind */
    race_ghost_record_head(c, r, c->kept_course, c->kept_car, c->kept_attempt_time);
    r->commands = neutral;
    r->command_count = 1;
    r->poses = c->kept_poses;
    r->pose_count = c->kept_pose_count;
    snprintf(r->pose_label, sizeof r->pose_label, "%s", c->prepared_request.exam_label);
    return 1;
}

int race_import_licence_ghost(RaceContext *c, const ReplayRecord *r)
{
    if (!licence_test(c) || strcmp(r->course, c->course_code) != 0 || strcmp(r->car, c->car_code) != 0 ||
        (r->pose_label[0] && strcmp(r->pose_label, c->prepared_request.exam_label) != 0) ||
        r->pose_count > REPLAY_POSES_MAX)
        return 0;
    uint8_t *copy = (uint8_t *)malloc((size_t)r->pose_count * REPLAY_POSE_BYTES);
    if (!copy)
        return 0;
    memcpy(copy, r->poses, (size_t)r->pose_count * REPLAY_POSE_BYTES);
    free(c->kept_poses);
    c->kept_poses = copy;
    c->kept_pose_count = c->kept_pose_capacity = r->pose_count;
    // The time is not compared with the one kept: an import replaces even a faster attempt, and
    // its time becomes the one later attempts must beat.
    c->kept_attempt_time = (int32_t)r->time_ms;
    snprintf(c->kept_course, sizeof c->kept_course, "%s", r->course);
    snprintf(c->kept_car, sizeof c->kept_car, "%s", r->car);
    c->licence_ghost_kept = 1;
    return 1;
}
