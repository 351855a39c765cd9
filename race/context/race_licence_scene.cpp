/*
 * race_licence_scene.cpp: the licence scene's staff and their outcome
 * camera, its fade, where the staff stand, the licence menu's
 * demonstration loop with its fade to black, and the small race-scene
 * functions beside them: the fade's easing, the camera lens from radians,
 * the pregrid camera cue and the palette variant of a model image. Float
 * work runs in host single precision under round toward zero.
 */
#include "race/context/race_context_local.h"

#include "platform/host/host.h"
#include "race/lifted/race_pictures.h"

#include <math.h>
#include <string.h>

namespace {

const char *const kStand[3] = {"license_stand_master", "license_stand_staff_1", "license_stand_staff_2"};
const char *const kSuccess[3] = {"license_success_master", "license_success_staff_1", "license_success_staff_2"};
const char *const kFailed[3] = {"license_failed_master", "license_failed_staff_1", "license_failed_staff_2"};
const char *const kCameras[3] = {"license_cam01_seq", "license_cam02_seq", "license_cam03_seq"};

// 1/60 cut off instead of rounded to nearest, so 60 steps add up to just under 1 and a one-second
// fade takes 61.
const float kFrame = 0.016666666f;

bool fits(uint64_t offset, uint64_t bytes, size_t size) { return offset <= size && bytes <= size - offset; }

uint16_t u16_at(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

/* One texture block's palette remap for variant v. */
bool remap_block(uint8_t *image, size_t size, uint64_t block, int32_t v)
{
    const uint8_t *b = image + block;
    // Offsets in the block count from the block's own start. A zero list means there is nothing to
    // remap, which is success, not failure.
    uint32_t list = plat_read_u32le(b + 32);
    if (list == 0)
        return true;
    if (!fits(block + list, 4, size))
        return false;
    uint32_t variants = plat_read_u32le(image + block + list);
    if (variants <= (uint32_t)v || !fits(block + list + 4, 4 * ((uint64_t)v + 1), size))
        return false;
    uint64_t remap = block + plat_read_u32le(image + block + list + 4 + 4 * (uint64_t)v);
    if (!fits(remap, 2, size))
        return false;
    uint16_t n = u16_at(image + remap);
    if (!fits(remap + 2, 4 * (uint64_t)n, size))
        return false;
    uint16_t registers = u16_at(b + 20), clut_base = u16_at(b + 16);
    uint64_t table = block + plat_read_u32le(b + 24);
    for (uint16_t i = 0; i < n; i++) {
        uint32_t w = plat_read_u32le(image + remap + 2 + 4 * (uint64_t)i);
        uint32_t e = w >> 23;
        uint64_t at = table + 40 * (uint64_t)e;
        if (e >= registers || !fits(at, 8, size))
            return false;
        // For w = 0x01000A43 and clut_base 0x100, bits 5 to 18 give 0x52, the sum 0x152 goes back
        // to bit 5 as 0x2A40, and the low 5 bits (3) move to bit 24: high is 0x03002A40. The sum
        // is kept to 14 bits.
        uint32_t high = (((uint32_t)clut_base + (w >> 5)) & 0x3FFFu) << 5 | (w & (0xFu << 19)) | (w & 0x1Fu) << 24;
        uint64_t word = plat_read_u64le(image + at);
        // The mask clears just the fields that high fills. As the base comes from the block and
        // not from the old word, choosing variants again and again does not add up.
        word = (word & 0xE080001FFFFFFFFFull) | (uint64_t)high << 32;
        plat_write_u32le(image + at, (uint32_t)word);
        plat_write_u32le(image + at + 4, (uint32_t)(word >> 32));
    }
    return true;
}

} // namespace

// staff_count is the event's number of authored places in race_licence_scene_prepare. With two or
// more, flag_a picks place 1 for the wait and race_licence_staff_step later moves it to place 0.
void race_licence_staff_init(LicenceStaffState *s, int32_t staff_count, int32_t seed)
{
    memset(s, 0, sizeof *s);
    s->active = staff_count > 0;
    s->flag_a = s->flag_b = staff_count > 1;
    s->camera = -1;
    s->cue = 5;
    s->camera_cycle = (seed % 3 + 3) % 3;
}

const char *race_licence_staff_motion(const LicenceStaffState *s, int32_t figure)
{
    if (!s || !s->active || figure < 0 || figure > 2)
        return nullptr;
    if (s->phase < 2)
        return kStand[figure];
    return s->outcome == 1 ? kSuccess[figure] : kFailed[figure];
}

const char *race_licence_staff_camera(const LicenceStaffState *s)
{
    return s && s->camera >= 0 && s->camera <= 2 ? kCameras[s->camera] : nullptr;
}

void race_licence_set_outcome(LicenceStaffState *s, int passed)
{
    if (s->active)
        s->outcome = passed ? 1 : 2;
}

// Nothing moves until an outcome is set; then phases 0 and 1 last two seconds each and phase 2 one
// second, ending at 3. cue holds bits for this step alone: 1 starts the figures, 2 the camera, 4
// places the staff.
void race_licence_staff_step(LicenceStaffState *s, float dt)
{
    s->cue = 0;
    if (!s->active || s->outcome == 0)
        return;
    RaceRoundTowardZero rz;
    s->last_phase = s->phase;
    if (s->phase > 2)
        return;
    s->timer += dt;
    if (s->timer < (s->phase == 2 ? 1.0f : 2.0f))
        return;
    s->timer = 0.0f;
    s->phase++;
    if (s->phase == 2) {
        s->camera = s->camera_cycle;
        s->flag_a = 0;
        s->flag_b = 1;
        s->cue = 7;
        s->camera_cycle = (s->camera_cycle + 1) % 3;
    }
}

int race_licence_outcome_began(const LicenceStaffState *s)
{
    return s->active && s->phase == 2 && s->last_phase != 2;
}

int race_licence_camera_on(const LicenceStaffState *s) { return s->active && s->camera >= 0 && s->phase > 1; }

void race_licence_scene_fade(LicenceSceneFade *f, int outcome_set, int32_t last_phase, int32_t phase, float dt)
{
    RaceRoundTowardZero rz;
    // The old rate is applied before a new one is chosen. A rate of -0.5 takes the level from 1 to
    // about 0 over phase 1's two seconds, so the picture is dark when the car is set down; 1.0
    // brings it back in phase 2's one second.
    f->level = fminf(fmaxf(f->level + dt * f->rate, 0.0f), 1.0f);
    if (!outcome_set || phase == last_phase)
        return;
    if (phase == 1)
        f->rate = -0.5f;
    else if (phase == 2)
        f->rate = 1.0f;
}

void race_licence_fade_reset(LicenceSceneFade *f)
{
    f->level = 1.0f;
    f->rate = 0.0f;
}

// Figure 0 stands 0.5 out from the near side, figure 1 0.75 out and one unit along, figure 2 off
// the far side. atan2f turns the last two towards (x, z). With x = 2, c = 0 and points[1][0] = 1,
// figure 0 is at 1.5.
void race_licence_staff_places(float x, float z, float c, const float points[2][2], LicenceStaffPlace out[3])
{
    RaceRoundTowardZero rz;
    bool right = c <= x;
    float s = right ? 1.0f : -1.0f;
    const float *beside = right ? points[1] : points[0];
    const float *across = right ? points[0] : points[1];
    out[0] = {s * 0.5f + beside[0], 0.0f, z, -s * 1.57f};
    float x1 = s * 0.75f + beside[0];
    out[1] = {x1, 0.0f, z + 1.0f, atan2f(x - x1, -1.0f)};
    float x2 = across[0] - s * 0.75f;
    out[2] = {x2, 0.0f, across[1], atan2f(x - x2, z - across[1])};
}

float race_ease_cubic(float t)
{
    RaceRoundTowardZero rz;
    // Equals t cubed on paper (0.5 gives 0.125), but the two subtractions round in single
    // precision; shortening it could change the low bits.
    return t < 1.0f ? 1.0f - (1.0f - t * t * t) : 1.0f;
}

void race_lens_from_radians(float fov, float *focal, float *second)
{
    *focal = *second = 0.0f;
    const RacePresentHooks *present = race_present_hooks();
    if (!present->cam_lens_from_fov)
        return;
    float degrees;
    {
        RaceRoundTowardZero rz;
        degrees = fov * 180.0f / 3.1415925f;
    }
    present->cam_lens_from_fov(present->user, degrees, focal, second);
}

void race_demo_cycle_end(DemoCycle *d, int ended)
{
    if (d->restart_pending)
        return;
    if (d->countdown != 0) {
        if (d->fade_level >= 1.0f && --d->countdown == 0) {
            d->restart_pending = 1;
            d->restart_issued = 0;
            d->restarted = 0;
        }
    } else if (ended) {
        d->countdown = 2;
        d->fade_duration = 1.0f;
    }
}

int race_demo_cycle_step(DemoCycle *d)
{
    if (d->restart_pending) {
        if (d->restarted) {
            d->restart_pending = 0;
            d->fade_duration = -0.5f;
        } else if (!d->restart_issued) {
            // Returns 1 once per cycle; the caller then restarts the demonstration and must set
            // restarted, without which the picture stays black.
            d->restart_issued = 1;
            return 1;
        }
    }
    if (d->fade_duration != 0.0f) {
        RaceRoundTowardZero rz;
        // The sign of the duration is the direction: -0.5 lowers the level by two frames' worth a
        // step. Zero means no fade, so the test above also keeps off a division by zero.
        d->fade_level += kFrame / d->fade_duration;
        if (d->fade_duration > 0.0f && d->fade_level >= 1.0f) {
            d->fade_level = 1.0f;
            d->fade_duration = 0.0f;
        } else if (d->fade_duration < 0.0f && d->fade_level <= 0.0f) {
            d->fade_level = 0.0f;
            d->fade_duration = 0.0f;
        }
    }
    return 0;
}

int32_t race_pregrid_cue(int32_t frames_left)
{
    // 240 gives 1, 239 gives 2, and 59 or below, negatives included, gives 5.
    return frames_left < 60 ? 5 : frames_left < 120 ? 4 : frames_left < 180 ? 3 : frames_left < 240 ? 2 : 1;
}

int race_select_mdls_variant(uint8_t *image, size_t size, int32_t v)
{
    if (!image || size < 128 || memcmp(image, "MDLS", 4) != 0 || v < 0 || v >= image[44])
        return 0;
    uint32_t table = plat_read_u32le(image + 96);
    if (!fits(table, 4 * ((uint64_t)v + 1), size))
        return 0;
    uint32_t variant = plat_read_u32le(image + table + 4 * (uint64_t)v);
    if (!fits(variant, 80 * (uint64_t)u16_at(image + 26), size))
        return 0;
    // From here the image is edited in place, so a later 0 comes with the header already switched.
    plat_write_u32le(image + 64, variant);
    image[45] = (uint8_t)v;
    uint32_t groups = plat_read_u32le(image + 68);
    uint16_t group_count = u16_at(image + 30), block_count = u16_at(image + 28);
    if (!fits(groups, 4 * (uint64_t)group_count, size))
        return 0;
    for (uint16_t g = 0; g < group_count; g++) {
        uint32_t list = plat_read_u32le(image + groups + 4 * (uint64_t)g);
        if (list == 0)
            continue;
        if (!fits(list, 4 * (uint64_t)block_count, size))
            return 0;
        for (uint16_t k = 0; k < block_count; k++) {
            uint32_t block = plat_read_u32le(image + list + 4 * (uint64_t)k);
            if (block == 0)
                continue;
            if (!fits(block, 48, size) || !remap_block(image, size, block, v))
                return 0;
        }
    }
    return 1;
}
