/*
 * race_sound_scene.cpp: the course's ambience around the listener: the
 * five emitter groups of the course's sound data, faded in while cars are
 * in an emitter's course section, with pan, distance and the listener's
 * own motion; and the reverb depth from the surface below the listener
 * (tunnels and covered sections sound deeper). Guest data are checked as
 * they are walked: at most 512 emitters (one kept fade each), 4,096
 * points a frame and 100 cars.
 */
#include <math.h>
#include <string.h>

#include "audio/race/race_sound_local.h"
#include "sim/ai/course/course.h"
#include "sim/car/car_math.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

enum : uint32_t {
    CONTEXT_COURSE_HOLDER = 128,
    COURSE_SOUND_DATA = 140,
    /* the points of one frame, over all emitters */
    POINTS_MAX = 4096,
    // Also ends the walk if the list in guest memory loops back on itself.
    LIST_CARS_MAX = 100,
};

// Distance per frame, to match the listener's motion between two frames: times 60 it is about
// 331.45 a second, the speed of sound in metres.
const float kSoundSpeed = 5.524166f;
const float kHalfPi = 1.5707963f;

float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

/* The share of the field inside the section: 0.8^k for the k-th car of
 * the list there, at most 1. */
float section_presence(uint32_t list, float start, float end)
{
    float sum = 0, weight = 1;
    uint32_t entry = guest_read_u32(list + GUEST_CAR_LIST_HEAD);
    // The weight drops for every car passed, inside or not, so it depends on the place in the
    // list: if the third car alone is inside, the result is 0.64.
    for (uint32_t n = 0; entry && n < LIST_CARS_MAX; n++, weight *= 0.8f) {
        uint32_t car = guest_read_u32(entry + GUEST_ENTRY_CAR);
        float blend = guest_read_f32(car + 1364);
        float at = (1 - blend) * guest_read_f32(car + 1448) + blend * guest_read_f32(car + 2460);
        // A section with start above end runs across the point where the course position wraps:
        // with start 900 and end 100, both 950 and 50 are inside and 500 is not.
        int inside = start > end ? (at >= start || at <= end) : (at >= start && at <= end);
        if (inside)
            sum += weight;
        entry = guest_read_u32(entry + GUEST_ENTRY_NEXT);
    }
    return sum > 1 ? 1 : sum;
}

// Moves by at most 1/120 a frame upward and 1/180 downward, so at 60 frames a second a full fade
// takes 2 s in and 3 s out. The min and max stop it at the target.
float fade_toward(float fade, float target)
{
    if (target > fade)
        return fminf(target, fade + 0.008333333f);
    return fmaxf(target, fade - 0.005555555f);
}

} // namespace

void race_scene_reset(RaceScene *scene)
{
    memset(scene->fade, 0, sizeof scene->fade);
    scene->depth_level = 0.125f;
    scene->reset = 0;
}

// Returns 0 without course sound data, otherwise 1 with either a reset or the frame's levels. The
// fades and depth level kept in the scene move one step per call, so it should run once a frame.
int race_ambience(RaceScene *scene, uint32_t context, const RaceListenerView *view, const float axes[3][3],
                  float master, RaceAmbience *out)
{
    memset(out, 0, sizeof *out);
    uint32_t course = guest_read_u32(guest_read_u32(context + CONTEXT_COURSE_HOLDER) + 4);
    uint32_t data = course ? guest_read_u32(course + COURSE_SOUND_DATA) : 0;
    if (!data)
        return 0;
    if (!view->previous_valid || scene->reset) {
        race_scene_reset(scene);
        out->reset = 1;
        // The same depth that the starting level 0.125 gives below: 0x7FFF * 0.125, cut to a whole
        // number.
        out->depth = 4095;
        return 1;
    }
    uint32_t base = guest_read_u32(data + 4);
    // Addresses inside the sound data are stored relative to the base in its header; this moves
    // them to where the data lie now.
    auto at = [&](uint32_t v) { return v - base + data; };
    uint32_t list = guest_read_u32(context + GUEST_CONTEXT_CAR_LIST);
    float motion[3];
    for (int i = 0; i < 3; i++)
        motion[i] = view->position[i] - view->previous[i];
    // The index runs on across the groups and picks each emitter's kept fade, so emitters must be
    // walked in the same order every frame.
    uint32_t index = 0, budget = POINTS_MAX;
    for (int g = 0; g < RACE_AMBIENT_GROUPS; g++) {
        uint32_t group = at(guest_read_u32(data + 20 + 4u * (uint32_t)g));
        uint32_t count = guest_read_u32(group);
        float terms = 0;
        uint32_t emitters = 0;
        out->pitch[g] = 1;
        for (uint32_t e = 0; e < count && index < RACE_AMBIENT_EMITTERS; e++, index++) {
            uint32_t emitter = at(guest_read_u32(group + 4 + 4 * e));
            uint32_t points = guest_read_u32(emitter);
            if (points > budget)
                points = budget;
            budget -= points;
            float start = guest_read_f32(emitter + 28), end = guest_read_f32(emitter + 44);
            float target = start != end ? section_presence(list, start, end) : 1;
            float fade = scene->fade[index] = start != end ? fade_toward(scene->fade[index], target) : 1;
            // The first two groups take their level from the first point of their first emitter,
            // equal on both sides, without fade, distance or pan.
            if (g <= 1 && emitters == 0 && points > 0) {
                float level = guest_read_f32(emitter + 48 + 12);
                out->left[g] = out->right[g] = level;
            }
            float term = 0;
            for (uint32_t p = 0; p < points; p++) {
                uint32_t point = emitter + 48 + 16 * p;
                float d[3] = {guest_read_f32(point) - view->position[0], guest_read_f32(point + 4) - view->position[1],
                              guest_read_f32(point + 8) - view->position[2]};
                float dist = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // Full level up to a distance of 32, then falling with distance: half at 64.
                float l = fade * guest_read_f32(point + 12) / fmaxf(1, dist / 32);
                float unit[3] = {0, 0, 0};
                // A point exactly at the listener keeps a zero direction, which avoids dividing by
                // zero and lands in the middle of the pan.
                if (dist > 0)
                    for (int i = 0; i < 3; i++)
                        unit[i] = d[i] / dist;
                float r = clampf(((unit[0] * axes[0][0] + unit[1] * axes[0][1] + unit[2] * axes[0][2]) + 1) / 2, 0, 1);
                if (g > 1) {
                    // Sine panning keeps the power even: in the middle, r = 0.5, both sides get
                    // about 0.707.
                    out->left[g] += sim_math_sin((1 - r) * kHalfPi) * l;
                    out->right[g] += sim_math_sin(r * kHalfPi) * l;
                }
                float closing = unit[0] * motion[0] + unit[1] * motion[1] + unit[2] * motion[2];
                // The Doppler shift weighted by loudness: closing at 0.5 a frame gives about 0.1
                // times l. The shifts are averaged over points and then emitters, and group 2
                // alone uses the result.
                term += (kSoundSpeed / (kSoundSpeed - closing) - 1) * l;
            }
            if (points > 0)
                terms += term / (float)points;
            emitters++;
        }
        if (g == 2 && emitters > 0)
            out->pitch[g] = 1 + terms / (float)emitters;
    }
    for (int g = 0; g < RACE_AMBIENT_GROUPS; g++) {
        // The finite test must come before the clamp, because a NaN fails both comparisons in
        // clampf and would pass through to the voices.
        out->left[g] = clampf(isfinite(out->left[g]) ? out->left[g] : 0, -1, 1) * master;
        out->right[g] = clampf(isfinite(out->right[g]) ? out->right[g] : 0, -1, 1) * master;
        if (!isfinite(out->pitch[g]))
            out->pitch[g] = 1;
    }

    // The query starts 5 above the listener, so ground level with the eye or slightly above it can
    // still be found.
    float below[3] = {view->position[0], view->position[1] + 5, view->position[2]};
    CourseHit hit;
    float target = 0.125f;
    if (sim_course_ground_query(sim_course_surface_of(course), &hit, below)) {
        // Of the two bits, 8 alone is the tunnel at 0.5. With 16 set the depth is 0.25, and the
        // second sound plays when 8 is clear.
        if ((hit.flags & 0x18) == 8) {
            target = 0.5f;
            out->tunnel = 1;
        } else if (hit.flags & 0x10) {
            target = 0.25f;
            if ((hit.flags & 0x18) == 16)
                out->second = 1;
        }
    }
    // The depth glides by at most 1/36 a frame, so going from 0.125 to 0.5 takes 14 frames. The
    // two sounds above switch at once.
    scene->depth_level += clampf(target - scene->depth_level, -1.0f / 36, 1.0f / 36);
    out->depth = (int32_t)(0x7FFF * scene->depth_level);
    out->tunnel *= master;
    out->second *= master;
    return 1;
}
