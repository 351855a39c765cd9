/*
 * render_draw.cpp: one model drawn with the main program inside a 3D
 * pass. The draw sets the uniforms that depend on the draw once, culls
 * batches against the frustum (through the model's box tree when it has
 * one), merges runs of identical batches into one call, skips state and
 * texture changes that repeat the previous batch's, and reproduces each
 * batch's console state: blending, depth, colour mask, the alpha test
 * with its second pass for failing fragments, and the destination-alpha
 * test on a copy of the target.
 */
#include "render/render_local.h"

#include <math.h>
#include <string.h>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

/* The untextured colour factor of the vertex-colour mode: 128/255. */
#define UNTEXTURED_UNLIT 0.50196081f

// State of a single render_draw_model_ex call, zeroed at its start and handed from batch to batch.
// It remembers what was last set so that repeated work can be skipped.
typedef struct ModelDrawState {
    GpuModel *model;
    const ModelDraw *d;
    float planes[6][4];
    int culling;
    int tree;
    int skinned;
    float kx, ky;
    float spin_angle;
    const GpuBatch *previous; /* the last batch whose state was set, NULL = none */
    // Tells "nothing bound yet" apart from a batch without a texture, for which bound_record is
    // NULL as well.
    int texture_bound;
    GpuTexture *bound_record;
    GLuint bound_name;
    int framebuffers_read;
    GLint read_framebuffer, draw_framebuffer;
    // One slot reused for every spin result of the draw. Its address doesn't change, which is why
    // bound_name is compared along with bound_record.
    GpuTexture substitute;
    int cloud_cache, linear_environment; /* the daylight caches are valid for the draw */
} ModelDrawState;

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/* The batch box, moved by the bone palette for skinned draws. */
static void batch_box(const ModelDraw *d, const GpuBatch *b, int skinned, float lo[3], float hi[3])
{
    if (skinned) {
        render_skinned_box(b->box_min, b->box_max, b->bone_mask, b->weight_min, b->weight_max,
                           (const float(*)[16])d->palette, lo, hi);
        return;
    }
    memcpy(lo, b->box_min, 3 * sizeof(float));
    memcpy(hi, b->box_max, 3 * sizeof(float));
}

// Tests one batch against all six planes in model space; used where the box tree doesn't apply.
static int batch_in_frustum(const ModelDrawState *s, const GpuBatch *b)
{
    float lo[3], hi[3];
    batch_box(s->d, b, s->skinned, lo, hi);
    return render_box_in_frustum((const float(*)[4])s->planes, lo, hi);
}

// Gives the pixel rectangle as x0, y0, x1, y1 with exclusive ends. It starts as the whole
// viewport, and an early return leaves it so, which copies more than needed but not less.
void render_date_copy_rect(const ModelDraw *d, const GpuBatch *b, int skinned, int rect[4])
{
    const int *v = render_pass.viewport;
    rect[0] = v[0];
    rect[1] = v[1];
    rect[2] = v[0] + v[2];
    rect[3] = v[1] + v[3];
    if (render_switch_set(RENDER_SW_DATE_FULL))
        return;
    float kx = d->focal_x / 320.0f * render_pass.aspect;
    float ky = (d->focal_y > 0.0f ? d->focal_y : d->focal_x) / 224.0f;
    float lo[3], hi[3];
    batch_box(d, b, skinned && d->palette, lo, hi);
    float min_x = 1e30f, max_x = -1e30f, min_y = 1e30f, max_y = -1e30f;
    // The bits of corner choose the sides: corner 5 is binary 101 and takes the high x, the low y
    // and the high z.
    for (int corner = 0; corner < 8; corner++) {
        float p[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
        float w[3];
        for (int r = 0; r < 3; r++)
            w[r] = d->rot[r * 3] * p[0] + d->rot[r * 3 + 1] * p[1] + d->rot[r * 3 + 2] * p[2] + d->pos[r];
        // The mirror comes after the translation, in the same order that plane_into_model assumes.
        if (d->mirror)
            w[1] = -w[1];
        float e[3] = {w[0] - d->cam[0], w[1] - d->cam[1], w[2] - d->cam[2]};
        float depth = dot3(e, d->forward);
        float x = kx * dot3(e, d->right) / depth + d->jitter[0];
        float y = ky * dot3(e, d->up) / depth + d->jitter[1];
        // A corner at or behind the camera has no usable projection, so the full viewport stays.
        // The negated comparison also catches a depth that is not a number.
        if (!(depth > 0.001f) || !isfinite(x) || !isfinite(y))
            return;
        min_x = fminf(min_x, x);
        max_x = fmaxf(max_x, x);
        min_y = fminf(min_y, y);
        max_y = fmaxf(max_y, y);
    }
    // From the -1..1 range to pixels, widened by two pixels on each side. With a viewport at 0 and
    // 640 wide, x from -0.5 to 0.5 gives 158 to 482.
    float edges[4] = {(min_x + 1.0f) * 0.5f * (float)v[2] + (float)v[0] - 2.0f,
                      (min_y + 1.0f) * 0.5f * (float)v[3] + (float)v[1] - 2.0f,
                      (max_x + 1.0f) * 0.5f * (float)v[2] + (float)v[0] + 2.0f,
                      (max_y + 1.0f) * 0.5f * (float)v[3] + (float)v[1] + 2.0f};
    // Clamps each axis to the viewport. A box wholly off one side ends with both edges equal, an
    // empty rectangle that copy_destination_alpha doesn't blit.
    for (int axis = 0; axis < 2; axis++) {
        int low = v[axis], high = v[axis] + v[axis + 2];
        float first = edges[axis], last = edges[axis + 2];
        int a = low;
        if (first > (float)low && first < (float)high)
            a = (int)floorf(first);
        else if (first >= (float)high)
            a = high;
        int b = high;
        if (last > (float)a && last < (float)high)
            b = (int)ceilf(last);
        else if (last <= (float)a)
            b = a;
        rect[axis] = a;
        rect[axis + 2] = b;
    }
}

/* ---- per-draw uniforms ---- */

static void set_light_uniforms(const SceneLights *lights)
{
    const RenderMainUniforms *u = &render_main.u;
    int n = 0;
    // The count is clamped to 0..RENDER_MAX_LIGHTS because it is also the number of array elements
    // uploaded below. No lights at all counts as 0.
    if (lights)
        n = lights->light_count < 0 ? 0 : (lights->light_count > RENDER_MAX_LIGHTS ? RENDER_MAX_LIGHTS : lights->light_count);
    int measured;
    // The measuring switch can only lower the count, so it can't make the uploads read lights that
    // weren't supplied.
    if (render_switch_int(RENDER_SW_MEASURE_LIGHTS, &measured) && measured >= 0 && measured < n)
        n = measured;
    RenderPass *p = &render_pass;
    p->light_draws++;
    p->light_total += (uint32_t)n;
    if ((uint32_t)n > p->light_max)
        p->light_max = (uint32_t)n;
    gl.glUniform1i(u->u_nlights, n);
    if (n > 0) {
        gl.glUniform1i(u->u_local_lights, lights->local_lights);
        gl.glUniform1f(u->u_lvertex, lights->vertex_clamp);
        gl.glUniform3fv(u->u_ldir, n, &lights->directions[0][0]);
        gl.glUniform3fv(u->u_lamb, n, &lights->ambients[0][0]);
        gl.glUniform3fv(u->u_ldif, n, &lights->diffuses[0][0]);
        gl.glUniform3fv(u->u_lspe, n, &lights->speculars[0][0]);
        // A scale of zero means 1. render_draw_model_one_light depends on this, since it leaves
        // the field zeroed.
        gl.glUniform1f(u->u_lspec_scale, lights->spec_scale > 0.0f ? lights->spec_scale : 1.0f);
    } else {
        gl.glUniform1i(u->u_local_lights, 0);
        gl.glUniform1f(u->u_lvertex, 0.0f);
    }
}

// Leaves the given unit active. bind_batch_texture binds without choosing a unit, so
// set_draw_uniforms has to go back to unit 0 after its last use of this helper.
static void bind_unit(GLenum unit, GLuint texture)
{
    gl.kivo_glActiveTexture(GL_TEXTURE0 + unit);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
}

/* The sun's shadow receiver, the cloud cache, the linear environment and
 * the car lamps with their atlas. */
static void set_modern_uniforms(const ModelDrawState *s)
{
    const RenderMainUniforms *u = &render_main.u;
    const ModelDraw *d = s->d;
    const ShadowMap *receiver = render_get_shadow_receiver();
    gl.glUniform1i(u->u_shadow_map, RENDER_UNIT_SHADOW);
    // Shadows are received only in the normal pass, not by a draw that is itself a shadow, and
    // only when something was drawn into the map.
    if (receiver && receiver->draw_count > 0 && !d->shadow && d->pass_mode == 0) {
        // The filter setting is stored plus one because 0 means no shadow: filter 0 is sent as 1.
        gl.glUniform1i(u->u_shadow_on, render_settings.shadow_filter + 1);
        bind_unit(RENDER_UNIT_SHADOW, receiver->texture);
        gl.glUniformMatrix4fv(u->u_shadow_projection, 1, GL_FALSE, receiver->projection);
    } else {
        gl.glUniform1i(u->u_shadow_on, 0);
        bind_unit(RENDER_UNIT_SHADOW, 0);
    }

    gl.glUniform1i(u->u_cloud_cache, s->cloud_cache);
    if (s->cloud_cache) {
        RenderCloudTextures c;
        render_cloud_textures(&c);
        // The sky texture takes the place of the cloud volume on the same unit, but only at
        // daylight 2 or more with the sun direction's y above -0.12.
        int sky = d->daylight >= 2 && d->sun_direction[1] > -0.12f;
        bind_unit(RENDER_UNIT_CLOUD_VOLUME, sky ? c.sky : c.volume);
        bind_unit(RENDER_UNIT_CLOUD_SHADOW, c.shadow);
        gl.glUniform1i(u->u_cloud_volume, RENDER_UNIT_CLOUD_VOLUME);
        gl.glUniform1i(u->u_cloud_shadow, RENDER_UNIT_CLOUD_SHADOW);
        gl.glUniform2fv(u->u_cloud_origin, 1, c.origin);
    }
    gl.glUniform1i(u->u_linear_environment, s->linear_environment);
    gl.glUniform1i(u->u_environment_linear, RENDER_UNIT_LINEAR_ENVIRONMENT);
    if (s->linear_environment)
        bind_unit(RENDER_UNIT_LINEAR_ENVIRONMENT, render_linear_environment_texture());

    const RenderLampList *l = &render_lamps;
    // A count of 0 also drops the atlas below, so shadow draws and the other pass modes get
    // neither lamps nor lamp shadows.
    int lamps = render_switches.car_lamps && d->pass_mode == 0 && !d->shadow ? (int)l->count : 0;
    gl.glUniform1i(u->u_car_lamp_count, lamps);
    const LampShadowAtlas *atlas = lamps > 0 ? l->active_atlas : NULL;
    gl.glUniform1i(u->u_lamp_shadow_map, RENDER_UNIT_LAMP_SHADOW);
    if (atlas && atlas->map) {
        gl.glUniform1i(u->u_lamp_shadow_mask, (GLint)atlas->mask);
        bind_unit(RENDER_UNIT_LAMP_SHADOW, atlas->map->texture);
        // One matrix is uploaded per lamp, not per set bit of the mask, so the atlas matrices must
        // follow the order of the lamp list.
        gl.glUniformMatrix4fv(u->u_lamp_shadow_projection, lamps, GL_FALSE, &atlas->matrices[0][0]);
    } else {
        gl.glUniform1i(u->u_lamp_shadow_mask, 0);
        bind_unit(RENDER_UNIT_LAMP_SHADOW, 0);
    }
    if (lamps > 0) {
        gl.glUniform4fv(u->u_car_lamp_position, lamps, &l->position[0][0]);
        gl.glUniform4fv(u->u_car_lamp_direction, lamps, &l->direction[0][0]);
        gl.glUniform4fv(u->u_car_lamp_color, lamps, &l->color[0][0]);
    }
}

static void set_draw_uniforms(const ModelDrawState *s, const SceneLights *lights)
{
    const RenderMainUniforms *u = &render_main.u;
    const ModelDraw *d = s->d;
    const GpuModel *m = s->model;
    // The program must be current before the first glUniform call, including those in
    // set_light_uniforms and set_modern_uniforms.
    gl.glUseProgram(render_main.program);
    gl.glUniform1i(u->u_skinned, s->skinned);
    gl.glUniform1i(u->u_morph_color, (GLint)m->morph_color);
    float morph = 0.0f;
    // A morph amount that isn't finite counts as 0. Others are clamped to 0..1 before the model's
    // weight applies, so 1.5 gives exactly the weight.
    if (m->morph && isfinite(d->morph_amount))
        morph = fminf(fmaxf(d->morph_amount, 0.0f), 1.0f) * m->morph_weight;
    gl.glUniform1f(u->u_morph, morph);
    gl.glUniform1i(u->u_colorop, d->color_op);
    gl.glUniform3fv(u->u_colormul, 1, d->color_mul);
    gl.glUniform3fv(u->u_coloradd, 1, d->color_add);
    gl.glUniform1f(u->u_valpha, d->vertex_alpha_on ? d->vertex_alpha : 1.0f);
    // Uploads RENDER_MAX_BONES matrices whatever the model uses, so the palette must hold that
    // many. s->skinned already guarantees that it isn't NULL.
    if (s->skinned)
        gl.glUniformMatrix4fv(u->u_palette, RENDER_MAX_BONES, GL_FALSE, d->palette);
    set_light_uniforms(lights);

    gl.glBindVertexArray(m->vao);
    // rot is stored by rows, as its use in render_date_copy_rect shows, so GL is asked to
    // transpose it.
    gl.glUniformMatrix3fv(u->u_rot, 1, GL_TRUE, d->rot);
    gl.glUniform3fv(u->u_pos, 1, d->pos);
    gl.glUniform3fv(u->u_cam, 1, d->cam);
    gl.glUniform3fv(u->u_r, 1, d->right);
    gl.glUniform3fv(u->u_u, 1, d->up);
    gl.glUniform3fv(u->u_f, 1, d->forward);
    gl.glUniform2f(u->u_focal, s->kx, s->ky);
    gl.glUniform2fv(u->u_jitter, 1, d->jitter);

    // A near of zero or less becomes 0.2, and a far not beyond near becomes 20000. The depth
    // offset is added to both afterwards, which shifts the whole range instead of stretching it.
    float near = (d->near > 0.0f ? d->near : 0.2f) + d->depth_offset;
    float far = (d->far > d->near ? d->far : 20000.0f) + d->depth_offset;
    float clip[2];
    render_depth_clip(near, far, clip);
    gl.glUniform2fv(u->u_clip, 1, clip);

    // Shadow wins over unlit when a draw sets both: 2 is shadow, 1 unlit, 0 lit.
    gl.glUniform1i(u->u_mode, d->shadow ? 2 : (d->unlit ? 1 : 0));
    gl.glUniform1i(u->u_material_shading, render_switches.material_shading && !d->shadow && !d->unlit);
    gl.glUniform1i(u->u_skip_material_light, render_switch_set(RENDER_SW_MEASURE_SKIP_MATERIAL_LIGHT));

    set_modern_uniforms(s);
    gl.glUniform1i(u->u_hdr, video_hdr_scene_bound());
    gl.glUniform1i(u->u_daylight, d->daylight);
    gl.glUniform1i(u->u_authored_environment, d->authored_environment);
    gl.glUniform1f(u->u_sky_seconds, d->sky_seconds);
    gl.glUniform1i(u->u_night_sky, render_settings.night_sky);
    gl.glUniform1f(u->u_authored_night, d->authored_night);
    gl.glUniform3fv(u->u_sun_direction, 1, d->sun_direction);
    gl.glUniform3fv(u->u_sun_color, 1, d->sun_color);
    gl.glUniform3fv(u->u_sky_color, 1, d->sky_color);
    gl.glUniform3fv(u->u_haze_color, 1, d->haze_color);
    gl.glUniform1i(u->u_modern_lighting, render_settings.modern_lighting && d->modern && d->pass_mode == 0 && !d->shadow);
    gl.glUniform1i(u->u_measure_no_env, render_switch_set(RENDER_SW_MEASURE_NO_ENV));
    gl.glUniform1i(u->u_measure_no_spec, render_switch_set(RENDER_SW_MEASURE_NO_SPEC));
    // Without the switch the count is 32. With it, a positive number is taken as given, and a
    // missing or non-positive one gives 0.
    int samples = 32, value = 0;
    if (render_switch_set(RENDER_SW_MEASURE_GGX_SAMPLES))
        samples = render_switch_int(RENDER_SW_MEASURE_GGX_SAMPLES, &value) && value > 0 ? value : 0;
    gl.glUniform1i(u->u_measure_ggx_samples, samples);

    gl.glUniform1f(u->u_shadow_alpha, d->shadow_alpha > 0.0f ? d->shadow_alpha : 0.55f);
    gl.glUniform3fv(u->u_shadow_rgb, 1, d->shadow_rgb);
    gl.glUniform2fv(u->u_envk, 1, d->env_k);
    gl.glUniform1f(u->u_cscale, d->color_scale > 0.0f ? d->color_scale : 1.0f);
    gl.glUniform1f(u->u_untex, d->unlit ? UNTEXTURED_UNLIT : 1.0f);
    gl.glUniform1i(u->u_mirror, d->mirror);
    gl.glUniform3fv(u->u_grade_rgb, 1, d->grade_rgb);
    gl.glUniform3fv(u->u_grade, 1, d->grade);

    // The floor is turned into bytes: 0.25 gives 63.75, sent as a span of 191.25 above a floor of
    // 63.85. The span can't be negative while fog is on, so -1 can stand for no fog.
    float floor_byte = fminf(fmaxf(d->fog_floor * 255.0f, 0.0f), 255.0f);
    if (d->fog_on)
        gl.glUniform3f(u->u_fog, 255.0f - floor_byte, floor_byte + 0.1f, fmaxf(d->fog_start, 0.0f));
    else
        gl.glUniform3f(u->u_fog, -1.0f, 0.0f, 0.0f);

    gl.glUniform1i(u->u_tex, RENDER_UNIT_TEXTURE);
    gl.glUniform1i(u->u_dest, RENDER_UNIT_DEST);
    gl.glUniform1i(u->u_envtex, RENDER_UNIT_ENVIRONMENT);
    const RenderPass *p = &render_pass;
    bind_unit(RENDER_UNIT_DEST, p->date_texture);
    // A reflection texture replaces the pass's environment texture on the same unit, and the size
    // uniform has to change with it.
    if (p->reflection_texture) {
        bind_unit(RENDER_UNIT_ENVIRONMENT, p->reflection_texture);
        gl.glUniform2i(u->u_envsize, p->reflection_width, p->reflection_height);
    } else {
        bind_unit(RENDER_UNIT_ENVIRONMENT, p->env_texture);
        gl.glUniform2i(u->u_envsize, p->env_width, p->env_height);
    }
    // The batches bind their textures to whichever unit is active, so unit 0 must be selected when
    // this returns.
    gl.kivo_glActiveTexture(GL_TEXTURE0);
}

/* ---- rotational blur ---- */

static void prepare_spin(ModelDrawState *s)
{
    // Weakens the spin by how far the model's centre moved on screen, then makes the blurred
    // textures that batch_texture looks up later. It needs kx, ky, planes and culling to be set
    // already.
    const ModelDraw *d = s->d;
    GpuModel *m = s->model;
    float angle = d->spin_angle;
    float e[3] = {d->pos[0] - d->cam[0], d->pos[1] - d->cam[1], d->pos[2] - d->cam[2]};
    float depth = dot3(e, d->forward);
    if (depth > 0.0f) {
        float c[2] = {s->kx * dot3(e, d->right) / depth, s->ky * dot3(e, d->up) / depth};
        if (m->last_centre_valid) {
            float dx = c[0] - m->last_centre[0], dy = c[1] - m->last_centre[1];
            // The angle falls off exponentially with the movement, measured in the -1..1 screen
            // range: a shift of 0.1 keeps exp(-2), about 13.5 percent of it.
            angle *= expf(-20.0f * sqrtf(dx * dx + dy * dy));
        }
        // The centre is kept in the model, not in the draw, so the next draw of the same model is
        // compared with this one. A centre at or behind the camera leaves the old value in place.
        m->last_centre[0] = c[0];
        m->last_centre[1] = c[1];
        m->last_centre_valid = 1;
    }
    // Stored because batch_texture accepts a spin result only if it was made with this same angle.
    s->spin_angle = angle;
    if (!isfinite(angle))
        return;
    for (int32_t i = 0; i < m->batch_count; i++) {
        const GpuBatch *b = &m->batches[i];
        // Only batches with an alternate texture spin, and the texture that gets blurred is their
        // ordinary one.
        if (!b->alt_texture || b->texture < 0 || b->texture >= m->texture_count)
            continue;
        // Spares the blur for batches out of view. The box tree hasn't been walked yet at this
        // point, so each box is tested singly.
        if (s->culling && !batch_in_frustum(s, b))
            continue;
        render_spin_blur_texture(&m->textures[b->texture], (unsigned)d->spin_steps, angle);
    }
}

/* ---- per-batch uniforms ----
 *
 * The per-batch uniforms keep the value last given to the program; while
 * the pass caches state a value that is already there is not set again,
 * which spares the driver a constant upload before the draw. Only the
 * model draw sets these uniforms of the main program. */

enum { UNIFORM_COUNT = sizeof(RenderMainUniforms) / sizeof(GLint) };

// Values are kept as floats, also for integer uniforms, with room for the four components of the
// largest setter. The table outlives a single draw.
static float uniform_values[UNIFORM_COUNT][4];
// Zero at start, so the first value given to each uniform is always sent.
static uint8_t uniform_known[UNIFORM_COUNT];

// Returns 1 when the call can be spared, otherwise records the new value and returns 0; the caller
// must then really set it, or the table no longer matches the program.
static int uniform_unchanged(const GLint *field, const float *v, int n)
{
    // The slot is the field's position in render_main.u, so the pointer must lead into that struct
    // and the struct must consist of GLint locations only. The third field gets slot 2.
    size_t k = (size_t)(field - (const GLint *)&render_main.u);
    if (render_pass.state_caching && uniform_known[k] && memcmp(uniform_values[k], v, (size_t)n * sizeof(float)) == 0)
        return 1;
    // Recorded even while caching is off, so the table is still right when a later pass turns
    // caching on.
    memcpy(uniform_values[k], v, (size_t)n * sizeof(float));
    uniform_known[k] = 1;
    return 0;
}

// The setters take the address of the location, not its value, because the address identifies the
// slot in the table.
static void uniform_1i(const GLint *field, GLint a)
{
    const float v[1] = {(float)a};
    if (!uniform_unchanged(field, v, 1))
        gl.glUniform1i(*field, a);
}

static void uniform_2i(const GLint *field, GLint a, GLint b)
{
    const float v[2] = {(float)a, (float)b};
    if (!uniform_unchanged(field, v, 2))
        gl.glUniform2i(*field, a, b);
}

static void uniform_4i(const GLint *field, GLint a, GLint b, GLint c, GLint d)
{
    const float v[4] = {(float)a, (float)b, (float)c, (float)d};
    if (!uniform_unchanged(field, v, 4))
        gl.glUniform4i(*field, a, b, c, d);
}

static void uniform_1f(const GLint *field, float a)
{
    const float v[1] = {a};
    if (!uniform_unchanged(field, v, 1))
        gl.glUniform1f(*field, a);
}

static void uniform_2f(const GLint *field, float a, float b)
{
    const float v[2] = {a, b};
    if (!uniform_unchanged(field, v, 2))
        gl.glUniform2f(*field, a, b);
}

static void uniform_3f(const GLint *field, float a, float b, float c)
{
    const float v[3] = {a, b, c};
    if (!uniform_unchanged(field, v, 3))
        gl.glUniform3f(*field, a, b, c);
}

/* ---- per-batch state ---- */

static int same_state(const GpuBatch *a, const GpuBatch *b)
{
    // Must compare every batch field that draw_range applies only when the state is set. A field
    // added to set_batch_uniforms or set_cull_and_tests has to be added here too, or a batch would
    // inherit its predecessor's value. Textures are left out because bind_batch_texture does its
    // own check.
    return a->blend == b->blend && a->reflective == b->reflective && a->flat == b->flat &&
           a->specular_only == b->specular_only && a->lamp_variant == b->lamp_variant &&
           a->lamp_lens == b->lamp_lens && memcmp(a->state, b->state, RENDER_STATE_BYTES) == 0 &&
           a->fog_word == b->fog_word;
}

static void set_batch_uniforms(const ModelDrawState *s, const GpuBatch *b)
{
    const RenderMainUniforms *u = &render_main.u;
    const ModelDraw *d = s->d;
    uniform_1i(&u->u_lamp_lens, b->lamp_lens != 0 || b->lamp_variant == 2);
    // The low byte says whether the batch has its own fog colour; red, green and blue follow in
    // the higher bytes. 0x4080FF01 gives 255, 128 and 64, or about 1.0, 0.502 and 0.251 before
    // scaling.
    if (b->fog_word & 0xFF) {
        float scale = d->unlit ? (d->color_scale > 0.0f ? d->color_scale : 1.0f) : 1.0f;
        uniform_3f(&u->u_fogcol, (float)((b->fog_word >> 8) & 0xFF) / 255.0f * scale,
                   (float)((b->fog_word >> 16) & 0xFF) / 255.0f * scale, (float)((b->fog_word >> 24) & 0xFF) / 255.0f * scale);
    } else {
        uniform_3f(&u->u_fogcol, d->fog_color[0], d->fog_color[1], d->fog_color[2]);
    }
    // Shadow and unlit draws force the flat path whatever the batch says.
    uniform_1i(&u->u_flat, b->flat || d->shadow || d->unlit);
    uniform_1i(&u->u_specular_only, b->specular_only && !d->shadow);
    uniform_1i(&u->u_reflect, (GLint)b->reflective);
}

/* The texture record a batch draws with, NULL for none. */
static GpuTexture *batch_texture(ModelDrawState *s, const GpuBatch *b)
{
    GpuModel *m = s->model;
    const ModelDraw *d = s->d;
    // alt_texture counts from 1 so that 0 can mean none: a value of 3 selects texture 2. Exactly
    // one spin step shows the alternate texture; more steps show the blurred one.
    int index = d->spin_steps == 1 && b->alt_texture ? b->alt_texture - 1 : b->texture;
    if (index < 0 || index >= m->texture_count || !m->textures[index].name)
        return NULL;
    GpuTexture *t = &m->textures[index];
    // The spin result is used only if it was made with this step count and angle. If not, for
    // example because prepare_spin left the batch out, the plain texture is drawn.
    if (b->alt_texture && d->spin_steps > 1 && t->spin_steps == d->spin_steps && t->spin_angle == s->spin_angle &&
        t->spin_textures[1]) {
        /* the spin result: square, clamped, without console mip levels */
        s->substitute = *t;
        s->substitute.name = t->spin_textures[1];
        s->substitute.width = s->substitute.height = t->spin_size;
        s->substitute.tex_width = s->substitute.tex_height = t->spin_size;
        s->substitute.wrap_s = s->substitute.wrap_t = 1;
        s->substitute.scale = 1;
        s->substitute.mip_count = 0;
        // -1 matches no filtering setting, so bind_batch_texture sets the anisotropy on the spin
        // texture instead of trusting what was applied to the original.
        s->substitute.filter_applied = -1;
        s->substitute.default_anisotropy = 1.0f;
        return &s->substitute;
    }
    return t;
}

static void bind_batch_texture(ModelDrawState *s, GpuTexture *t)
{
    const RenderMainUniforms *u = &render_main.u;
    GLuint name = t ? t->name : 0;
    // Both the record and the GL name must match: two records can't be assumed to share sizes and
    // wrapping, and the substitute record can change its name while keeping its address.
    if (render_pass.state_caching && s->texture_bound && s->bound_record == t && s->bound_name == name) {
        render_pass.stats.textures_skipped++;
        return;
    }
    render_pass.stats.textures_bound++;
    s->texture_bound = 1;
    s->bound_record = t;
    s->bound_name = name;
    uniform_1i(&u->u_has_tex, t != NULL);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, name);
    // Without a texture only u_has_tex matters; the other texture uniforms keep their old values,
    // and the table keeps matching them.
    if (!t)
        return;
    // Wrap modes 0 and 1 are left to the hardware. Any higher mode on either axis turns the
    // filtering setting off for this texture.
    int hardware = t->wrap_s < 2 && t->wrap_t < 2;
    int filtering = render_settings.texture_filtering;
    uniform_1i(&u->u_filtering, hardware ? filtering : 0);
    // Anisotropy belongs to the texture object and stays with it, so it is set again only when the
    // setting has changed since it was last applied.
    if (hardware && filtering != t->filter_applied) {
        static const float levels[5] = {0.0f, 1.0f, 4.0f, 8.0f, 16.0f};
        // The setting indexes the table and must be within 0..4. Setting 3 asks for 8, which is
        // then limited to the texture's own maximum; setting 0 goes back to its default.
        float wanted = filtering == 0 ? t->default_anisotropy : levels[filtering];
        if (t->max_anisotropy > 1.0f)
            gl.kivo_glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fminf(t->max_anisotropy, wanted));
        t->filter_applied = filtering;
    }
    // Sizes and regions are in original texels and grow with the scale. The region's ends are
    // inclusive, so they are scaled as end + 1 and then reduced by one: 8..15 at scale 4 becomes
    // 32..63.
    uint32_t k = t->scale;
    uniform_2f(&u->u_texsize, (float)(k * (uint32_t)t->tex_width), (float)(k * (uint32_t)t->tex_height));
    uniform_2i(&u->u_size, (GLint)(k * (uint32_t)t->width), (GLint)(k * (uint32_t)t->height));
    uniform_2i(&u->u_wrap, t->wrap_s, t->wrap_t);
    uniform_4i(&u->u_region, (GLint)(k * t->region[0]), (GLint)(k * (t->region[1] + 1) - 1),
               (GLint)(k * t->region[2]), (GLint)(k * (t->region[3] + 1) - 1));
    uniform_1i(&u->u_cc, t->color_component);
    uniform_1i(&u->u_tfx, t->function);
    uniform_1i(&u->u_native, (GLint)t->native_alpha);
    // Sends the scale itself rather than a flag; 0 means that nearest sampling is off.
    uniform_1i(&u->u_nearest, t->nearest && !render_settings.texture_smoothing ? (GLint)k : 0);
    uniform_1i(&u->u_mip_count, t->mip_count);
    uniform_1i(&u->u_minify, t->minify);
}

static void set_cull_and_tests(const GpuBatch *b)
{
    const RenderMainUniforms *u = &render_main.u;
    uint8_t cull = b->state[RENDER_STATE_CULL];
    // Back and front refer to the winding that render_draw_model_ex chose for the whole draw, so a
    // mirrored model needs no special case here.
    if (cull == 1 || cull == 2) {
        gl.kivo_glEnable(GL_CULL_FACE);
        gl.kivo_glCullFace(cull == 1 ? GL_BACK : GL_FRONT);
    } else {
        gl.kivo_glDisable(GL_CULL_FACE);
    }
    uniform_1i(&u->u_atest, b->state[RENDER_STATE_ALPHA_TEST] != 0);
    // Only the low three bits choose the comparison, which gives eight functions. The reference
    // below is sent as a raw byte value, 0 to 255, not as a fraction.
    uniform_1i(&u->u_afunc, b->state[RENDER_STATE_ALPHA_FUNC] & 7);
    uniform_1f(&u->u_aref, (float)b->state[RENDER_STATE_ALPHA_REF]);
    uniform_1i(&u->u_date, b->state[RENDER_STATE_DATE] != 0);
    uniform_1i(&u->u_date_bit, b->state[RENDER_STATE_DATE_BIT] != 0);
}

/* The target's pixels under the batch copied into the destination-alpha
 * texture, through a resolve when the target is multisampled. */
static void copy_destination_alpha(ModelDrawState *s, const GpuBatch *b)
{
    RenderPass *p = &render_pass;
    // Asking GL for its bindings is done once per draw while state is cached. Without caching they
    // are read again for each copy.
    if (!s->framebuffers_read || !p->state_caching) {
        gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s->read_framebuffer);
        gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s->draw_framebuffer);
        s->framebuffers_read = 1;
    }
    // Created at first use and kept in the pass for later copies.
    if (!p->date_fbo)
        gl.glGenFramebuffers(1, &p->date_fbo);
    int r[4];
    render_date_copy_rect(s->d, b, s->skinned, r);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p->date_fbo);
    gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->date_texture, 0);
    // The target being drawn to becomes the source, while the destination-alpha texture is the
    // target of the blit.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)s->draw_framebuffer);
    // Source and destination rectangles are equal, so pixels keep their position and a
    // multisampled target can be resolved by the same call.
    if (r[2] > r[0] && r[3] > r[1])
        gl.glBlitFramebuffer(r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Both bindings must be restored before the batch is drawn, or its triangles would land in the
    // copy.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)s->read_framebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)s->draw_framebuffer);
}

static void set_colour_mask(const GpuBatch *b)
{
    // A mask byte of 255 blocks its channel; every other value lets it be written.
    const uint8_t *m = &b->state[RENDER_STATE_COLOR_MASK];
    gl.kivo_glColorMask(m[0] != 255, m[1] != 255, m[2] != 255, m[3] != 255);
}

// count is in vertices, so 36 adds 12 triangles to the statistics. The second pass for failing
// fragments goes through here too and is counted as well.
static void draw_triangles(int32_t first, int32_t count)
{
    gl.kivo_glDrawArrays(GL_TRIANGLES, first, count);
    render_pass.stats.draw_calls++;
    render_pass.stats.triangles += (uint32_t)count / 3;
}

/* Fragments that fail the alpha test drawn again with the writes the fail
 * mode keeps. */
static void draw_failing_fragments(const GpuBatch *b, int32_t count)
{
    // Fail mode 2 keeps only the depth write, mode 1 keeps colour and alpha, and other modes keep
    // colour without alpha. Modes other than 2 leave depth unwritten, and channels the batch masks
    // stay masked.
    const uint8_t *st = b->state;
    int fail = st[RENDER_STATE_ALPHA_FAIL];
    int depth_write = st[RENDER_STATE_DEPTH_WRITE] != 0;
    uniform_1i(&render_main.u.u_pass, 2);
    if (fail == 2 && depth_write) {
        render_apply_depth_test(st, 1);
        gl.kivo_glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
        render_apply_depth_test(st, 0);
        const uint8_t *m = &st[RENDER_STATE_COLOR_MASK];
        gl.kivo_glColorMask(fail != 2 && m[0] != 255, fail != 2 && m[1] != 255, fail != 2 && m[2] != 255,
                            fail == 1 && m[3] != 255);
    }
    draw_triangles(b->first, count);
}

/* Whether batch i may be drawn, counting what culling did. */
static int batch_visible(ModelDrawState *s, int32_t i)
{
    // The tree has already decided for all batches, so its answer is just looked up; the tests it
    // made are added to the statistics in render_draw_model_ex.
    if (s->tree) {
        if (s->model->tree.visible[i])
            return 1;
        render_pass.stats.batches_culled++;
        return 0;
    }
    if (!s->culling)
        return 1;
    render_pass.stats.visibility_tests++;
    if (batch_in_frustum(s, &s->model->batches[i]))
        return 1;
    render_pass.stats.batches_culled++;
    return 0;
}

// Same decision as batch_visible, but without counting a culled batch. A batch refused here ends
// the run and comes round again in draw_range, where batch_visible counts it once.
static int absorbable(ModelDrawState *s, int32_t i)
{
    if (s->tree)
        return s->model->tree.visible[i] != 0;
    if (!s->culling)
        return 1;
    render_pass.stats.visibility_tests++;
    return batch_in_frustum(s, &s->model->batches[i]);
}

// Draws batches lo to hi - 1 in order. The remembered state lives in s, so it carries over from
// one group's range to the next.
static void draw_range(ModelDrawState *s, int32_t lo, int32_t hi)
{
    GpuModel *m = s->model;
    const ModelDraw *d = s->d;
    RenderPass *p = &render_pass;
    int no_reflect = render_switch_set(RENDER_SW_NO_REFLECT), only_reflect = render_switch_set(RENDER_SW_ONLY_REFLECT);
    for (int32_t i = lo; i < hi; i++) {
        const GpuBatch *b = &m->batches[i];
        // Variant 1 is drawn only with the lamps off and variant 2 only with them on; other
        // batches are drawn either way.
        if ((b->lamp_variant == 1 && d->lamps_on) || (b->lamp_variant == 2 && !d->lamps_on))
            continue;
        if (!batch_visible(s, i))
            continue;
        int32_t count = b->count;
        // Runs are merged only in the normal pass and for unblended batches. A batch that needs a
        // second pass for failing fragments or its own copy of destination alpha must stay alone.
        int merges = p->batching && !s->skinned && d->pass_mode == 0 && !b->blend &&
                     (b->state[RENDER_STATE_ALPHA_FAIL] == 0 || !b->state[RENDER_STATE_ALPHA_TEST]) &&
                     !b->state[RENDER_STATE_DATE];
        if (merges)
            while (i + 1 < hi && i + 1 < b->run_end && absorbable(s, i + 1)) {
                // i moves on with the run while b stays at its first batch, whose state and start
                // are used for all. Batches of 30, 12 and 6 vertices become one call of 48, so
                // their vertices must follow one another.
                i++;
                count += m->batches[i].count;
                p->stats.batches_merged++;
            }
        if ((no_reflect && b->reflective) || (only_reflect && !b->reflective))
            continue;
        GpuTexture *t = batch_texture(s, b);
        // Pass modes 1 and 2 change masks, blending or depth after the state is set, so there the
        // previous batch's state can't be relied on and everything is set again.
        int set = !(p->state_caching && d->pass_mode == 0 && s->previous && same_state(s->previous, b));
        if (set) {
            p->stats.states_set++;
            set_batch_uniforms(s, b);
        } else {
            p->stats.states_skipped++;
        }
        bind_batch_texture(s, t);
        if (set)
            set_cull_and_tests(b);
        // The copy is needed for each such batch even when its state repeats, because the batches
        // before it may have changed the target.
        if (b->state[RENDER_STATE_DATE])
            copy_destination_alpha(s, b);
        // Mode 1 lays down depth only: blended batches are left out, and the colour mask is closed
        // for the rest.
        if (d->pass_mode == 1 && b->blend)
            continue;
        if (set) {
            render_apply_blend_state(b);
            uniform_1i(&render_main.u.u_pass, 1);
            render_apply_depth_test(b->state, b->state[RENDER_STATE_DEPTH_WRITE]);
            set_colour_mask(b);
            // Blended batches fade in the shader, and opaque ones through the blend constant
            // below, so the fade isn't applied twice.
            uniform_1f(&render_main.u.u_fade, d->pass_mode == 2 && b->blend ? d->fade : 1.0f);
        }
        s->previous = b;
        if (d->pass_mode == 1) {
            gl.kivo_glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        } else if (d->pass_mode == 2 && !b->blend) {
            // Mixes an opaque batch into the target by the fade: at 0.25 a quarter of the new
            // colour joins three quarters of the old. Alpha is replaced outright, and depth is
            // tested but not written.
            gl.kivo_glEnable(GL_BLEND);
            gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
            gl.kivo_glBlendColor(0.0f, 0.0f, 0.0f, d->fade);
            gl.glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ZERO);
            gl.kivo_glDepthFunc(render_depth_func_nearer(1));
            gl.kivo_glDepthMask(GL_FALSE);
        }
        draw_triangles(b->first, count);
        if (d->pass_mode == 0 && b->state[RENDER_STATE_ALPHA_TEST] && b->state[RENDER_STATE_ALPHA_FAIL] != 0) {
            draw_failing_fragments(b, count);
            // The second pass left its own pass number, depth state and colour mask behind.
            // Forgetting the previous batch makes the next one set them all again.
            s->previous = NULL;
        }
    }
}

// Low byte first, read bytewise so the list needs no alignment: 0x02 0x01 gives 258.
static uint16_t read_u16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

// Common path of all the model draws below. lights may be NULL; a missing model, draw or program
// means that nothing is drawn.
void render_draw_model_ex(GpuModel *model, const ModelDraw *draw, const SceneLights *lights)
{
    if (!model || !draw || !render_main.program)
        return;
    ModelDrawState s;
    memset(&s, 0, sizeof s);
    s.model = model;
    s.d = draw;
    // Both results must be known before set_draw_uniforms, which tells the program whether to read
    // the caches.
    s.cloud_cache = render_update_cloud_cache(draw);
    s.linear_environment = render_update_linear_environment(draw);
    s.kx = draw->focal_x / 320.0f * render_pass.aspect;
    s.ky = (draw->focal_y > 0.0f ? draw->focal_y : draw->focal_x) / 224.0f;
    // Skinning needs both a skinned model and a palette; with either missing, the model is drawn
    // as a static one.
    s.skinned = model->skinned && draw->palette;
    render_model_frustum_planes(draw, render_pass.aspect, s.planes);
    s.culling = !render_switch_set(RENDER_SW_DISABLE_CULL);
    s.spin_angle = draw->spin_angle;
    // Has to follow the lines above, since it projects with kx and ky and culls with the planes.
    if (draw->spin_steps > 1)
        prepare_spin(&s);
    set_draw_uniforms(&s, lights);
    gl.kivo_glEnable(GL_CULL_FACE);
    // A mirror and a flipped winding each reverse the triangles, so together they cancel out and
    // the front stays counter-clockwise.
    gl.kivo_glFrontFace((draw->mirror != 0) != (draw->flip_winding != 0) ? GL_CW : GL_CCW);

    if (draw->group_list) {
        // The list is a 16-bit count followed by that many 16-bit group numbers, drawn in list
        // order. The bytes 02 00 05 00 01 00 draw group 5, then group 1; numbers the model doesn't
        // have are passed over.
        uint16_t n = read_u16(draw->group_list);
        for (uint16_t k = 0; k < n; k++) {
            uint16_t id = read_u16(draw->group_list + 2 + 2 * (size_t)k);
            if (id < model->group_count)
                draw_range(&s, model->groups[id].first, model->groups[id].end);
        }
    } else {
        BatchTree *t = &model->tree;
        // The tree's boxes are those of the unposed model, so skinned draws test each batch with
        // its moved box instead. Group lists don't reach this point and also test singly.
        s.tree = s.culling && render_pass.spatial_visibility && t->batch_count && !s.skinned;
        if (s.tree) {
            // The walk doesn't write the entries of culled subtrees, so leftovers from the last
            // draw would show up as visible.
            memset(t->visible, 0, t->batch_count);
            t->node_tests = t->culled = 0;
            // The boxes are read straight out of the batch records, which requires box_max to
            // follow box_min directly in GpuBatch.
            render_cull_batch_tree(t, 0, (const float(*)[4])s.planes, (const uint8_t *)model->batches[0].box_min,
                                   sizeof(GpuBatch), 0, (uint32_t)model->batch_count, 63);
            render_pass.stats.visibility_tests += t->node_tests;
            render_pass.stats.tree_culled += t->culled;
        }
        draw_range(&s, 0, model->batch_count);
    }
    gl.kivo_glActiveTexture(GL_TEXTURE0);
}

// Draws with a light count of 0.
void render_draw_model(GpuModel *model, const ModelDraw *draw)
{
    render_draw_model_ex(model, draw, NULL);
}

void render_draw_model_lit(GpuModel *model, const ModelDraw *draw, const SceneLights *lights)
{
    render_draw_model_ex(model, draw, lights);
}

// The twelve floats are direction, ambient, diffuse and specular, three each. The zeroed remainder
// means no local lights, a vertex clamp of 0 and the default specular scale of 1.
void render_draw_model_one_light(GpuModel *model, const ModelDraw *draw, const float light[12])
{
    SceneLights l;
    memset(&l, 0, sizeof l);
    l.light_count = 1;
    memcpy(l.directions[0], light, 3 * sizeof(float));
    memcpy(l.ambients[0], light + 3, 3 * sizeof(float));
    memcpy(l.diffuses[0], light + 6, 3 * sizeof(float));
    memcpy(l.speculars[0], light + 9, 3 * sizeof(float));
    render_draw_model_ex(model, draw, &l);
}
