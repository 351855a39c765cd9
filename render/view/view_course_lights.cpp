/*
 * view_course_lights.cpp: the light set of a car or gadget at its place on
 * the course. A course surface may put its triangles into light groups,
 * each naming local lights (point and spot lights with attenuation) from
 * the environment block's light records; a point on a grouped triangle is
 * lit by the four strongest of its group's first nine, else by the
 * course's directional lights scaled by the shade values.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <string.h>

/* The block reaches the global ambient at 3824. */
static const uint64_t VIEW_ENV_LIGHTS_SIZE = 3840;
// Enough for the surface's header fields read below, the last of which ends at byte 112, so they
// need no checks of their own.
static const uint64_t VIEW_RNW4_MIN_SIZE = 160;
/* A group names at most nine lights. */
static const int VIEW_GROUP_LIGHTS = 9;

/* The last field a light record needs, from the block's start. */
static const uint64_t LIGHT_RECORD_END = ENV_LIGHT_RECORDS + 112;

/* Course surface (RNW4) offsets and its local light records (32 bytes). */
enum {
    // The RNW4 offsets count from the start of the surface, VERTEX_GROUP from a vertex and the
    // LOCAL offsets from a local light record.
    RNW4_GROUP_FLAG = 64,
    RNW4_GROUP_SIZE = 80,
    RNW4_LOCAL_LIGHTS = 104,
    RNW4_GROUP_LISTS = 108,
    VERTEX_GROUP = 12,
    LOCAL_RECORD = 0,
    LOCAL_AXIS = 4,
    LOCAL_POSITION = 16,
    LOCAL_W = 28,
    LOCAL_SIZE = 32,
};

// Reads 12 bytes without a bounds check; the caller must have shown that they lie inside the block
// or record.
static void rd_vec3(const uint8_t *p, float out[3])
{
    for (int k = 0; k < 3; k++)
        out[k] = plat_read_f32le(p + 4 * k);
}

/* Shade factor of the block's pair (a, k) for the shade values (sa, sb):
 * k where they are 0, 1 where both are 1. */
static float view_shade(float a, float k, float sa, float sb)
{
    // With a = 0.5, k = 0.2, sa = 0 and sb = 1 the bracket is 0.5 and the factor is 0.2 + 0.5 *
    // 0.8 = 0.6.
    return k + (1.0f - (1.0f - a) * (1.0f - sa)) * (1.0f - k) * sb;
}

/* [offset, offset + n) lies within size. */
static int view_in(uint64_t offset, uint64_t n, uint64_t size)
{
    // Comparing offset first keeps the subtraction from wrapping, and offset + n is not formed, so
    // huge values from a file cannot overflow. Offset 10 with n 4 in size 12 fails, as 4 > 2.
    return offset <= size && n <= size - offset;
}

// One light as seen from one point. The record pointer is borrowed from the environment block, so
// the block must outlive it.
typedef struct LocalLight {
    const uint8_t *record;
    float vector[3];
    float weight;
    int infinite;
} LocalLight;

/* The light of a local light record at pos, weighted by its distance and
 * its cone. */
static void view_local_light(const uint8_t *local, const uint8_t *record, const float pos[3], LocalLight *out)
{
    out->record = record;
    rd_vec3(local + LOCAL_POSITION, out->vector);
    out->weight = 1.0f;
    // A fourth coordinate of zero marks a light at infinity. Its stored vector is used as the
    // direction unchanged, with weight 1 and neither attenuation nor cone.
    out->infinite = plat_read_f32le(local + LOCAL_W) == 0.0f;
    if (out->infinite)
        return;
    float d[3] = {out->vector[0] - pos[0], out->vector[1] - pos[1], out->vector[2] - pos[2]};
    float dist = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // From here the vector is the unit direction from the lit point to the light, which the cone
    // test below relies on.
    for (int k = 0; k < 3; k++)
        out->vector[k] = d[k] / dist;
    // Constant, linear and quadratic attenuation: with 1, 0 and 0.01 at distance 10 the weight is
    // 1 / (1 + 0 + 1) = 0.5.
    out->weight = 1.0f / (plat_read_f32le(record + LIGHT_C0) + plat_read_f32le(record + LIGHT_C1) * dist +
                          plat_read_f32le(record + LIGHT_C2) * dist * dist);
    float cone = plat_read_f32le(record + LIGHT_CONE);
    // A cone value of 180 means a point light that shines all round, so the distance weight stands
    // alone.
    if (cone == 180.0f)
        return;
    float axis[3];
    rd_vec3(local + LOCAL_AXIS, axis);
    // The axis is compared with the direction toward the light, so it is stored pointing back from
    // the lit side to the lamp. Points behind the lamp give 0.
    float c = fmaxf(0.0f, out->vector[0] * axis[0] + out->vector[1] * axis[1] + out->vector[2] * axis[2]);
    // The cone is a half angle in degrees. At 60 the limit is 0.5: c = 0.8 with exponent 2
    // multiplies the weight by 0.64, while c = 0.4 puts the light out.
    if (c >= cosf(cone * 0.017453292f))
        out->weight *= powf(c, plat_read_f32le(record + LIGHT_SPOT_EXPONENT));
    else
        out->weight = 0.0f;
}

int view_env_light_fits(uint32_t record, size_t env_size)
{
    // Tells whether the record's last needed field ends inside the block. The product is taken in
    // 64 bits because the record number is a raw 32-bit word from the file.
    return LIGHT_RECORD_SIZE * (uint64_t)record + LIGHT_RECORD_END <= env_size;
}

/* The local light records of group `group`, copied; 0 when its list or a
 * light lies outside the file or the block. */
static int view_group_locals(const RunwayView *course, const uint8_t *rnw4, size_t env_size, int group,
                             uint8_t locals[][VIEW_LOCAL_LIGHT_SIZE], int *count)
{
    uint64_t rnw4_offset = course->rnw4_offset;
    int n = plat_read_u16le(rnw4 + RNW4_GROUP_SIZE);
    // The caller's array has nine rows, so a larger group size in the file is cut here.
    if (n > VIEW_GROUP_LIGHTS)
        n = VIEW_GROUP_LIGHTS;
    // The group value is a position in one table of 16-bit light indices and is not multiplied by
    // the group size. Group 18 with n = 9 reads bytes 36 to 53 of the table.
    uint64_t list = rnw4_offset + plat_read_u32le(rnw4 + RNW4_GROUP_LISTS) + 2 * (uint64_t)group;
    uint64_t first = rnw4_offset + plat_read_u32le(rnw4 + RNW4_LOCAL_LIGHTS);
    if (!view_in(list, 2 * (uint64_t)n, course->size))
        return 0;
    for (int i = 0; i < n; i++) {
        int16_t index = (int16_t)plat_read_u16le(course->bytes + list + 2 * i);
        uint64_t local = first + LOCAL_SIZE * (uint64_t)index;
        // A negative index wraps to a huge offset in the line above, so it is refused before the
        // offset is used.
        if (index < 0 || !view_in(local, LOCAL_SIZE, course->size))
            return 0;
        // Checked here because view_local_lights follows the record number into the block without
        // a test.
        if (!view_env_light_fits(plat_read_u32le(course->bytes + local + LOCAL_RECORD), env_size))
            return 0;
        memcpy(locals[i], course->bytes + local, LOCAL_SIZE);
    }
    *count = n;
    return 1;
}

/* The strongest four of n local lights at pos. */
static void view_local_lights(const uint8_t *env, const uint8_t (*locals)[VIEW_LOCAL_LIGHT_SIZE], int n,
                              const float pos[3], SceneLights *out, ShadowLights *shadow_out)
{
    // The count can come straight from a caller of view_env_point_lights, so it is held to the
    // local array again.
    if (n > VIEW_GROUP_LIGHTS)
        n = VIEW_GROUP_LIGHTS;
    LocalLight lights[VIEW_GROUP_LIGHTS];
    for (int i = 0; i < n; i++) {
        // The record number must already have passed view_env_light_fits for this block.
        uint32_t record = plat_read_u32le(locals[i] + LOCAL_RECORD);
        view_local_light(locals[i], env + ENV_LIGHT_RECORDS + LIGHT_RECORD_SIZE * (uint64_t)record, pos, &lights[i]);
    }
    /* strongest first; equal weights keep their order */
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && lights[j].weight > lights[j - 1].weight; j--) {
            LocalLight t = lights[j];
            lights[j] = lights[j - 1];
            lights[j - 1] = t;
        }
    // With fewer lights than places, the unused places keep the zeros written by
    // view_env_point_lights.
    int count = n < RENDER_MAX_LIGHTS ? n : RENDER_MAX_LIGHTS;
    float level = plat_read_f32le(env + ENV_LEVEL_L);
    /* a course without a light level keeps its shadow colours as stored */
    float divisor = level > 0 ? level : 1.0f;
    // The sun's intensity also serves as the length of a local light's shadow offset.
    float length = plat_read_f32le(env + ENV_SUN_INTENSITY);
    for (int j = 0; j < count; j++) {
        const LocalLight *l = &lights[j];
        float u = l->infinite ? 1.0f : l->weight;
        float ambient[3], diffuse[3], specular[3], shadow[3];
        rd_vec3(l->record + LIGHT_AMBIENT, ambient);
        rd_vec3(l->record + LIGHT_DIFFUSE, diffuse);
        rd_vec3(l->record + LIGHT_SPECULAR, specular);
        rd_vec3(l->record + LIGHT_SHADOW_COLOUR, shadow);
        for (int k = 0; k < 3; k++) {
            out->directions[j][k] = l->vector[k];
            out->ambients[j][k] = u * ambient[k];
            out->diffuses[j][k] = u * diffuse[k];
            out->speculars[j][k] = u * specular[k];
            if (shadow_out) {
                // The shadow falls away from the light, hence the minus sign: direction (0, 1, 0)
                // with length 2 gives (0, -2, 0).
                shadow_out->lights[j].offset[k] = -l->vector[k] * length;
                // The colour is not scaled by the light's weight; the fading with distance and
                // cone goes into the strength below.
                shadow_out->lights[j].colour[k] = shadow[k] / divisor;
            }
        }
        if (shadow_out)
            shadow_out->lights[j].strength = u * plat_read_f32le(l->record + LIGHT_SHADOW_STRENGTH);
    }
    out->light_count = count;
    if (shadow_out)
        shadow_out->light_count = count;
}

static void view_directional_lights(const uint8_t *env, float sa, float sb, SceneLights *out)
{
    // One factor for each colour component, shared by the lights of the loop below.
    float ambient = view_shade(plat_read_f32le(env + ENV_AMBIENT_A), plat_read_f32le(env + ENV_AMBIENT_K), sa, sb);
    float diffuse = view_shade(plat_read_f32le(env + ENV_DIFFUSE_A), plat_read_f32le(env + ENV_DIFFUSE_K), sa, sb);
    float specular = view_shade(plat_read_f32le(env + ENV_SPECULAR_A), plat_read_f32le(env + ENV_SPECULAR_K), sa, sb);
    uint32_t mask = plat_read_u32le(env + ENV_FLAGS);
    int w = 0;
    // Present records are packed to the front: mask 0b1010 puts record 1 in place 0 and record 3
    // in place 1, so a place is not a record number.
    for (int i = 0; i < RENDER_MAX_LIGHTS; i++) {
        if (!(mask & (1u << i)))
            continue;
        const uint8_t *record = env + ENV_LIGHT_RECORDS + LIGHT_RECORD_SIZE * i;
        float a[3], d[3], s[3];
        rd_vec3(record + LIGHT_DIRECTION, out->directions[w]);
        rd_vec3(record + LIGHT_AMBIENT, a);
        rd_vec3(record + LIGHT_DIFFUSE, d);
        rd_vec3(record + LIGHT_SPECULAR, s);
        for (int k = 0; k < 3; k++) {
            out->ambients[w][k] = a[k] * ambient;
            out->diffuses[w][k] = d[k] * diffuse;
            out->speculars[w][k] = s[k] * specular;
        }
        w++;
    }
    out->light_count = w;
}

// The locals pointer, not n, picks the path: with it set the shade values are unused, without it
// pos is unused and shadow_out stays zero. The block must reach past the global ambient, and no
// size is tested here.
void view_env_point_lights(const uint8_t *env, const uint8_t (*locals)[VIEW_LOCAL_LIGHT_SIZE], int n,
                           const float pos[3], float shade_a, float shade_b, SceneLights *out,
                           ShadowLights *shadow_out)
{
    memset(out, 0, sizeof *out);
    if (shadow_out)
        memset(shadow_out, 0, sizeof *shadow_out);
    if (locals)
        view_local_lights(env, locals, n, pos, out, shadow_out);
    else
        view_directional_lights(env, shade_a, shade_b, out);
    // Without lights, one black light is still counted so that the global ambient below has a
    // place to go.
    if (out->light_count == 0)
        out->light_count = 1;
    float global[3];
    rd_vec3(env + ENV_GLOBAL_AMBIENT, global);
    // Added to the first light alone; adding it to more would count it once for each light.
    for (int k = 0; k < 3; k++)
        out->ambients[0][k] += global[k];
    // A level of 1.0 gives 255 / 128, about 1.99.
    out->vertex_clamp = plat_read_f32le(env + ENV_LEVEL_L) * 255.0f / 128.0f;
}

// Finds the block, then the triangle's light group, and hands both to view_env_point_lights.
// Returns 0 with the outputs cleared when an offset leads outside the file.
int view_course_lights_ex(const RunwayView *course, int triangle, const float pos[3], float shade_a, float shade_b,
                          const void *env_override, size_t override_size, SceneLights *out,
                          ShadowLights *shadow_out)
{
    memset(out, 0, sizeof *out);
    if (shadow_out)
        memset(shadow_out, 0, sizeof *shadow_out);
    const uint8_t *env;
    size_t env_size;
    // The course's own block has to be found even when an override will replace it.
    if (!course || !course->bytes ||
        !view_env_find(course->bytes, (size_t)course->size, VIEW_ENV_LIGHTS_SIZE, &env, &env_size) ||
        !view_in(course->rnw4_offset, VIEW_RNW4_MIN_SIZE, course->size))
        return 0;
    const uint8_t *file = course->bytes;
    if (env_override) {
        if (override_size < VIEW_ENV_LIGHTS_SIZE || memcmp(env_override, "Env0", 4) != 0)
            return 0;
        // The course's local lights now name records in the override, so its size becomes the
        // limit for them.
        env = (const uint8_t *)env_override;
        env_size = override_size;
    }
    const uint8_t *rnw4 = file + course->rnw4_offset;
    int grouped = plat_read_u16le(rnw4 + RNW4_GROUP_FLAG) != 0;
    int group = -1;
    // A triangle outside the range is no error: the group stays -1 and the directional lights are
    // used.
    if (grouped && triangle >= 0 && (uint32_t)triangle < course->triangle_count) {
        // A triangle takes 12 bytes and begins with the index of its first vertex, whose group
        // stands for the whole triangle. Triangle 5 starts 60 bytes into the list.
        uint64_t record = course->triangles + 12 * (uint64_t)triangle;
        if (!view_in(record, 2, course->size))
            return 0;
        uint64_t vertex = course->vertices + 16 * (uint64_t)plat_read_u16le(file + record);
        if (!view_in(vertex, 16, course->size))
            return 0;
        // The value is signed, so 0xffff reads as -1, meaning no group.
        group = (int16_t)plat_read_u16le(file + vertex + VERTEX_GROUP);
    }
    if (group >= 0) {
        uint8_t locals[VIEW_GROUP_LIGHTS][VIEW_LOCAL_LIGHT_SIZE];
        int n = 0;
        if (!view_group_locals(course, rnw4, env_size, group, locals, &n))
            return 0;
        view_env_point_lights(env, locals, n, pos, 0.0f, 0.0f, out, shadow_out);
    } else if (grouped) {
        // On a surface with groups the caller's shade values are dropped, and a triangle without a
        // group gets the directional lights at their base factor k.
        view_env_point_lights(env, NULL, 0, pos, 0.0f, 0.0f, out, shadow_out);
    } else {
        view_env_point_lights(env, NULL, 0, pos, shade_a, shade_b, out, shadow_out);
    }
    // Set last, because view_env_point_lights clears the whole output first.
    out->local_lights = group >= 0;
    return 1;
}

int view_course_lights(const RunwayView *course, int triangle, const float pos[3], float shade_a, float shade_b,
                       const void *env_override, size_t override_size, SceneLights *out)
{
    return view_course_lights_ex(course, triangle, pos, shade_a, shade_b, env_override, override_size, out, NULL);
}

int view_course_shadow_lights(const RunwayView *course, int triangle, const float pos[3], const void *env_override,
                              size_t override_size, ShadowLights *out)
{
    SceneLights scratch;
    // The shade values touch just the scratch lights. The shadow result has lights when the
    // triangle is in a light group; otherwise it is empty, though the call still returns 1.
    return view_course_lights_ex(course, triangle, pos, 1.0f, 1.0f, env_override, override_size, &scratch, out);
}
