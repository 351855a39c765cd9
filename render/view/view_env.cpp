/*
 * view_env.cpp: the course environment values a scene keeps, read once
 * from the course file's "Env0" block (lights, fog, sheen, car light, sun
 * and shadow direction) and stored derived and quantised. The block holds
 * little-endian words and floats at fixed offsets; a float that becomes an
 * integer level saturates and NaN gives 0, so a damaged block cannot make
 * a level out of range.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <string.h>

/* Course file header: the file offset of the environment block. */
static const size_t VIEW_ENV_HEADER_OFFSET = 128;

/* Course file header: the sheen models' file offsets (the course model
 * is needed, and one of the other two). */
static const size_t VIEW_SHEEN_COURSE = 52, VIEW_SHEEN_EXTRA = 36, VIEW_SHEEN_SKY = 200;
// The largest sheen face size and mode that view_env_read_sheen accepts.
static const uint32_t VIEW_SHEEN_MAX_FACE = 1024, VIEW_SHEEN_MAX_MODE = 8;


/* Flags. */
enum {
    // The low four bits tell which light records are present; the others are single switches.
    ENV_FLAG_LIGHT_RECORDS = 0x0f,
    ENV_FLAG_SHADOW_DIR = 1u << 11,
    ENV_FLAG_NIGHT = 1u << 15,
    ENV_FLAG_NIGHT_SECOND = 1u << 19,
};

static const float VIEW_DEGREES_TO_RADIANS = 0.017453292f;

// A borrowed view into the course image, valid as long as the image is. The two readers below do
// not check bounds, so each caller asks view_env_block for a size that covers its fields or tests
// the size itself.
typedef struct EnvBlock {
    const uint8_t *bytes;
    size_t size; /* from the block's start to the end of the image */
} EnvBlock;

// Follows the header's offset to the block and checks its tag. The outputs are written on success
// alone.
int view_env_find(const uint8_t *image, size_t size, size_t min_size, const uint8_t **block, size_t *block_size)
{
    if (!image || size < VIEW_ENV_HEADER_OFFSET + 4)
        return 0;
    size_t offset = plat_read_u32le(image + VIEW_ENV_HEADER_OFFSET);
    // The offset is compared with the size before the subtraction, which would otherwise wrap. In
    // an image of 1000 bytes an offset of 900 leaves 100, so a minimum of 120 fails. Four bytes
    // are required for the tag even when min_size is smaller.
    if (offset == 0 || offset > size || size - offset < min_size || size - offset < 4 ||
        memcmp(image + offset, "Env0", 4) != 0)
        return 0;
    *block = image + offset;
    *block_size = size - offset;
    return 1;
}

static int view_env_block(const uint8_t *image, size_t size, size_t min_size, EnvBlock *out)
{
    return view_env_find(image, size, min_size, &out->bytes, &out->size);
}

static uint32_t env_u32(const EnvBlock *b, size_t offset)
{
    return plat_read_u32le(b->bytes + offset);
}

static float env_f32(const EnvBlock *b, size_t offset)
{
    return plat_read_f32le(b->bytes + offset);
}

/* int(x) truncating toward zero, held to lo..hi; NaN gives 0. */
static int view_env_saturate(float x, int lo, int hi)
{
    if (isnan(x))
        return 0;
    // The limits are tested before the cast, because converting a float outside the range of int
    // is undefined.
    if (x <= (float)lo)
        return lo;
    if (x >= (float)hi)
        return hi;
    return (int)x;
}

/* The 7-bit light level of a light level float: 128 is 1.0. */
static int view_env_q7(float x)
{
    // 0.5 gives 64, and 2.0 would give 256 and is held at 255, so the highest level is just under
    // 2.
    return view_env_saturate(x * 128.0f, 0, 255);
}

/* A colour channel x / divisor kept as a level 0..255, as a fraction. */
static float view_env_channel(float x, float divisor)
{
    // 0.5 over 1 is 127.5, cut to 127, and comes back as about 0.498; 3 over 2 is held at 1.0.
    return (float)view_env_saturate(x / divisor * 255.0f, 0, 255) / 255.0f;
}

void view_env_read_lights(const uint8_t *image, size_t size, CourseScene *scene)
{
    if (!scene)
        return;
    // Cleared before the block is looked up, so a course without one has no lights instead of
    // those of an earlier read.
    memset(&scene->course_lights, 0, sizeof scene->course_lights);
    memset(scene->shade_factors, 0, sizeof scene->shade_factors);
    EnvBlock b;
    if (!view_env_block(image, size, 2768, &b))
        return;
    SceneLights *lights = &scene->course_lights;
    // Listed in the order in which a record stores its four vectors, so j picks both the source
    // and the target.
    float (*components[4])[3] = {lights->directions, lights->ambients, lights->diffuses, lights->speculars};
    uint32_t present = env_u32(&b, ENV_FLAGS) & ENV_FLAG_LIGHT_RECORDS;
    int w = 0;
    // Present records are packed to the front: bits 0b0101 turn records 0 and 2 into lights 0 and
    // 1.
    for (int record = 0; record < 4; record++) {
        if (!(present & (1u << record)))
            continue;
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 3; k++)
                components[j][w][k] = env_f32(&b, ENV_LIGHT_RECORDS + record * LIGHT_RECORD_SIZE +
                                                      j * LIGHT_COMPONENT_SIZE + k * 4);
        w++;
    }
    lights->light_count = w;
    float level = env_f32(&b, ENV_LEVEL_L);
    // A level that is zero, negative or NaN counts as 1 here, giving a clamp of about 1.99.
    lights->vertex_clamp = (level > 0 ? level : 1.0f) * 255.0f / 128.0f;
    static const size_t shade_offsets[6] = {ENV_AMBIENT_A, ENV_AMBIENT_K, ENV_DIFFUSE_A,
                                            ENV_DIFFUSE_K, ENV_SPECULAR_A, ENV_SPECULAR_K};
    // Kept as the complement: a stored 0.25 becomes 0.75.
    for (int i = 0; i < 6; i++)
        scene->shade_factors[i] = 1.0f - env_f32(&b, shade_offsets[i]);
}

void view_env_read_fog(const uint8_t *image, size_t size, CourseScene *scene)
{
    EnvBlock b;
    // Without a usable block the scene's fog values are left untouched and fog_on is not set.
    if (!scene || !view_env_block(image, size, 120, &b))
        return;
    float e = env_f32(&b, ENV_LEVEL_L) * env_f32(&b, ENV_LEVEL_M);
    // Written as a negation so that NaN also falls back to 1; the product is a divisor below.
    if (!(e > 0))
        e = 1.0f;
    // Doubled after the rounding to levels, so a channel runs from 0 to 2. A value of 0.25 with e
    // = 1 becomes level 63 and ends as about 0.494.
    for (int k = 0; k < 3; k++)
        scene->fog_colour[k] = view_env_channel(env_f32(&b, ENV_FOG_COLOUR + 4 * k), e) * 2.0f;
    scene->fog_start = env_f32(&b, ENV_FOG_START);
    scene->fog_floor = env_f32(&b, ENV_FOG_FLOOR);
    scene->fog_on = 1;
}

void view_env_read_car_light(const uint8_t *image, size_t size, CourseScene *scene)
{
    EnvBlock b;
    if (!scene || !view_env_block(image, size, 60, &b))
        return;
    float k1 = env_f32(&b, ENV_CAR_LIGHT_K1), k2 = env_f32(&b, ENV_CAR_LIGHT_K2), level = env_f32(&b, ENV_LEVEL_L);
    // One bad value leaves the whole car light unchanged.
    if (!isfinite(k1) || !isfinite(k2) || !isfinite(level))
        return;
    // The level in steps of 1/128; the lit pair is the plain pair times this.
    float q = (float)view_env_q7(level) / 128.0f;
    scene->car_light[0] = k2;
    scene->car_light[1] = k2 * k1;
    scene->car_light_lit[0] = k2 * q;
    scene->car_light_lit[1] = k2 * k1 * q;
}

// Stores what the block's length and level allow. With no positive level it returns early: the
// tail, shadow direction and car light level are already stored by then, but sun_on is not set.
void view_env_read_sun(const uint8_t *image, size_t size, CourseScene *scene)
{
    EnvBlock b;
    if (!scene || !view_env_block(image, size, 2748, &b))
        return;
    // The tail is copied whole or not at all.
    if (b.size > ENV_TAIL + sizeof scene->tail - 1)
        memcpy(scene->tail, b.bytes + ENV_TAIL, sizeof scene->tail);
    if (b.size >= ENV_SHADOW_DIR + 12) {
        scene->shadow_dir_on = (env_u32(&b, ENV_FLAGS) & ENV_FLAG_SHADOW_DIR) != 0;
        for (int k = 0; k < 3; k++)
            scene->shadow_dir[k] = env_f32(&b, ENV_SHADOW_DIR + 4 * k);
    }
    float car_level = env_f32(&b, ENV_CAR_LIGHT_LEVEL);
    scene->car_light_level = car_level > 0 ? car_level : 0.0f;
    float level = env_f32(&b, ENV_LEVEL_L);
    if (!(level > 0))
        return;
    float q = (float)view_env_saturate(level * 128.0f, 0, 255);
    // Replaces the exact level in the colour by its rounded one: 0.6 at level 0.3 has q = 38 and
    // gives 2 * 38 / 128 = 0.59375.
    for (int k = 0; k < 3; k++)
        scene->sun_colour[k] = env_f32(&b, ENV_SUN_COLOUR + 4 * k) / level * q / 128.0f;
    scene->sun_alpha = env_f32(&b, ENV_SUN_ALPHA);
    scene->shade_pair[0] = env_f32(&b, ENV_SHADE_PAIR_A);
    scene->shade_pair[1] = env_f32(&b, ENV_SHADE_PAIR_B);
    // Both angles are in degrees and turn the opposite way from the sine and cosine below, hence
    // the minus signs.
    float a = -env_f32(&b, ENV_SUN_ANGLE_A) * VIEW_DEGREES_TO_RADIANS;
    float bb = -env_f32(&b, ENV_SUN_ANGLE_B) * VIEW_DEGREES_TO_RADIANS;
    float intensity = env_f32(&b, ENV_SUN_INTENSITY);
    // A direction from two angles, so its length is the size of the intensity. With both angles 0
    // it is (0, 0, intensity).
    scene->sun_vector[0] = sinf(bb) * cosf(a) * intensity;
    scene->sun_vector[1] = -sinf(a) * intensity;
    scene->sun_vector[2] = cosf(bb) * cosf(a) * intensity;
    scene->sun_on = 1;
}

void view_env_read_load_values(const uint8_t *image, size_t size, CourseScene *scene)
{
    EnvBlock b;
    if (!scene || !view_env_block(image, size, 76, &b))
        return;
    scene->reflection_words[0] = env_u32(&b, ENV_REFLECTION_A);
    scene->reflection_words[1] = env_u32(&b, ENV_REFLECTION_B);
    // A shorter block still provides the two reflection words; the remaining values are then left
    // alone.
    if (b.size < ENV_WHEEL_SPIN + 4)
        return;
    scene->wheel_spin_scale = env_f32(&b, ENV_WHEEL_SPIN);
    float level = env_f32(&b, ENV_LEVEL_L);
    // A zero level gives a scale of 0 instead of a division by zero.
    scene->overlay_scale = level == 0.0f ? 0.0f : env_f32(&b, ENV_OVERLAY) / level;
    uint32_t flags = env_u32(&b, ENV_FLAGS);
    // The second night flag wins when both are set.
    scene->night_mode = (flags & ENV_FLAG_NIGHT_SECOND) ? 2 : (flags & ENV_FLAG_NIGHT) ? 1 : 0;
}

// Loads the model whose file offset stands at header_offset. The result belongs to the caller, who
// frees it with asset_free_model; NULL means no offset, too few bytes, a wrong tag or a failed
// load.
AssetModel *view_read_course_model(const uint8_t *image, size_t size, size_t header_offset)
{
    if (!image || header_offset > size || size - header_offset < 4)
        return NULL;
    size_t offset = plat_read_u32le(image + header_offset);
    if (offset == 0 || offset > size || size - offset < 128 || memcmp(image + offset, "MDLS", 4) != 0)
        return NULL;
    return asset_load_course_model(image + offset, size - offset, NULL);
}

// The checks and the loading come before the first write to the scene, so a failure leaves its
// former sheen complete.
void view_env_read_sheen(const uint8_t *image, size_t size, CourseScene *scene)
{
    EnvBlock b;
    if (!scene || !view_env_block(image, size, 3160, &b))
        return;
    uint32_t face = env_u32(&b, ENV_SHEEN_FACE), mode = env_u32(&b, ENV_SHEEN_MODE);
    // The face size is stored twice, and the copies must agree and lie in 1 to 1024. This refuses
    // a block whose sheen fields are absent or damaged.
    if (b.bytes[ENV_SHEEN_MARKER] != 'X' || face != env_u32(&b, ENV_SHEEN_FACE_COPY) || face == 0 ||
        face > VIEW_SHEEN_MAX_FACE || mode > VIEW_SHEEN_MAX_MODE)
        return;
    AssetModel *course = view_read_course_model(image, size, VIEW_SHEEN_COURSE);
    if (!course)
        return;
    AssetModel *extra = view_read_course_model(image, size, VIEW_SHEEN_EXTRA);
    AssetModel *sky = view_read_course_model(image, size, VIEW_SHEEN_SKY);
    // The course model alone is not enough, and nothing else holds it yet, so it is freed here.
    if (!extra && !sky) {
        asset_free_model(course);
        return;
    }
    // The old models go once the new ones are in hand. Looping by reference reads the scene's own
    // pointers, which are replaced right after.
    for (AssetModel *&old : scene->sheen_models)
        asset_free_model(old);
    // The scene now owns the models. One of the last two may be NULL.
    scene->sheen_models[0] = course;
    scene->sheen_models[1] = extra;
    scene->sheen_models[2] = sky;
    scene->sheen_face_size = face;
    scene->sheen_mode = mode;
    float level = env_f32(&b, ENV_LEVEL_L);
    float q = (float)view_env_q7(level) / 128.0f;
    float weight = env_f32(&b, ENV_SHEEN_COLOUR + 12);
    // The fourth float of the colour is a weight on the other three.
    for (int k = 0; k < 3; k++)
        scene->sheen_colour[k] = env_f32(&b, ENV_SHEEN_COLOUR + 4 * k) * weight * q;
    scene->sheen_words[0] = env_u32(&b, ENV_SHEEN_WORDS);
    scene->sheen_words[1] = env_u32(&b, ENV_SHEEN_WORDS + 4);
    float o = env_f32(&b, ENV_LEVEL_M) * level;
    // Keeps the divisor positive for zero, negative or NaN levels.
    if (!(o > 0))
        o = 1.0f;
    for (int k = 0; k < 3; k++)
        scene->sheen_levels[k] = view_env_channel(env_f32(&b, ENV_SHEEN_LEVELS + 4 * k), o);
    // Set last, when the models and values it announces are in place.
    scene->sheen_on = 1;
}
