/*
 * view_scene.cpp: building a course scene in system memory, on a loader
 * thread: the course file with its surface, vision lists and models, the
 * environment values, the particle textures, the cars of the request and
 * their seated drivers. Nothing here touches GL; the car and figure
 * services are the models subsystem's, reached through its hooks.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"
#include "ui/data/ui_data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* Course-file header offsets. */
const size_t CRS_VISION_LISTS = 8, CRS_CASTER = 20, CRS_SKY = 84, CRS_SCENERY = 88, CRS_REFLECTION = 92,
             CRS_PARTICLES = 104, CRS_EMITTERS = 156;

// Bit 15 is 0x8000 and bit 19 is 0x80000, both tested in the environment block's flag word.
const int ENV_FLAG_NIGHT = 1 << 15, ENV_FLAG_SECOND_NIGHT = 1 << 19;

// Reads a little-endian header word, or 0 when it would run past the end of the file. With a size
// of 90, offset 88 needs 92 bytes and yields 0. Callers take 0 as an absent section, so a short
// header and a missing section look alike.
uint32_t header_u32(const CourseScene *s, size_t at)
{
    return at + 4 <= s->course_size ? plat_read_u32le(s->course_file + at) : 0;
}

/* The Tex1 set whose file offset is at header offset `at`; a count below
 * 1 keeps no array. */
int read_tex1(const CourseScene *s, size_t at, AssetTexture **out)
{
    *out = NULL;
    uint64_t offset = header_u32(s, at);
    // The offset is compared with the size before the subtraction, since these are unsigned and a
    // larger offset would wrap round to a huge remainder. At least 16 bytes must remain before the
    // tag is compared.
    if (offset == 0 || offset >= s->course_size || s->course_size - offset < 16 ||
        memcmp(s->course_file + offset, "Tex1", 4) != 0)
        return 0;
    int count = asset_decode_tex1(s->course_file + offset, s->course_size - offset, out);
    if (count < 1) {
        *out = NULL;
        return 0;
    }
    return count;
}

/* The car-light variant the spec tables load cars with. */
int car_light_variant(const CourseScene *s, int mode)
{
    const uint8_t *block = NULL;
    size_t block_size = 0;
    // Mode 1 uses variant 0 whatever the course says, and so does a course without the environment
    // block.
    if (mode == 1 || !view_env_find(s->course_file, (size_t)s->course_size, 20, &block, &block_size))
        return 0;
    uint32_t flags = plat_read_u32le(block + ENV_FLAGS);
    // The second night flag is tested first and wins when both are set: flags of 0x88000 give 2,
    // 0x8000 alone gives 1.
    if (flags & ENV_FLAG_SECOND_NIGHT)
        return 2;
    return (flags & ENV_FLAG_NIGHT) ? 1 : 0;
}

/* Photo scenes show their map picture upright: the ground plane turned
 * to the picture plane. */
void turn_to_picture_plane(AssetModel *model)
{
    for (int32_t t = 0; t < model->triangle_count; t++)
        for (AssetVertex &v : model->triangles[t].v) {
            // y must be taken from z before z is flattened, or every vertex would end at height 0.
            // A point (3, 0, -5) becomes (3, 5, 0).
            v.position[1] = -v.position[2];
            v.position[2] = 0.0f;
        }
}

// Fails when the scene block cannot be read or lies outside the file. A block without a map
// picture, or with one that does not load, still succeeds and leaves map_model null.
int load_photo_map(CourseScene *s)
{
    const ViewModelHooks *h = view_model_hooks();
    uint64_t model_offset = 0, block_offset = 0, block_size = 0;
    if (!h->photo_read_scene_block ||
        !h->photo_read_scene_block(h->user, s->course_file, s->course_size, &model_offset, &block_offset,
                                   &block_size) ||
        block_offset > s->course_size || block_size > s->course_size - block_offset)
        return 0;
    // The model offset counts from the start of the block, and 0 means there is no model. A block
    // at 1000 with a model offset of 64 is read from file offset 1064.
    if (model_offset != 0 && model_offset < block_size) {
        uint64_t at = block_offset + model_offset;
        s->map_model = asset_load_course_model(s->course_file + at, s->course_size - at, NULL);
        if (s->map_model)
            turn_to_picture_plane(s->map_model);
    }
    return 1;
}

// Opens up to three lists, whose offsets are at header bytes 8, 12 and 16. An offset of 0 skips
// that list, but a bad one fails the whole scene. The world model must be loaded first, because
// its record count is passed to the list reader.
int load_vision_lists(CourseScene *s)
{
    for (uint32_t i = 0; i < 3; i++) {
        uint64_t offset = header_u32(s, CRS_VISION_LISTS + 4 * i);
        if (offset == 0)
            continue;
        if (offset >= s->course_size ||
            !asset_open_vision_list(&s->vision_lists[i], s->course_file + offset, s->course_size - offset,
                                    s->world_model->record_count)) {
            printf("invalid course vision list %u\n", i);
            fflush(stdout);
            return 0;
        }
    }
    return 1;
}

// Slot 0 is the request's own car; slot n takes entry n - 1 of the field arrays, so slot 3 reads
// field_codes[2]. The mode then picks the builder. A missing hook gives NULL for that slot instead
// of trying another builder.
CarModel *build_car(DiscVolume *disc, CarSpecTables *tables, const ViewLoadRequest *r, int slot, int field_size)
{
    const ViewModelHooks *h = view_model_hooks();
    const char *code = slot == 0 ? r->car : r->field_codes[slot - 1];
    int32_t colour = slot == 0 ? r->colour : r->field_colours[slot - 1];
    const char *wheel = slot == 0 ? r->wheel : r->field_wheels[slot - 1];
    const char *wing = slot == 0 ? r->wing : r->field_wings[slot - 1];
    // Wheel geometry and model codes are indexed by the slot itself, not by slot - 1 like the
    // field arrays. A mode 2 slot without a geometry set falls through to the ordinary field
    // builder.
    if (r->mode == 2 && r->geometry_set[slot])
        return h->model_build_car_fitted ? h->model_build_car_fitted(h->user, disc, tables, code, colour, field_size,
                                                                     slot, wheel, wing, r->wheel_geometry[slot],
                                                                     r->model_codes[slot])
                                         : NULL;
    if (r->mode == 1 && slot == 0)
        return h->model_build_car_single ? h->model_build_car_single(h->user, disc, tables, code, colour, wheel, wing)
                                         : NULL;
    return h->model_build_car_in_field
               ? h->model_build_car_in_field(h->user, disc, tables, code, colour, field_size, slot, wheel, wing)
               : NULL;
}

void load_cars(DiscVolume *disc, CourseScene *s, const ViewLoadRequest *r)
{
    const ViewModelHooks *h = view_model_hooks();
    // Without the spec tables no car is built. view_build_scene accepts that in mode 0 only.
    if (!h->model_open_specdb)
        return;
    CarSpecTables *tables = h->model_open_specdb(h->user, disc);
    if (!tables)
        return;
    int variant = car_light_variant(s, r->mode);
    // The count includes slot 0, so a field_count of 5 gives a size of 6 and slots 0 to 5.
    int field_size = r->field_count + 1;
    for (int slot = 0; slot <= r->field_count; slot++) {
        const char *code = slot == 0 ? r->car : r->field_codes[slot - 1];
        // An empty code leaves its slot null and the later cars keep their own slot numbers.
        if (!code[0])
            continue;
        if (h->model_set_light_variant)
            h->model_set_light_variant(h->user, tables, variant);
        s->cars[slot] = build_car(disc, tables, r, slot, field_size);
    }
    for (int slot = 0; slot <= r->field_count; slot++)
        figure_load_driver(disc, s, s->cars[slot], slot);
    // Mode 1 drops this model from the one car in slot 0. The pointer is cleared because the car
    // is released later and must not still refer to freed memory.
    if (r->mode == 1 && s->cars[0]) {
        asset_free_model(s->cars[0]->detail3);
        s->cars[0]->detail3 = NULL;
    }
    if (h->model_close_specdb)
        h->model_close_specdb(h->user, tables);
}

// These textures are optional: every failure returns quietly, with the scene's pointer and count
// still zero from its allocation.
void load_car_environment(DiscVolume *disc, CourseScene *s)
{
    uint64_t size = 0, entry_size = 0;
    uint8_t *package = (uint8_t *)disc_read_file(disc, "/projects/arcade/US/CarRoot.gpb", &size);
    if (!package)
        return;
    // The entry is freed separately from the package, which is no longer needed once the entry has
    // been read out. Despite its png name the entry is decoded as a Tex1 set.
    uint8_t *entry = ui_package_read(package, size, "image/arcade/car/env0.png", &entry_size);
    free(package);
    if (!entry)
        return;
    AssetTexture *textures = NULL;
    int count = asset_decode_tex1(entry, entry_size, &textures);
    free(entry);
    if (count >= 1) {
        s->car_env_textures = textures;
        s->car_env_texture_count = count;
    }
}

/* The figure entry of a source, made when the cache has room and the
 * model parses with at most one whole-body skinned part. */
FigureCacheEntry *figure_entry(DiscVolume *disc, CourseScene *s, const CarModel *car, const char *source)
{
    // Cars with the same source share one entry, so a figure used by several slots is parsed once.
    for (int i = 0; i < s->figure_count; i++)
        if (strcmp(s->figures[i].source, source) == 0)
            return &s->figures[i];
    const ViewModelHooks *h = view_model_hooks();
    if (s->figure_count >= VIEW_FIGURE_CACHE || !h->figure_parse_mdls)
        return NULL;
    uint64_t size = 0;
    // The driver's file comes first; the data held by the car is used when there is no path or the
    // read fails. Only the file's bytes belong to this function, which is why owned is kept apart
    // from bytes.
    uint8_t *owned = car->driver_path ? (uint8_t *)disc_read_file(disc, car->driver_path, &size) : NULL;
    const uint8_t *bytes = owned;
    if (!bytes) {
        bytes = car->driver_data;
        size = car->driver_size;
    }
    if (!bytes) {
        free(owned);
        return NULL;
    }
    DriverFigure *figure = h->figure_parse_mdls(h->user, bytes, size);
    ViewFigureCounts counts = {};
    if (!figure || !h->figure_read_counts || !h->figure_read_counts(h->user, figure, &counts) ||
        counts.whole_count > 1) {
        if (figure && h->figure_free)
            h->figure_free(h->user, figure);
        free(owned);
        return NULL;
    }
    // The entry is claimed only after the figure has passed its checks, so a rejected figure takes
    // no room in the cache. The array was zeroed when allocated, so models not loaded below stay
    // null.
    FigureCacheEntry *e = &s->figures[s->figure_count++];
    snprintf(e->source, sizeof e->source, "%s", source);
    e->driver_figure = figure;
    e->counts = counts;
    if (counts.whole_count == 1)
        e->whole_model = asset_load_skinned_model(bytes, size, counts.whole_first, NULL);
    for (int b = 0; b < VIEW_FIGURE_BONES; b++) {
        if (counts.bone_kind[b] != 1)
            continue;
        e->part_models[b] = asset_load_skinned_model(bytes, size, counts.bone_part[b], NULL);
    }
    free(owned);
    return e;
}

} // namespace

// Gives one slot its figure and, if possible, a seated pose. It returns nothing because a car may
// go without a driver: on an early return the slot is left as it was, and when only the seating
// fails it keeps the figure but posed is not set.
void figure_load_driver(DiscVolume *disc, CourseScene *s, const CarModel *car, int slot)
{
    if (!s || !car || (!car->driver_path && !car->driver_data) || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return;
    char source[VIEW_FIGURE_SOURCE];
    // The path, or the car's label when there is no path, is the cache key, so two pathless cars
    // with equal labels share a figure.
    snprintf(source, sizeof source, "%s", car->driver_path ? car->driver_path : car->label);
    FigureCacheEntry *e = figure_entry(disc, s, car, source);
    if (!e)
        return;
    DriverSlot *d = &s->drivers[slot];
    // The slot borrows the cache entry. The cache is allocated once at full size and not moved, so
    // the pointer holds until the scene is freed.
    d->figure = e;
    int has_model = e->whole_model != NULL;
    for (AssetModel *m : e->part_models)
        has_model |= m != NULL;
    int seated = 0;
    const ViewModelHooks *h = view_model_hooks();
    if (has_model && h->figure_init_pose && h->figure_seat_from_car && h->figure_solve_seated_pose) {
        // The steps run in this order because the solver reads the seat and works on the pose that
        // the first two calls fill. The chain stops at the first failure.
        seated = h->figure_init_pose(h->user, e->driver_figure, d->pose) &&
                 h->figure_seat_from_car(h->user, &car->info, d->seat) &&
                 h->figure_solve_seated_pose(h->user, &car->info, d->seat, d->pose, d->bone_matrices);
        // A palette is composed only when the figure has palette slots. If it is needed and cannot
        // be made, the driver counts as not seated.
        if (seated && e->counts.palette_slots > 0)
            seated = h->figure_compose_palette &&
                     h->figure_compose_palette(h->user, e->driver_figure, d->bone_matrices, d->palette);
        if (seated) {
            d->posed = 1;
            float steer[3];
            // The steer angle and the adjacent pair of floats are copied out of the seat block as
            // raw bits, without assuming its element type.
            memcpy(steer, &d->seat[VIEW_SEAT_STEER], sizeof steer[0]);
            memcpy(&steer[1], &d->seat[VIEW_SEAT_PAIR], 2 * sizeof steer[0]);
            d->steer_angle = steer[0];
            d->seat_pair[0] = steer[1];
            d->seat_pair[1] = steer[2];
        }
    }
    printf("race driver: %s source=%s seated=%d slots=%u\n", car->label, source, seated, e->counts.palette_slots);
    fflush(stdout);
}

CourseGadgets *view_load_gadgets(const RunwayView *runway)
{
    return race_build_course_gadgets(runway, 1);
}

// Takes ownership of course_file, which is freed on every failure, including a null request, so
// the caller must not free it. The ok flag gates each stage, and a failed stage falls through to
// one common release at the end.
CourseScene *view_build_scene(DiscVolume *disc, uint8_t *course_file, uint64_t course_size, const ViewLoadRequest *r)
{
    CourseScene *s = (CourseScene *)calloc(1, sizeof(CourseScene));
    if (!s || !r) {
        free(course_file);
        free(s);
        return NULL;
    }
    s->course_file = course_file;
    s->course_size = course_size;
    s->figures = (FigureCacheEntry *)calloc(VIEW_FIGURE_CACHE, sizeof(FigureCacheEntry));
    s->drivers = (DriverSlot *)calloc(VIEW_SLOT_COUNT, sizeof(DriverSlot));
    int ok = s->figures && s->drivers && s->course_file && asset_open_runway(&s->runway, s->course_file, s->course_size);
    // Mode 1 needs its photo scene block and mode 0 at least one runway point. Other modes have no
    // check of their own here.
    if (ok && r->mode == 1)
        ok = load_photo_map(s);
    else if (ok && r->mode == 0)
        ok = s->runway.point_count > 0;
    // The world model is required, with at least one triangle. The vision lists come after it in
    // the same expression because they need its record count.
    if (ok) {
        uint64_t at = s->runway.mdls_offset;
        s->world_model = at < s->course_size ? asset_load_course_model(s->course_file + at, s->course_size - at, NULL)
                                             : NULL;
        ok = s->world_model && s->world_model->triangle_count > 0 && load_vision_lists(s);
    }
    if (ok) {
        const uint8_t *image = s->course_file;
        size_t size = (size_t)s->course_size;
        if (r->mode != 1)
            s->gadgets = view_load_gadgets(&s->runway);
        // The results of these reads are not tested: a course lacking one of these sections still
        // loads.
        s->sky_model = view_read_course_model(image, size, CRS_SKY);
        s->scenery_model = view_read_course_model(image, size, CRS_SCENERY);
        s->runway_grid = asset_build_runway_grid(&s->runway);
        view_env_read_lights(image, size, s);
        view_env_read_fog(image, size, s);
        view_env_read_sheen(image, size, s);
        view_env_read_car_light(image, size, s);
        view_env_read_sun(image, size, s);
        view_env_read_load_values(image, size, s);
        s->particle_texture_count = read_tex1(s, CRS_PARTICLES, &s->particle_textures);
        s->emitter_texture_count = read_tex1(s, CRS_EMITTERS, &s->emitter_textures_src);
        s->caster_model = view_read_course_model(image, size, CRS_CASTER);
        s->reflection_model = view_read_course_model(image, size, CRS_REFLECTION);
        if (r->car[0] || r->field_count > 0)
            load_cars(disc, s, r);
        // Mode 0 can do without cars; every other mode fails if slot 0 is empty.
        ok = r->mode == 0 || s->cars[0] != NULL;
    }
    if (ok && disc)
        load_car_environment(disc, s);
    for (int slot = 0; ok && slot < VIEW_SLOT_COUNT; slot++)
        if (s->cars[slot])
            s->car_lamp_counts[slot] = view_find_car_lamps(s->cars[slot]->body, s->car_lamps[slot]);
    if (!ok) {
        view_free_scene(s);
        return NULL;
    }
    return s;
}

CourseScene *view_load_scene(const ViewLoadRequest *r)
{
    if (!r || !r->course)
        return NULL;
    DiscVolume *disc = disc_open_volume(r->disc_path, NULL);
    if (!disc)
        return NULL;
    char path[160];
    snprintf(path, sizeof path, "/crs/%s", r->course);
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)disc_read_file(disc, path, &size);
    // The file passes to the scene here, so it is not freed in this function. The volume is closed
    // only after the build, which still reads cars, drivers and textures from it.
    CourseScene *s = file ? view_build_scene(disc, file, size, r) : NULL;
    disc_close_volume(disc);
    return s;
}

// Also releases half-built scenes from view_build_scene. The scene is zeroed on allocation, so
// whatever was not reached is null or has a count of 0.
void view_free_scene(CourseScene *s)
{
    if (!s)
        return;
    race_free_course_gadgets(s->gadgets);
    asset_free_runway_grid(s->runway_grid);
    AssetModel *models[] = {s->map_model,     s->world_model,      s->sky_model,          s->caster_model,
                            s->scenery_model, s->reflection_model, s->sheen_models[0],    s->sheen_models[1],
                            s->sheen_models[2]};
    for (AssetModel *m : models)
        asset_free_model(m);
    free(s->course_file);
    const ViewModelHooks *h = view_model_hooks();
    // Cars and figures were made through the model hooks, so they go back through them instead of
    // being freed directly.
    for (CarModel *car : s->cars)
        if (car && h->model_free_car)
            h->model_free_car(h->user, car);
    // The cache allocation itself may have failed, so the pointer is tested before the loop. Each
    // figure is freed once here, however many driver slots point to it.
    if (s->figures)
        for (int i = 0; i < s->figure_count; i++) {
            FigureCacheEntry *e = &s->figures[i];
            asset_free_model(e->whole_model);
            for (AssetModel *m : e->part_models)
                asset_free_model(m);
            if (e->driver_figure && h->figure_free)
                h->figure_free(h->user, e->driver_figure);
        }
    free(s->figures);
    free(s->drivers);
    asset_free_textures(s->car_env_textures, s->car_env_texture_count);
    asset_free_textures(s->particle_textures, s->particle_texture_count);
    asset_free_textures(s->emitter_textures_src, s->emitter_texture_count);
    free(s);
}
