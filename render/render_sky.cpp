/*
 * render_sky.cpp: the two small render-to-texture caches of the daylight
 * shading. The cloud cache bakes the clouds seen from the ground, the sun
 * visibility under them and the whole sky into three half-float textures,
 * so that a pixel reads them instead of marching the cloud layer; it is
 * remade when the sun, its colours or the cloud clock's 1/15 s step
 * change, and only its shadow part when the camera crosses a 2048-unit
 * grid line. The linear environment decodes the environment image once
 * per change for the GGX integral. Both run inside a 3D pass and put back
 * every GL state they touch.
 */
#include "render/render_local.h"

#include <math.h>
#include <string.h>

// The values index cloud_sizes and the cache's textures and counters, and go to the shader as its
// `kind` uniform, so their order must match main() there: 0 clouds, 1 shadow, anything else the
// finished sky.
enum { CLOUD_VOLUME, CLOUD_SHADOW, CLOUD_SKY, CLOUD_KINDS };

// Width and height in texels. The sky kind has the volume's size, so its uv falls on the volume's
// texel centres and the linear filter returns the baked value unblended. The shadow's 128 texels
// span the shader's 8192 units, 64 units a texel.
static const int cloud_sizes[CLOUD_KINDS][2] = {{256, 128}, {128, 128}, {256, 128}};

// The first CLOUD_KEY_SKY floats are sun direction, sun colour, sky colour and stepped seconds;
// the last two are the shadow's grid origin. A change in the first ten redraws all three kinds, a
// change in the last two just the shadow.
enum { CLOUD_KEY_FLOATS = 12, CLOUD_KEY_SKY = 10 };

/* Kind 0 the clouds of a direction seen from the ground, kind 1 the sun's
 * light through them on the ground around the origin, kind 2 the clear
 * sky behind the baked clouds. */
const char render_cloud_fragment_text[] = "#version 330 core\n"
#include "render/render_sky_glsl.inc"
    R"(
uniform int kind;
uniform vec2 origin;
uniform vec2 size;
uniform sampler2D baked_cloud;
out vec4 colour;

vec3 texel_direction(vec2 uv)
{
    float y = uv.y * uv.y, azimuth = (uv.x - 0.5) * 2.0 * SKY_PI;
    float r = sqrt(max(0.0, 1.0 - y * y));
    return vec3(r * cos(azimuth), y, r * sin(azimuth));
}

void main()
{
    vec2 uv = gl_FragCoord.xy / size;
    if (kind == 1) {
        vec3 p = vec3(origin.x + (uv.x - 0.5) * 8192.0, 0.0, origin.y + (uv.y - 0.5) * 8192.0);
        colour = vec4(cloud_sun_reference(p), 0.0, 0.0, 1.0);
        return;
    }
    vec3 d = texel_direction(uv);
    if (kind == 0) {
        colour = cloud_volume(d, vec3(origin.x, 0.0, origin.y));
        return;
    }
    vec4 c = texture(baked_cloud, uv);
    colour = vec4(clear_atmosphere_sky(d) * c.a + c.rgb, 1.0);
}
)";

const char render_linear_environment_fragment_text[] = R"(#version 330 core
uniform sampler2D environment;
out vec4 colour;
void main()
{
    vec3 c = clamp(texelFetch(environment, ivec2(gl_FragCoord.xy), 0).rgb * 2.0, 0.0, 1.0);
    colour = vec4(mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c)), 1.0);
}
)";

/* ---- state kept across the passes ---- */

void render_save_state(RenderStateSave *s)
{
    // Texture bindings and the active unit are not part of the saved state; a pass that changes
    // them has to leave them as later draws expect.
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s->draw_framebuffer);
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s->read_framebuffer);
    gl.kivo_glGetIntegerv(GL_VIEWPORT, s->viewport);
    gl.kivo_glGetIntegerv(GL_CURRENT_PROGRAM, &s->program);
    gl.kivo_glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vertex_array);
    // Read through the integer query, which gives 0 or 1 per channel; the restore turns them back
    // into booleans.
    gl.kivo_glGetIntegerv(GL_COLOR_WRITEMASK, s->colour_mask);
    s->depth_test = gl.kivo_glIsEnabled(GL_DEPTH_TEST);
    s->blend = gl.kivo_glIsEnabled(GL_BLEND);
    s->cull = gl.kivo_glIsEnabled(GL_CULL_FACE);
    s->scissor = gl.kivo_glIsEnabled(GL_SCISSOR_TEST);
}

static void set_enabled(GLenum cap, GLboolean on)
{
    if (on)
        gl.kivo_glEnable(cap);
    else
        gl.kivo_glDisable(cap);
}

void render_restore_state(const RenderStateSave *s)
{
    // Draw and read framebuffers go back separately because a pass binds GL_FRAMEBUFFER, which
    // replaces both, and the two may have differed before.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)s->draw_framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)s->read_framebuffer);
    gl.kivo_glViewport(s->viewport[0], s->viewport[1], s->viewport[2], s->viewport[3]);
    gl.glUseProgram((GLuint)s->program);
    gl.glBindVertexArray((GLuint)s->vertex_array);
    gl.kivo_glColorMask(s->colour_mask[0] != 0, s->colour_mask[1] != 0, s->colour_mask[2] != 0, s->colour_mask[3] != 0);
    set_enabled(GL_DEPTH_TEST, s->depth_test);
    set_enabled(GL_BLEND, s->blend);
    set_enabled(GL_CULL_FACE, s->cull);
    set_enabled(GL_SCISSOR_TEST, s->scissor);
}

/* The plain state the full-screen passes draw with. */
static void plain_pass_state(void)
{
    // Call this after render_save_state: it overwrites states that the save has to capture first.
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The core profile draws nothing without a bound vertex array, even when the vertices take no
    // attributes.
    gl.glBindVertexArray(render_empty_vertex_array());
}

/* A failed program is built again at most once per 3D pass: a draw
 * cannot print a compile log for every model. */
typedef struct ProgramSlot {
    GLuint program;
    uint32_t failed_serial; /* pass of the last failure, 0 none */
} ProgramSlot;

// Builds the program on first use and returns 1 while it exists. After a failure in pass 7,
// further calls in pass 7 return 0 without compiling, and the first call in pass 8 tries again.
static int program_ready(ProgramSlot *slot, const char *fragment_text)
{
    if (slot->program)
        return 1;
    if (slot->failed_serial != 0 && slot->failed_serial == render_pass.serial)
        return 0;
    slot->program = render_build_fullscreen(fragment_text);
    if (!slot->program) {
        // Serial 0 is stored as 1, because 0 in this field means that no build has failed.
        slot->failed_serial = render_pass.serial ? render_pass.serial : 1;
        return 0;
    }
    return 1;
}

// Works on the active texture unit and leaves the texture bound there. The NULL data reserves
// storage with undefined contents, so the texture has to be drawn before it is sampled.
static void half_float_texture(GLuint texture, int width, int height, GLint wrap_s)
{
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, NULL);
    // With level 0 alone, the default minifying filter, which expects mipmaps, would leave the
    // texture incomplete.
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_s);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

/* ---- the cloud cache ---- */

typedef struct CloudCache {
    ProgramSlot slot;
    GLuint framebuffer;
    GLuint textures[CLOUD_KINDS];
    // Uniform locations in the cloud program, looked up once by cloud_objects.
    GLint sun, sun_color, sky_color, seconds, night, origin, baked, kind, size;
    // Set after the first finished bake; until then the key and the textures mean nothing.
    int valid;
    // The inputs of the last bake, laid out as cloud_key writes them.
    float key[CLOUD_KEY_FLOATS];
    uint32_t renders[CLOUD_KINDS]; /* times each kind was drawn, for the tests */
} CloudCache;

static CloudCache cloud;

static int cloud_objects(void)
{
    CloudCache *c = &cloud;
    // The framebuffer is created last, so a nonzero name also says that the locations and textures
    // are ready. A failed program build returns before anything else is made, and a later call can
    // start over.
    if (c->framebuffer)
        return 1;
    if (!program_ready(&c->slot, render_cloud_fragment_text))
        return 0;
    GLuint p = c->slot.program;
    c->sun = gl.glGetUniformLocation(p, "u_sun_direction");
    c->sun_color = gl.glGetUniformLocation(p, "u_sun_color");
    c->sky_color = gl.glGetUniformLocation(p, "u_sky_color");
    c->seconds = gl.glGetUniformLocation(p, "u_sky_seconds");
    c->night = gl.glGetUniformLocation(p, "u_night_sky");
    c->origin = gl.glGetUniformLocation(p, "origin");
    c->baked = gl.glGetUniformLocation(p, "baked_cloud");
    c->kind = gl.glGetUniformLocation(p, "kind");
    c->size = gl.glGetUniformLocation(p, "size");
    gl.kivo_glGenTextures(CLOUD_KINDS, c->textures);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    // The sky kinds run once round the horizon in u, where 0 and 1 are the same azimuth, so
    // repeating lets the filter blend across the seam. The shadow is a flat square of ground whose
    // opposite edges are unrelated, so it clamps.
    for (int k = 0; k < CLOUD_KINDS; k++)
        half_float_texture(c->textures[k], cloud_sizes[k][0], cloud_sizes[k][1],
                           k == CLOUD_SHADOW ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    gl.glGenFramebuffers(1, &c->framebuffer);
    return 1;
}

// Quantises the inputs that change all the time, so that small changes give an identical key. The
// bake reads its uniforms from this key and not from the draw, which keeps the textures and the
// key in step.
static void cloud_key(const ModelDraw *d, float key[CLOUD_KEY_FLOATS])
{
    memcpy(key, d->sun_direction, 3 * sizeof(float));
    memcpy(key + 3, d->sun_color, 3 * sizeof(float));
    memcpy(key + 6, d->sky_color, 3 * sizeof(float));
    // Rounds down to a fifteenth of a second: 10.1 s gives floor(151.5) / 15, about 10.067, and
    // holds until the next step.
    key[9] = floorf(d->sky_seconds * 15.0f) / 15.0f;
    // floorf rounds toward minus infinity, so cells stay equally wide across zero: x = 5000 gives
    // 4096 and x = -1 gives -2048. The camera lies less than 2048 units past the origin on each
    // axis, which leaves over 2048 units of the 8192-unit shadow square around it.
    key[10] = floorf(d->cam[0] / 2048.0f) * 2048.0f;
    key[11] = floorf(d->cam[2] / 2048.0f) * 2048.0f;
}

// Expects the cloud program in use, its other uniforms set and the cache's framebuffer bound; it
// sets just what differs between kinds.
static void cloud_render(int kind)
{
    CloudCache *c = &cloud;
    const int *size = cloud_sizes[kind];
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c->textures[kind], 0);
    gl.kivo_glViewport(0, 0, size[0], size[1]);
    gl.glUniform1i(c->kind, kind);
    gl.glUniform2f(c->size, (float)size[0], (float)size[1]);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    c->renders[kind]++;
}

// Returns 1 when the textures match this draw, baking them first if needed, and 0 when the cache
// does not apply or its program cannot be built. On 0 the old textures and key stay as they were.
int render_update_cloud_cache(const ModelDraw *draw)
{
    CloudCache *c = &cloud;
    if (!draw || !render_settings.night_sky || draw->daylight == 0 || render_switch_leads_one(RENDER_SW_CLOUD_REFERENCE))
        return 0;
    float key[CLOUD_KEY_FLOATS];
    cloud_key(draw, key);
    // The keys are compared as bytes, so a NaN input equals itself and does not force a bake on
    // each call. A hit returns before any GL call.
    if (c->valid && memcmp(key, c->key, sizeof key) == 0)
        return 1;
    if (!cloud_objects())
        return 0;
    RenderStateSave save;
    render_save_state(&save);
    plain_pass_state();
    gl.glUseProgram(c->slot.program);
    gl.glUniform3fv(c->sun, 1, key);
    gl.glUniform3fv(c->sun_color, 1, key + 3);
    gl.glUniform3fv(c->sky_color, 1, key + 6);
    gl.glUniform1f(c->seconds, key[9]);
    gl.glUniform1i(c->night, 1);
    gl.glUniform2f(c->origin, key[10], key[11]);
    gl.glUniform1i(c->baked, RENDER_UNIT_CLOUD_VOLUME);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, c->framebuffer);
    /* no texture being drawn into may sit on a unit while it is */
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_CLOUD_VOLUME);
    // Binding 0 takes last bake's textures off their units; sampling a texture while it is the
    // render target is undefined in GL.
    gl.kivo_glBindTexture(GL_TEXTURE_2D, 0);
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_CLOUD_SHADOW);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, 0);
    // True when the camera entered another grid cell and nothing else changed, which costs one
    // draw in place of three.
    int only_origin = c->valid && memcmp(key, c->key, CLOUD_KEY_SKY * sizeof(float)) == 0;
    if (only_origin) {
        cloud_render(CLOUD_SHADOW);
    } else {
        cloud_render(CLOUD_VOLUME);
        cloud_render(CLOUD_SHADOW);
        // The sky pass samples the volume, so the volume must be drawn first. It can be bound now
        // because the shadow draw has replaced it as the framebuffer's attachment.
        gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_CLOUD_VOLUME);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, c->textures[CLOUD_VOLUME]);
        cloud_render(CLOUD_SKY);
    }
    // Detaches the last target, so that no cache texture is still attached when later draws sample
    // it.
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    render_restore_state(&save);
    // The state restore does not cover textures, so the volume and shadow are bound here for the
    // draws that follow, and unit 0 is left active.
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_CLOUD_VOLUME);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, c->textures[CLOUD_VOLUME]);
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_CLOUD_SHADOW);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, c->textures[CLOUD_SHADOW]);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    // Recorded after the draws, so the early returns above cannot mark a bake as done.
    memcpy(c->key, key, sizeof key);
    c->valid = 1;
    return 1;
}

void render_cloud_textures(RenderCloudTextures *out)
{
    // The names are 0 until the first bake. The origin is that of the last bake, not of the
    // current camera, and a reader needs it to find its texel: u = (x - origin) / 8192 + 0.5, so x
    // = 5120 with origin 4096 gives 0.625.
    out->volume = cloud.textures[CLOUD_VOLUME];
    out->shadow = cloud.textures[CLOUD_SHADOW];
    out->sky = cloud.textures[CLOUD_SKY];
    out->origin[0] = cloud.key[10];
    out->origin[1] = cloud.key[11];
}

void render_cloud_cache_counts(uint32_t out[3])
{
    // Copies CLOUD_KINDS counters in enum order, so `out` must hold three.
    memcpy(out, cloud.renders, sizeof cloud.renders);
}

/* ---- the linear environment ---- */

typedef struct LinearEnvironment {
    ProgramSlot slot;
    GLint image;
    GLuint framebuffer, texture;
    int width, height; /* of the texture */
    int valid;
    // The four key members describe the source last decoded. The name alone is not enough, since
    // an image can change under the same name; the generation covers that.
    GLuint key_texture;
    uint32_t key_generation;
    int key_width, key_height;
} LinearEnvironment;

static LinearEnvironment linear_env;

int render_update_linear_environment(const ModelDraw *draw)
{
    LinearEnvironment *e = &linear_env;
    const RenderPass *p = &render_pass;
    if (!draw || !render_settings.modern_lighting || !draw->modern || !draw->daylight)
        return 0;
    // A reflection texture takes precedence over the environment image, and the size must come
    // from the same choice because the decode copies texel for texel.
    GLuint source = p->reflection_texture ? p->reflection_texture : p->env_texture;
    int w = p->reflection_texture ? p->reflection_width : p->env_width;
    int h = p->reflection_texture ? p->reflection_height : p->env_height;
    if (!source || w <= 0 || h <= 0 || render_switch_leads_one(RENDER_SW_REFLECTION_REFERENCE))
        return 0;
    if (e->valid && e->key_texture == source && e->key_generation == p->env_generation && e->key_width == w &&
        e->key_height == h)
        return 1;
    if (!program_ready(&e->slot, render_linear_environment_fragment_text))
        return 0;
    // Made once; later calls reuse the same names, and the storage follows further down when the
    // size is known.
    if (!e->framebuffer) {
        e->image = gl.glGetUniformLocation(e->slot.program, "environment");
        gl.glGenFramebuffers(1, &e->framebuffer);
        gl.kivo_glGenTextures(1, &e->texture);
    }
    RenderStateSave save;
    render_save_state(&save);
    plain_pass_state();
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_LINEAR_ENVIRONMENT);
    // The result of the last decode must leave its unit before it becomes the render target.
    gl.kivo_glBindTexture(GL_TEXTURE_2D, 0);
    // Storage is allocated anew when the source size changes; the texture name stays the same, so
    // names handed out earlier remain usable.
    if (w != e->width || h != e->height) {
        gl.kivo_glActiveTexture(GL_TEXTURE0);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, e->texture);
        gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, NULL);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        e->width = w;
        e->height = h;
    }
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_ENVIRONMENT_SOURCE);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, source);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, e->framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e->texture, 0);
    gl.kivo_glViewport(0, 0, w, h);
    gl.glUseProgram(e->slot.program);
    // A sampler uniform takes the unit number, not the texture name.
    gl.glUniform1i(e->image, RENDER_UNIT_ENVIRONMENT_SOURCE);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    render_restore_state(&save);
    // Texture bindings are outside the restored state, so the result is put on its unit here for
    // the shading that follows.
    gl.kivo_glActiveTexture(GL_TEXTURE0 + RENDER_UNIT_LINEAR_ENVIRONMENT);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, e->texture);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    e->key_texture = source;
    e->key_generation = p->env_generation;
    e->key_width = w;
    e->key_height = h;
    e->valid = 1;
    return 1;
}

int render_sky_programs_built(void)
{
    return cloud.slot.program != 0 || linear_env.slot.program != 0;
}

GLuint render_linear_environment_texture(void)
{
    // Gives 0 before the first decode. Nothing clears `valid` afterwards, so the last decode is
    // still returned when a later update answers 0; go by the update's result to know whether it
    // is current.
    return linear_env.valid ? linear_env.texture : 0;
}
