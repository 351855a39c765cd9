/*
 * crew_light.cpp: figures standing on the course are lit like the course
 * around them and cast a flat shadow on the ground. Their local lights
 * come from the lifted game's light table in guest memory (zone lists of
 * the ground under the figure); the choice among them and the
 * environment block's directional lights are the race view's own, so a
 * figure and the car beside it see the same lights.
 */
#include "models/crew/crew.h"

#include "models/driver/driver.h"
#include "platform/host/host.h"
#include "render/view/view.h"
#include "sim/core/guest_runtime.h"

#include <math.h>
#include <string.h>

enum {
    /* the course light table (the lifted game's course object) */
    TABLE_LOCAL_FLAG = 64,
    TABLE_ZONE_LIGHTS = 80,
    TABLE_LIGHTS = 104,
    TABLE_LISTS = 108,
    TABLE_ZONE_ENTRIES = 116,
    TABLE_ZONE_MAP = 120,
    ZONE_MAP_ENTRY = 12,
    ZONE_ENTRY = 16,
    ZONE_ENTRY_START = 12,
    /* the environment block */
    ENV_SUN_ELEVATION = 2672,
    ENV_SUN_AZIMUTH = 2676,
    ENV_SUN_LENGTH = 2680,
};

/* A zone list names at most nine candidates. */
#define CREW_ZONE_LIGHTS 9
#define CREW_SHADOW_REACH 1.5f
#define CREW_DEGREES 0.017453292f /* 3.1415925 / 180 */

/* The guest address of the ground's zone list, or 0 when the ground has
 * no zone or its zone lists nothing. */
static uint32_t zone_list(uint32_t table, const CourseHit *ground)
{
    if (ground->leaf < 0)
        return 0;
    uint32_t entry = guest_read_u16(guest_read_u32(table + TABLE_ZONE_MAP) + ZONE_MAP_ENTRY * (uint32_t)ground->triangle);
    int16_t start = guest_read_i16(guest_read_u32(table + TABLE_ZONE_ENTRIES) + ZONE_ENTRY * entry + ZONE_ENTRY_START);
    if (start < 0)
        return 0;
    return guest_read_u32(table + TABLE_LISTS) + 2u * (uint32_t)start;
}

static void lights_under_round_zero(const uint8_t *env, size_t env_size, uint32_t table, const CourseHit *ground,
                                    const float pos[3], SceneLights *out)
{
    float g1 = ground->shade_a, g2 = ground->shade_b;
    if (table && guest_read_u16(table + TABLE_LOCAL_FLAG) != 0) {
        uint32_t list = zone_list(table, ground);
        if (list != 0) {
            int n = guest_read_u16(table + TABLE_ZONE_LIGHTS);
            if (n > CREW_ZONE_LIGHTS)
                n = CREW_ZONE_LIGHTS;
            uint32_t lights = guest_read_u32(table + TABLE_LIGHTS);
            uint8_t locals[CREW_ZONE_LIGHTS][VIEW_LOCAL_LIGHT_SIZE];
            int kept = 0;
            for (int i = 0; i < n; i++) {
                int32_t index = guest_read_i16(list + 2u * (uint32_t)i);
                guest_copy_out(locals[kept], lights + (uint32_t)VIEW_LOCAL_LIGHT_SIZE * (uint32_t)index,
                               VIEW_LOCAL_LIGHT_SIZE);
                /* the table's record index is the game's word: one whose
                 * record runs past the block is no candidate */
                if (view_env_light_fits(plat_read_u32le(locals[kept]), env_size))
                    kept++;
            }
            view_env_point_lights(env, locals, kept, pos, 0.0f, 0.0f, out, NULL);
            return;
        }
        g1 = 1.0f;
        g2 = 0.0f;
    }
    view_env_point_lights(env, NULL, 0, pos, g1, g2, out, NULL);
}

int figure_light_record(const uint8_t *env, size_t env_size, uint32_t table, const CourseHit *ground, float x,
                        float y, float z, SceneLights *out)
{
    memset(out, 0, sizeof *out);
    if (!env || !ground || env_size < CREW_ENV_SIZE || memcmp(env, "Env0", 4) != 0)
        return 0;
    const float pos[3] = {x, y, z};
    int saved = plat_fpu_round_zero();
    lights_under_round_zero(env, env_size, table, ground, pos, out);
    plat_fpu_restore(saved);
    return 1;
}

void figure_planar_shadow_matrix(float lx, float ly, float lz, float nx, float ny, float nz, float out[16])
{
    (void)ly; /* the shadow falls along the light's horizontal part */
    int saved = plat_fpu_round_zero();
    float q = lx * lx + lz * lz;
    if (q >= CREW_SHADOW_REACH * CREW_SHADOW_REACH) {
        float f = CREW_SHADOW_REACH / sqrtf(q);
        lx *= f;
        lz *= f;
    }
    memset(out, 0, 16 * sizeof(float));
    out[0] = 1.0f;
    out[4] = lx;
    out[5] = ny != 0.0f ? -(lz * nz + lx * nx) / ny : 0.0f;
    out[6] = lz;
    out[10] = 1.0f;
    out[15] = 1.0f;
    plat_fpu_restore(saved);
}

int figure_shadow_direction(const uint8_t *env, size_t env_size, float out[3])
{
    if (!env || env_size < CREW_ENV_SIZE)
        return 0;
    int saved = plat_fpu_round_zero();
    float e = -plat_read_f32le(env + ENV_SUN_ELEVATION) * CREW_DEGREES;
    float a = -plat_read_f32le(env + ENV_SUN_AZIMUTH) * CREW_DEGREES;
    float length = plat_read_f32le(env + ENV_SUN_LENGTH);
    float se, ce, sa, ca;
    pose_sincos(e, &se, &ce);
    pose_sincos(a, &sa, &ca);
    out[0] = sa * ce * length;
    out[1] = -se * length;
    out[2] = ca * ce * length;
    plat_fpu_restore(saved);
    return 1;
}

void figure_attach_draw(ModelDraw *out, const ModelDraw *figure, const float bone[16])
{
    ModelDraw d = *figure;
    for (int i = 0; i < 3; i++) {
        const float *r = figure->rot + 3 * i;
        for (int c = 0; c < 3; c++)
            d.rot[3 * i + c] = r[0] * bone[4 * c] + r[1] * bone[4 * c + 1] + r[2] * bone[4 * c + 2];
        d.pos[i] = figure->pos[i] + r[0] * bone[12] + r[1] * bone[13] + r[2] * bone[14];
    }
    *out = d;
}
