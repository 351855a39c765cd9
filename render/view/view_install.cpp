/*
 * view_install.cpp: a loaded scene taken over by the main thread: every
 * model uploaded to the GPU (models without textures of their own share
 * those of the car body or the first gadget model), the car slots set up,
 * the CPU copies no longer needed freed; and the way back, for the next
 * load and the view's end.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* The orbit camera's focal length: a 40-degree half angle over 224 rows. */
const float VIEW_ORBIT_HALF_ANGLE = 0.34906587f;
const float VIEW_ORBIT_DISTANCE = 6.5f;
const float VIEW_ORBIT_SEARCH = 2.0f;

/* A model with another's texture list, for an upload that shares that
 * model's GPU textures; the copy owns nothing. */
AssetModel with_textures_of(const AssetModel *model, const AssetModel *owner)
{
    // A shallow copy: the triangles still belong to the model and the textures to the owner, so
    // the result may be uploaded but must not be freed.
    AssetModel copy = *model;
    copy.textures = owner->textures;
    copy.texture_count = owner->texture_count;
    return copy;
}

GpuModel *upload_sharing(const AssetModel *model, const AssetModel *owner, GpuModel *share)
{
    // A failed upload of the owner arrives here as a null share, so whatever depends on it comes
    // out null too and is not uploaded with wrong textures.
    if (!model || !owner || !share)
        return NULL;
    AssetModel copy = with_textures_of(model, owner);
    return render_upload_model_shared(&copy, share);
}

/* The triangles of a model that `keep` accepts, as a new triangle array
 * in a copy that owns only that array (null when none or out of memory). */
AssetModel *filtered_copy(const AssetModel *model, int32_t limit, int (*keep)(const AssetTriangle *, const void *),
                          const void *data)
{
    // Zeroed memory lets the fail path free the triangles whether or not they were allocated, and
    // starts triangle_count at 0 for the packing loop.
    AssetModel *copy = (AssetModel *)calloc(1, sizeof(AssetModel));
    // The limit keeps only the leading triangles: with a limit of 300 and a model of 500,
    // triangles 300 to 499 are not even offered to keep.
    int32_t count = limit < model->triangle_count ? limit : model->triangle_count;
    if (!copy || count <= 0)
        goto fail;
    copy->triangles = (AssetTriangle *)malloc(sizeof(AssetTriangle) * (size_t)count);
    if (!copy->triangles)
        goto fail;
    for (int32_t i = 0; i < count; i++)
        if (keep(&model->triangles[i], data))
            copy->triangles[copy->triangle_count++] = model->triangles[i];
    copy->triangle_capacity = count;
    copy->record_count = model->record_count;
    // The texture list is borrowed from the model, which is why free_filtered_copy frees the
    // triangles and the struct but nothing else.
    copy->textures = model->textures;
    copy->texture_count = model->texture_count;
    // When keep rejects every triangle the copy is dropped and null returned, so callers treat an
    // empty result like a failed allocation.
    if (copy->triangle_count > 0)
        return copy;
fail:
    if (copy)
        free(copy->triangles);
    free(copy);
    return NULL;
}

void free_filtered_copy(AssetModel *copy)
{
    if (copy)
        free(copy->triangles);
    free(copy);
}

/* Which turning parts were uploaded: triangles of part tag 5 + j with
 * part j uploaded turn with the steering and leave the body. */
int keep_unturned(const AssetTriangle *t, const void *data)
{
    const CarGpuSet *set = (const CarGpuSet *)data;
    // A triangle with tag 7 looks at variants[2]: uploaded, it leaves the body; not uploaded, it
    // stays, so a part that failed to upload is still drawn with the body. The variants must
    // therefore be settled before this filter runs.
    return !(t->level >= 5 && t->level < 5 + CAR_PARTS && set->variants[t->level - 5]);
}

/* The detailed body: neither the own wheels (tags 1..4) nor turning parts. */
int keep_body_only(const AssetTriangle *t, const void *data)
{
    return !(t->level >= 1 && t->level <= 4) && keep_unturned(t, data);
}

void upload_gadgets(RaceView *view, CourseGadgets *g)
{
    // Leaves the arrays null and the count 0, which view_release_scene_gpu and the drawing loops
    // read as no gadgets.
    if (!g || g->kind_count <= 0 || !g->models)
        return;
    uint32_t count = (uint32_t)g->kind_count;
    view->gadget_models = (GpuModel **)calloc(count, sizeof(GpuModel *));
    view->gadget_shadow_models = (GpuModel **)calloc(count, sizeof(GpuModel *));
    if (!view->gadget_models || !view->gadget_shadow_models) {
        free(view->gadget_models);
        free(view->gadget_shadow_models);
        view->gadget_models = view->gadget_shadow_models = NULL;
        return;
    }
    // Set only once both arrays exist, since other code uses this count as the bound for indexing
    // them.
    view->gadget_model_count = count;
    AssetModel *first = g->models[0];
    // Model 0 is the texture owner. If it is missing or its upload fails, upload_sharing returns
    // null for all the other kinds and for the shadow models.
    if (first)
        view->gadget_models[0] = render_upload_model(first);
    for (uint32_t i = 1; i < count; i++)
        view->gadget_models[i] = upload_sharing(g->models[i], first, view->gadget_models[0]);
    for (uint32_t i = 0; g->shadow_models && i < count; i++)
        view->gadget_shadow_models[i] = upload_sharing(g->shadow_models[i], first, view->gadget_models[0]);
    // The CPU models go only after both upload loops, because each shared upload reads the first
    // model's texture list. For the same reason model 0 is skipped here and freed last.
    for (uint32_t i = 0; i < count; i++) {
        if (g->shadow_models) {
            asset_free_model(g->shadow_models[i]);
            g->shadow_models[i] = NULL;
        }
        if (i > 0) {
            asset_free_model(g->models[i]);
            g->models[i] = NULL;
        }
    }
    asset_free_model(first);
    g->models[0] = NULL;
}

void set_orbit(RaceView *view, const CourseScene *s)
{
    view->orbit_yaw = 0.0f;
    view->orbit_distance = VIEW_ORBIT_DISTANCE;
    // 224 divided by the tangent of 0.349 radians (20 degrees) gives a focal length of about 615.
    view->orbit_focal = 224.0f / tanf(VIEW_ORBIT_HALF_ANGLE);
    uint8_t point[16];
    asset_runway_point(&s->runway, 0, point);
    float p[3];
    memcpy(p, point, sizeof p);
    float ground = 0.0f;
    // The query starts 2 units above the first runway point, so ground slightly higher than the
    // point can still be found; when there is none, the point's own height is used.
    view->orbit_height = asset_runway_height(&s->runway, p[0], p[2], p[1] + VIEW_ORBIT_SEARCH, &ground) ? ground : p[1];
}

void upload_figures(CourseScene *s)
{
    for (int i = 0; i < s->figure_count; i++) {
        FigureCacheEntry *e = &s->figures[i];
        if (e->whole_model)
            e->whole_gpu = render_upload_model(e->whole_model);
        // The whole model lends its textures to the parts if it was uploaded. Otherwise the first
        // part that uploads becomes the owner: if part 0 fails and part 1 succeeds, parts 2 onward
        // share part 1's textures.
        AssetModel *owner = e->whole_gpu ? e->whole_model : NULL;
        GpuModel *share = e->whole_gpu;
        for (int b = 0; b < VIEW_FIGURE_BONES; b++) {
            if (!e->part_models[b])
                continue;
            e->part_gpu[b] = share ? upload_sharing(e->part_models[b], owner, share)
                                   : render_upload_model(e->part_models[b]);
            if (!share && e->part_gpu[b]) {
                owner = e->part_models[b];
                share = e->part_gpu[b];
            }
        }
        /* a shared upload reads the owner's textures: free the owner last */
        for (int b = 0; b < VIEW_FIGURE_BONES; b++)
            if (e->part_gpu[b] && e->part_models[b] != owner) {
                // A part whose upload failed is not freed and keeps its CPU model.
                asset_free_model(e->part_models[b]);
                e->part_models[b] = NULL;
            }
        // Finds something only when a part was the owner; a whole model that owned the textures is
        // freed just below.
        for (int b = 0; b < VIEW_FIGURE_BONES; b++)
            if (e->part_gpu[b] && e->part_models[b] == owner) {
                asset_free_model(e->part_models[b]);
                e->part_models[b] = NULL;
            }
        if (e->whole_gpu) {
            asset_free_model(e->whole_model);
            e->whole_model = NULL;
        }
    }
}

} // namespace

// Uploads one car into a slot. The set must be empty on entry, as its pointers are overwritten
// without being freed; view_install_scene releases the slots first. The order inside matters: the
// body comes first because parts and wheels share its textures, and the turning parts are settled
// before any filtered body is made.
void view_upload_car(CarGpuSet *set, const CarModel *car)
{
    if (!set || !car || !car->body)
        return;
    set->body = render_upload_model(car->body);
    if (car->detail1)
        set->body_second = render_upload_model(car->detail1);
    if (car->shadow)
        set->shadow = render_upload_model(car->shadow);
    if (car->detail3)
        set->ambient_shadow = render_upload_model(car->detail3);
    // The strength is the highest vertex alpha of the shadow model: alphas of 0.2, 0.6 and 0.4
    // give 0.6. Without a shadow model it stays 0.
    set->shadow_strength = 0.0f;
    for (int32_t t = 0; car->shadow && t < car->shadow->triangle_count; t++)
        for (const AssetVertex &v : car->shadow->triangles[t].v)
            if (v.alpha > set->shadow_strength)
                set->shadow_strength = v.alpha;

    int turning = 0;
    for (int j = 0; j < CAR_PARTS; j++) {
        set->variants[j] = upload_sharing(car->parts[j], car->body, set->body);
        turning += set->variants[j] != NULL;
    }
    if (turning) {
        // The turning parts are now models of their own, so the body is rebuilt without their
        // triangles; otherwise a fixed copy would show beneath each turned part.
        AssetModel *rest = filtered_copy(car->body, car->body->triangle_count, keep_unturned, set);
        GpuModel *body = rest ? render_upload_model_shared(rest, set->body) : NULL;
        free_filtered_copy(rest);
        if (body) {
            // The old body goes only once its replacement exists, since the replacement was
            // uploaded from its textures. The swap relies on shared textures outliving the model
            // they came from.
            render_free_model(set->body);
            set->body = body;
        } else {
            // Without a reduced body the full one stays, so the variants are dropped to keep the
            // parts from being drawn twice. Clearing them also makes keep_body_only leave those
            // triangles in the detailed body below.
            for (GpuModel *&v : set->variants) {
                render_free_model(v);
                v = NULL;
            }
        }
    }

    // Inverted limits, so the first vertex replaces both; a body without triangles keeps min above
    // max.
    for (int k = 0; k < 3; k++) {
        set->bounds_min[k] = 1e30f;
        set->bounds_max[k] = -1e30f;
    }
    // Measured on the CPU body, which still has its wheels and turning parts, so the bounds do not
    // depend on which body was uploaded.
    for (int32_t t = 0; t < car->body->triangle_count; t++)
        for (const AssetVertex &v : car->body->triangles[t].v)
            for (int k = 0; k < 3; k++) {
                set->bounds_min[k] = fminf(set->bounds_min[k], v.position[k]);
                set->bounds_max[k] = fmaxf(set->bounds_max[k], v.position[k]);
            }

    if (car->extra)
        set->extra = render_upload_model(car->extra);
    if (car->body_triangle_count > 0) {
        AssetModel *detailed = filtered_copy(car->body, car->body_triangle_count, keep_body_only, set);
        // Null when nothing is left after filtering; view_draw_car_lamp_shadow then casts the
        // whole body instead.
        set->body_without_wheels = detailed ? render_upload_model_shared(detailed, set->body) : NULL;
        free_filtered_copy(detailed);
    }
    for (int k = 0; k < CAR_WHEELS; k++) {
        if (car->wheel_models[k])
            set->tyres[k] = render_upload_model(car->wheel_models[k]);
        set->wheels[k] = upload_sharing(car->own_wheels[k], car->body, set->body);
        set->wheel_overlays[k] = upload_sharing(car->own_wheels_marked[k], car->body, set->body);
    }
}

void view_release_slot_gpu(CarGpuSet *set)
{
    if (!set)
        return;
    GpuModel *models[] = {set->body, set->body_second, set->shadow, set->ambient_shadow, set->extra,
                          set->body_without_wheels};
    for (GpuModel *m : models)
        render_free_model(m);
    for (int k = 0; k < 4; k++) {
        render_free_model(set->tyres[k]);
        render_free_model(set->wheels[k]);
        render_free_model(set->wheel_overlays[k]);
    }
    for (GpuModel *m : set->variants)
        render_free_model(m);
    // Clears the bounds and the shadow strength along with the pointers, so releasing the same
    // slot again frees nothing twice.
    memset(set, 0, sizeof *set);
}

void view_release_scene_gpu(RaceView *view)
{
    if (!view)
        return;
    for (uint32_t i = 0; i < view->gadget_model_count; i++) {
        render_free_model(view->gadget_models[i]);
        render_free_model(view->gadget_shadow_models[i]);
    }
    free(view->gadget_models);
    free(view->gadget_shadow_models);
    view->gadget_models = view->gadget_shadow_models = NULL;
    view->gadget_model_count = 0;
    // The figures' GPU models hang on the scene, not on the view, so this must run before
    // view_free_scene. The scene is null before the first install.
    CourseScene *s = view->scene;
    for (int i = 0; s && i < s->figure_count; i++) {
        FigureCacheEntry *e = &s->figures[i];
        render_free_model(e->whole_gpu);
        e->whole_gpu = NULL;
        for (GpuModel *&m : e->part_gpu) {
            render_free_model(m);
            m = NULL;
        }
    }
    for (GpuModel *&m : view->course_models) {
        render_free_model(m);
        m = NULL;
    }
    view_free_reflections(view);
    view_free_strike_meshes(view);
    view_free_film_gadgets(view);
    render_free_model(view->map_model);
    render_free_model(view->reflection_model);
    view->map_model = view->reflection_model = NULL;
    for (CarGpuSet &set : view->car_gpu)
        view_release_slot_gpu(&set);
    render_free_quad_texture(view->particle_texture);
    view->particle_texture = NULL;
    for (uint32_t *&t : view->emitter_textures) {
        render_free_quad_texture(t);
        t = NULL;
    }
}

void view_install_scene(RaceView *view, CourseScene *s)
{
    // The old scene's GPU models are released while the scene still exists, then the scene itself;
    // from here on the view owns the new one.
    view_release_scene_gpu(view);
    view_free_scene(view->scene);
    view->scene = s;
    view->gadget_set = -1;

    upload_gadgets(view, s->gadgets);
    if (s->gadgets)
        printf("course objects: %u models, %u placements, %u sections\n", view->gadget_model_count,
               (unsigned)s->gadgets->list.instance_count, (unsigned)s->gadgets->list.section_count);
    else
        printf("course objects: 0 models, 0 placements, 0 sections\n");

    set_orbit(view, s);

    // The order is that of course_models, which other code indexes by number:
    // view_draw_lamp_shadows takes 0 for the world and 2 for the caster.
    AssetModel *course[7] = {s->world_model,     s->sky_model,       s->caster_model,   s->scenery_model,
                             s->sheen_models[0], s->sheen_models[1], s->sheen_models[2]};
    for (int i = 0; i < 7; i++)
        view->course_models[i] = course[i] ? render_upload_model(course[i]) : NULL;
    if (s->map_model) {
        view->map_model = render_upload_model(s->map_model);
        asset_free_model(s->map_model);
        s->map_model = NULL;
    }
    if (s->reflection_model)
        view->reflection_model = render_upload_model(s->reflection_model);

    view_upload_car(&view->car_gpu[0], s->cars[0]);
    if (s->particle_texture_count > 0)
        view->particle_texture = render_create_quad_texture(&s->particle_textures[0]);
    // Source texture 0 is passed over: with three textures, slots 0 and 1 get sources 1 and 2 and
    // the rest stay null.
    for (int k = 0; k < 8; k++)
        if (s->emitter_texture_count > k + 1)
            view->emitter_textures[k] = render_create_quad_texture(&s->emitter_textures_src[k + 1]);

    memset(view->player.spin, 0, sizeof view->player.spin);
    memset(view->player.wheel_overlay, 0, sizeof view->player.wheel_overlay);
    // Zeroed slots have shown at 0, so no field car is cast from a pose of the previous scene.
    memset(view->field_slots, 0, sizeof view->field_slots);
    for (int slot = 1; slot < VIEW_SLOT_COUNT; slot++)
        view_upload_car(&view->car_gpu[slot], s->cars[slot]);
    upload_figures(s);

    // Printed before the loop below frees the world model, whose triangle count it reads.
    printf("course: world=%d triangles, %d grid positions\n", s->world_model ? s->world_model->triangle_count : 0,
           (int)s->runway.point_count);
    fflush(stdout);
    AssetModel **cpu[7] = {&s->world_model,     &s->sky_model,       &s->caster_model,   &s->scenery_model,
                           &s->sheen_models[0], &s->sheen_models[1], &s->sheen_models[2]};
    // Only models that reached the GPU lose their CPU copy; the array must keep the same order as
    // the upload list above.
    for (int i = 0; i < 7; i++)
        if (view->course_models[i]) {
            asset_free_model(*cpu[i]);
            *cpu[i] = NULL;
        }
    if (view->reflection_model) {
        asset_free_model(s->reflection_model);
        s->reflection_model = NULL;
    }
}

void view_unload(RaceView *view)
{
    // Comes before the null check, so the renderer's lamp list is emptied even without a view.
    render_set_car_lamp_list(NULL, 0);
    if (!view)
        return;
    // The stored frames hold driver slots that point at the scene's figures, so they must not be
    // used once the scene is freed.
    view->snapshots_valid = 0;
    view->state_saved = 0;
    view_release_scene_gpu(view);
    view_free_scene(view->scene);
    view->scene = NULL;
    view->player.shown = 0;
    view->player.has_body = 0;
    view_free_driving_lines(view);
}
