/*
 * car_build.cpp: building a CarModel from a car label: the model file and
 * colour list from the spec tables, the car file with its pattern file,
 * camera mounts, axle caps and exhausts, the body in the chosen colour
 * (with the lamp variant's own triangles marked), replacement textures,
 * attached parts, the wheel file and wing, posture and wheels, and the
 * further models. Every failure frees what was made and gives null.
 */
#include "models/car/car.h"
#include "models/car/car_local.h"
#include "models/driver/driver.h"

#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Row widths of the assembly's tables. */
enum {
    // Rows are accepted only when the returned width equals these values, so a table with another
    // layout counts as a missing row instead of being read at the wrong offsets.
    CAR_VARIATION_ROW = 8,
    VARIATION_ROW = 52,
    GENERIC_CAR_ROW = 24,
};

/* Longest model names: from the variation table, and as an override. */
#define CAR_TABLE_NAME_MAX 24
#define CAR_OVERRIDE_NAME_MAX 31

/* CAR4 fields the assembly reads itself. */
enum {
    // CAR4_ values count from the start of the file, HEADER_ values from the block that
    // CAR4_HEADER points to, and GEOMETRY_ values from the block that HEADER_GEOMETRY points to.
    // The _MIN values are the length needed to reach the last field read: two axle floats at 88
    // end at 96, and four wing floats at 208 end at 224.
    CAR4_HEADER = 16,
    CAR4_PATTERN = 28,
    CAR4_MOUNT_COUNT = 128,
    CAR4_MOUNT_TABLE = 132,
    CAR4_MOUNTS_MIN = 136,
    HEADER_GEOMETRY = 80,
    HEADER_AXLES = 88,
    HEADER_AXLES_MIN = 96,
    HEADER_WING_MIN = 84,
    GEOMETRY_WING = 208,
    GEOMETRY_WING_MIN = 224,
};

/* Everything one build carries between its steps. */
typedef struct CarBuild {
    DiscVolume *disc;
    const CarSpecTables *tables;
    CarModel *car;
    uint32_t id;          /* the car's id in the label index */
    int race;             /* race detail */
    int32_t paint;        /* paint variant of the chosen colour */
    // Owned by the build and freed at the end of model_build_car on success and failure alike.
    // append_pattern may move this buffer, so no pointer into it may be held across that call.
    uint8_t *file;        /* the car file */
    uint64_t size;
    char path[96];        /* of the car file */
    uint8_t *wheel;       /* the wheel file, or null */
    uint64_t wheel_size;
} CarBuild;

int car_name_is_path(const char *name)
{
    // Names are pasted into disc paths, where a separator would lead to another folder. The name
    // must not be null; callers rule that out first.
    return strchr(name, '/') || strchr(name, '\\');
}

static int label_is_none(const char *label, const char *none)
{
    return !label || !label[0] || strcmp(label, none) == 0;
}

/* Step 1: the car's id and the model file name of its variation row. */
static int find_model_name(const CarSpecTables *t, const char *label, uint32_t *out_id, char *out_name)
{
    uint32_t id;
    uint8_t row[CAR_SPEC_ROW_SIZE];
    // The lookups form a chain: label to car id, car id to a variation id, variation id to the row
    // holding the model name's string index. The same row buffer serves both reads, because the id
    // is taken out of it as an argument before the second call overwrites it.
    if (!db_label_to_id(t->label_index, t->label_index_size, label, &id) ||
        db_row_by_id(t->car_variation, t->car_variation_size, id, row, sizeof row) != CAR_VARIATION_ROW ||
        db_row_by_id(t->variation, t->variation_size, plat_read_u32le(row), row, sizeof row) != VARIATION_ROW)
        return 0;
    const char *name = db_string_by_index(t->strings, t->strings_size, plat_read_u32le(row));
    if (!name || strlen(name) > CAR_TABLE_NAME_MAX || car_name_is_path(name))
        return 0;
    *out_id = id;
    // Both outputs are written only after every lookup has passed, so a failed call leaves them as
    // they were.
    snprintf(out_name, CAR_MODEL_NAME_SIZE, "%s", name);
    return 1;
}

/* Step 3: every colour of the model in the variation table, by number. */
static void collect_colours(const CarSpecTables *t, CarModel *car)
{
    if (!t->variation || t->variation_size < 16)
        return;
    uint32_t rows = plat_read_u32le(t->variation + 8);
    // Each row needs at least 8 bytes after the 16-byte head. Dividing the size, instead of
    // multiplying the row count, cannot overflow: an 816-byte file admits at most 100 rows.
    if ((t->variation_size - 16) / 8 < rows)
        return;
    uint8_t row[CAR_SPEC_ROW_SIZE];
    for (uint32_t i = 0; i < rows && car->colour_count < CAR_COLOURS_MAX; i++) {
        // A row that does not decode to the expected width is passed over, and the remaining
        // colours are still collected.
        if (db_decode_row(t->variation, t->variation_size, i, row, sizeof row) != VARIATION_ROW)
            continue;
        const char *model = db_string_by_index(t->strings, t->strings_size, plat_read_u32le(row));
        if (!model || strcmp(model, car->model_name) != 0)
            continue;
        CarColour *c = &car->colours[car->colour_count++];
        // The number is what selects the paint later on; the name is only text, so a missing
        // string becomes an empty name and the colour stays.
        c->number = plat_read_u32le(row + 4);
        const char *name = db_string_by_index(t->strings, t->strings_size, plat_read_u32le(row + 12));
        snprintf(c->name, sizeof c->name, "%s", name ? name : "");
    }
    /* the game's exchange sort: each later smaller entry swaps in */
    for (uint32_t i = 0; i < car->colour_count; i++)
        for (uint32_t j = i + 1; j < car->colour_count; j++)
            if (car->colours[j].number < car->colours[i].number) {
                // Equal numbers can change their order here: 2a, 2b, 1 becomes 1, 2b, 2a, because
                // the swap sends 2a to the back. A stable sort could therefore make the same
                // colour index pick a different entry.
                CarColour swap = car->colours[i];
                car->colours[i] = car->colours[j];
                car->colours[j] = swap;
            }
}

/* Step 5: "menu", or "open" or "lod" by the car's open-model kind. */
static const char *model_folder(DiscVolume *disc, uint32_t id, int32_t car_count, int32_t *open_model)
{
    *open_model = 0;
    // Menu cars skip the table read, so a missing GENERIC_CAR row can only fail a race build,
    // through the null returned below.
    if (car_count <= 0)
        return "menu";
    uint8_t row[CAR_SPEC_ROW_SIZE];
    if (model_spec_row(disc, "GENERIC_CAR.dbt", id, row) != GENERIC_CAR_ROW)
        return NULL;
    // Kind 2 and above is open for any field size and kind 0 is not. Kind 1 depends on the field:
    // with 2 cars it gives "open", with 3 it gives "lod".
    uint8_t kind = row[20];
    *open_model = kind >= 2 || (kind == 1 && car_count < 3);
    return *open_model ? "open" : "lod";
}

/* Step 8: a pattern file beside a car file without its own patches goes
 * onto the end of the car image. */
static void append_pattern(CarBuild *b)
{
    // A non-zero pattern offset means the car file brings its own patches, and those take
    // precedence over the file beside it.
    if (b->size < 32 || memcmp(b->file, "CAR4", 4) != 0 || plat_read_u32le(b->file + CAR4_PATTERN) != 0)
        return;
    char path[sizeof b->path + 4];
    snprintf(path, sizeof path, "%s.pat", b->path);
    uint64_t size = 0;
    uint8_t *pattern = (uint8_t *)disc_read_file(b->disc, path, &size);
    // The pattern starts on the next 16-byte boundary: a 1000-byte car file puts it at 1008 with 8
    // zero bytes between, while a 1008-byte file needs no gap.
    uint64_t at = (b->size + 15) & ~(uint64_t)15;
    // The car file stores the pattern's position in 32 bits, hence the limit on the joined size. A
    // missing or unsuitable pattern is no error; the car is then built without it.
    if (pattern && size >= 32 && memcmp(pattern, "Pat0", 4) == 0 && at + size <= UINT32_MAX) {
        // The result goes into a separate pointer, because a failed realloc leaves the old block
        // valid and the build carries on with it.
        uint8_t *grown = (uint8_t *)realloc(b->file, at + size);
        if (grown) {
            memset(grown + b->size, 0, at - b->size);
            memcpy(grown + at, pattern, size);
            // Writing the offset into the car image is what lets later readers of the image find
            // the pattern; the appended bytes alone would go unnoticed.
            plat_write_u32le(grown + CAR4_PATTERN, (uint32_t)at);
            b->file = grown;
            b->size = at + size;
        }
    }
    free(pattern);
}

/* Step 9: the mount records that lie wholly in the file, up to 32. */
static void copy_camera_mounts(CarBuild *b)
{
    if (b->size < CAR4_MOUNTS_MIN || memcmp(b->file, "CAR4", 4) != 0)
        return;
    uint32_t count = plat_read_u32le(b->file + CAR4_MOUNT_COUNT);
    uint64_t at = plat_read_u32le(b->file + CAR4_MOUNT_TABLE);
    CarModel *car = b->car;
    // The model's own count, zero from calloc, serves as both cursor and result, so it is right
    // wherever the loop stops.
    while (car->camera_mount_count < count && car->camera_mount_count < CAR_CAMERA_MOUNTS_MAX) {
        uint64_t record = at + (uint64_t)car->camera_mount_count * sizeof(CarCameraMount);
        // Records lie back to back, so once one runs past the end, all later ones do too. Those
        // already copied are kept.
        if (!plat_range_ok(b->size, record, sizeof(CarCameraMount)))
            break;
        memcpy(&car->camera_mounts[car->camera_mount_count++], b->file + record, sizeof(CarCameraMount));
    }
}

/* The header block's offset when it leaves `length` bytes, else 0. */
static uint64_t header_block(const CarBuild *b, uint64_t length)
{
    if (b->size < 20)
        return 0;
    uint64_t header = plat_read_u32le(b->file + CAR4_HEADER);
    // Zero can mean "no block" because offset 0 is the start of the file itself. A non-zero result
    // guarantees that `length` bytes can be read from there, so callers do no further range checks
    // within that length.
    return header != 0 && plat_range_ok(b->size, header, length) ? header : 0;
}

/* Steps 10 and 11: axle caps (a non-finite one fails) and exhausts. */
static int copy_header_values(CarBuild *b)
{
    CarModel *car = b->car;
    uint64_t header = header_block(b, HEADER_AXLES_MIN);
    // Without a header block both values stay 0 from calloc and the build goes on; only a value
    // that is present but not finite stops it.
    if (header) {
        for (int a = 0; a < 2; a++) {
            car->axle_values[a] = plat_read_f32le(b->file + header + HEADER_AXLES + 4 * a);
            if (!isfinite(car->axle_values[a]))
                return 0;
        }
    }
    car->exhaust_total = (int32_t)asset_car4_record_count(b->file, b->size);
    // The comparison is unsigned, so a count too large for int32_t, which would show as negative,
    // is also cut to CAR_EXHAUSTS_MAX.
    uint32_t wanted = (uint32_t)car->exhaust_total < CAR_EXHAUSTS_MAX ? (uint32_t)car->exhaust_total : CAR_EXHAUSTS_MAX;
    uint32_t copied = asset_car4_copy_records(b->file, b->size, &car->exhausts[0][0], wanted);
    // All or nothing: if fewer records than wanted were copied, the count becomes 0, while
    // exhaust_total still holds the number the file reported.
    car->exhaust_count = copied == wanted ? (int32_t)copied : 0;
    return 1;
}

/* Step 12: the header and, when the car carries its own driver, a copy of
 * that model. */
static int read_driver(CarBuild *b, int32_t driver_slot)
{
    CarModel *car = b->car;
    // An unreadable header does not fail the build. The record is cleared so that nothing the
    // parser may have left in it is used, and the car gets neither a driver path nor driver data.
    if (!asset_parse_car4(b->file, b->size, &car->info)) {
        memset(&car->info, 0, sizeof car->info);
        return 1;
    }
    FigureModelChoice choice = figure_choose_model(&car->info, driver_slot, -1);
    car->driver_path = choice.path;
    if (choice.kind != FIGURE_MODEL_EMBEDDED)
        return 1;
    uint64_t at = car->info.second_model;
    uint64_t size = plat_read_u32le(b->file + at + 16);
    // The driver needs its own copy because the car file is freed when the build ends, while the
    // CarModel lives on. The car owns the copy, and model_free_car releases it.
    car->driver_data = (uint8_t *)malloc(size);
    if (!car->driver_data)
        return 0;
    memcpy(car->driver_data, b->file + at, size);
    car->driver_size = size;
    return 1;
}

/* ---- the variant's own triangles ---- */

/* What makes two triangles the same for the variant mark. */
static uint64_t triangle_key(const AssetTriangle *t)
{
    // A running xor-and-multiply hash in the FNV-1a manner. It only picks the starting slot;
    // same_triangle decides equality, so a collision costs extra probes and no wrong match. Both
    // functions must cover the same fields: one hashed here but not compared there could send
    // equal triangles to different slots.
    uint64_t h = 1469598103934665603ull;
    const uint8_t *p = (const uint8_t *)t->v;
    for (size_t i = 0; i < sizeof t->v; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    h = (h ^ (uint32_t)t->texture) * 1099511628211ull;
    h = (h ^ t->state_word) * 1099511628211ull;
    return (h ^ t->pass) * 1099511628211ull;
}

static int same_triangle(const AssetTriangle *a, const AssetTriangle *b)
{
    // Vertices are compared byte for byte, with no tolerance. That suits two decodes of the same
    // file, where an unchanged triangle is expected to come out identical.
    return memcmp(a->v, b->v, sizeof a->v) == 0 && a->texture == b->texture && a->state_word == b->state_word &&
           a->pass == b->pass;
}

/* Marks the body triangles (part tag 0) that the plain body lacks; the
 * plain body's triangles go into an open-addressed table first. */
static int mark_variant_triangles(AssetModel *body, const AssetModel *plain)
{
    uint64_t slots = 16;
    // The slot count is a power of two, so masking with slots - 1 replaces a modulo, and at least
    // twice the triangle count, so empty slots remain to end each probe. For 1000 triangles it
    // grows from 16 to 2048.
    while (slots < (uint64_t)plain->triangle_count * 2)
        slots *= 2;
    int32_t *table = (int32_t *)malloc(slots * sizeof(int32_t));
    if (!table)
        return 0;
    // Filling every byte with 0xFF makes each entry -1, the mark of an empty slot; real entries
    // are triangle indices from 0 up.
    memset(table, 0xFF, slots * sizeof(int32_t));
    for (int32_t i = 0; i < plain->triangle_count; i++) {
        uint64_t s = triangle_key(&plain->triangles[i]) & (slots - 1);
        // Linear probing: a taken slot passes the entry on to the next one, wrapping at the end.
        // Duplicate triangles simply take a slot each.
        while (table[s] >= 0)
            s = (s + 1) & (slots - 1);
        table[s] = i;
    }
    for (int32_t i = 0; i < body->triangle_count; i++) {
        AssetTriangle *t = &body->triangles[i];
        if (t->level != 0)
            continue;
        int found = 0;
        // The search follows the same probe order as the insertion and stops at a match or at the
        // first empty slot, which proves the triangle is not in the table.
        for (uint64_t s = triangle_key(t) & (slots - 1); table[s] >= 0 && !found; s = (s + 1) & (slots - 1))
            found = same_triangle(t, &plain->triangles[table[s]]);
        if (!found)
            t->zero = 1;
    }
    free(table);
    return 1;
}

/* Step 13: the body in the chosen colour with the tables' variant. */
static int decode_body(CarBuild *b, int wing_flag)
{
    CarModel *car = b->car;
    int32_t variant = b->tables->variant;
    car->body = asset_load_car_model(b->file, b->size, b->paint, wing_flag, variant);
    // A body that failed to decode still returns 1 here; build_from_file notices the null body
    // later and reports it as an empty car.
    if (!car->body || variant <= 0)
        return 1;
    AssetModel *plain = asset_load_car_model(b->file, b->size, b->paint, wing_flag, 0);
    // If the plain body cannot be decoded there is nothing to compare with, so the variant body is
    // kept unmarked. Only running out of memory for the table fails the step.
    int ok = !plain || mark_variant_triangles(car->body, plain);
    asset_free_model(plain);
    return ok;
}

/* ---- the rest of the body ---- */

/* Step 14a: the mod's high-resolution textures. */
static void apply_hires(CarBuild *b)
{
    char path[64];
    snprintf(path, sizeof path, "/car/hires/%s", b->car->model_name);
    uint64_t size = 0;
    void *pack = disc_read_file(b->disc, path, &size);
    if (!pack)
        return;
    // This runs before the wing is joined to the body, so the pack is applied to the body's
    // textures as decoded from the car file.
    int replaced = asset_apply_mht1(pack, size, b->car->body->textures, b->car->body->texture_count);
    fprintf(stderr, "showroom: %s: %d texture(s) at the mod's own size\n", b->car->model_name, replaced);
    free(pack);
}

/* Step 14c: the wheel file of a wheel label. */
static int read_wheel(CarBuild *b, const char *wheel)
{
    // No wheel label is a success that leaves b->wheel null. A label that names a wheel must be
    // readable, or the whole build fails.
    if (label_is_none(wheel, "w000"))
        return 1;
    if (car_name_is_path(wheel))
        return 0;
    char path[160];
    snprintf(path, sizeof path, "/wheel/%s/%s", b->race ? "lod" : "menu", wheel);
    b->wheel = (uint8_t *)disc_read_file(b->disc, path, &b->wheel_size);
    if (!b->wheel || b->wheel_size == 0) {
        fprintf(stderr, "showroom: missing wheel %s\n", path);
        return 0;
    }
    return 1;
}

/* Step 14d: the wing at the geometry block's mount. */
static int attach_wing(CarBuild *b, const char *wing)
{
    uint64_t header = header_block(b, HEADER_WING_MIN);
    uint64_t geometry = header ? plat_read_u32le(b->file + header + HEADER_GEOMETRY) : 0;
    // This is reached only for a real wing label, so a car file without a usable mount is a
    // failure here rather than a car without its wing.
    if (!geometry || !plat_range_ok(b->size, geometry, GEOMETRY_WING_MIN) || car_name_is_path(wing))
        return 0;
    AssetPlacement place;
    for (int k = 0; k < 3; k++)
        place.offset[k] = plat_read_f32le(b->file + geometry + GEOMETRY_WING + 4 * k);
    // The fourth float is the wing's size and is halved before use on all three axes: a stored 2.0
    // gives a scale of 1.0.
    float scale = plat_read_f32le(b->file + geometry + GEOMETRY_WING + 12) * 0.5f;
    place.scale[0] = place.scale[1] = place.scale[2] = scale;
    for (int k = 0; k < 3; k++)
        if (!isfinite(place.offset[k]) || !isfinite(scale))
            return 0;
    char path[160];
    snprintf(path, sizeof path, "/wing/%s/%s", b->race ? "lod" : "menu", wing);
    uint64_t size = 0;
    void *bytes = disc_read_file(b->disc, path, &size);
    AssetModel *model = bytes ? asset_load_model(bytes, size, 0, 0) : NULL;
    free(bytes);
    if (!model) {
        fprintf(stderr, "showroom: cannot decode wing %s\n", path);
        return 0;
    }
    int ok = asset_append_model_scaled(b->car->body, model, &place, 1);
    asset_free_model(model);
    return ok;
}

/* Step 14: everything that hangs on the decoded body. */
static int finish_body(CarBuild *b, const char *wheel, const char *wing, int wing_flag, const float (*geometry)[3])
{
    CarModel *car = b->car;
    apply_hires(b);
    // The parts are cut out before attach_wing adds to the body, so they hold none of the wing's
    // triangles. Menu cars leave all part slots null.
    if (b->race)
        for (int k = 0; k < car->body->part_count && k < CAR_PARTS; k++)
            car->parts[k] = asset_extract_model_part(car->body, k);
    if (!read_wheel(b, wheel))
        return 0;
    if (wing_flag && !attach_wing(b, wing))
        return 0;
    model_fit_wheels(b->disc, b->id, car, b->file, b->size, b->wheel, b->wheel_size, geometry);
    // These three further models are optional: their results are not checked, and a null one does
    // not fail the build.
    car->shadow = asset_load_model(b->file, b->size, b->paint, 2);
    car->detail1 = asset_load_model(b->file, b->size, b->paint, 1);
    car->detail3 = asset_load_model(b->file, b->size, b->paint, 3);
    return 1;
}

/* Steps 7 to 15 once the model name and colour are known. */
static int build_from_file(CarBuild *b, int32_t driver_slot, const char *wheel, const char *wing,
                           const float (*geometry)[3])
{
    CarModel *car = b->car;
    int wing_flag = !label_is_none(wing, "p000");
    if (b->file) {
        // The pattern has to be joined on first, because that may move the file buffer and change
        // its size, and the steps below, the body decoder among them, work on the joined image.
        if (b->race)
            append_pattern(b);
        copy_camera_mounts(b);
        if (!copy_header_values(b))
            return 0;
        if (b->race && !read_driver(b, driver_slot))
            return 0;
        if (!decode_body(b, wing_flag))
            return 0;
        if (car->body && !finish_body(b, wheel, wing, wing_flag, geometry))
            return 0;
    }
    // This also catches a car file that could not be read: with no file the block above is
    // skipped, the body is still null, and the build ends here.
    if (!car->body || car->body->triangle_count < 1) {
        fprintf(stderr, "showroom: empty car %s wing=%s\n", car->label, wing ? wing : "");
        return 0;
    }
    // Trimming waits until the body has received its last triangles, since giving back spare room
    // earlier would only force it to grow again.
    AssetModel *kept[] = {car->body, car->shadow, car->detail1, car->detail3};
    for (AssetModel *m : kept)
        car_trim_model(m);
    for (AssetModel *m : car->parts)
        car_trim_model(m);
    fprintf(stderr, "showroom: %s model=%s color=%u triangles=%d textures=%d unsupported=%d\n", car->label,
            car->model_name, car->colours[car->colour_index].number, car->body->triangle_count,
            car->body->texture_count, car->body->skipped);
    return 1;
}

CarModel *model_build_car(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                          int32_t car_count, int32_t driver_slot, const char *wheel, const char *wing,
                          const float (*geometry)[3], const char *model_override)
{
    if (!tables || !label)
        return NULL;
    CarBuild b;
    // Zeroing the record lets the common cleanup below free the file and wheel pointers even when
    // the build stops before either was read.
    memset(&b, 0, sizeof b);
    b.disc = disc;
    b.tables = tables;
    b.race = car_count > 0;
    char name[CAR_MODEL_NAME_SIZE];
    if (!find_model_name(tables, label, &b.id, name))
        return NULL;
    CarModel *car = (CarModel *)calloc(1, sizeof *car);
    if (!car)
        return NULL;
    b.car = car;
    car->pitch_cosine = 1.0f;
    snprintf(car->model_name, sizeof car->model_name, "%s", name);
    snprintf(car->label, sizeof car->label, "%s", label);
    // This must run before an override replaces model_name, because colours are matched by that
    // name. An overridden car thus keeps the colours of the table's model.
    collect_colours(tables, car);
    int ok = car->colour_count > 0;
    if (ok) {
        int32_t n = (int32_t)car->colour_count;
        // The colour wraps in both directions: with 5 colours, 7 gives (5 + 2) % 5 = 2 and -1
        // gives (5 - 1) % 5 = 4. The count must be above 0, which the test above ensures.
        car->colour_index = (n + colour % n) % n;
        // Paint follows the colour's number, not its place in the list: with numbers 1, 3 and 4,
        // index 1 selects number 3 and so paint 2.
        b.paint = (int32_t)car->colours[car->colour_index].number - 1;
    }
    const char *folder = ok ? model_folder(disc, b.id, car_count, &car->open_model) : NULL;
    ok = folder != NULL;
    if (ok && model_override && model_override[0]) {
        ok = strlen(model_override) <= CAR_OVERRIDE_NAME_MAX && !car_name_is_path(model_override);
        if (ok)
            snprintf(car->model_name, sizeof car->model_name, "%s", model_override);
    }
    if (ok) {
        snprintf(b.path, sizeof b.path, "/car/%s/%s", folder, car->model_name);
        b.file = (uint8_t *)disc_read_file(disc, b.path, &b.size);
        ok = build_from_file(&b, driver_slot, wheel, wing, geometry);
    }
    free(b.file);
    free(b.wheel);
    if (!ok) {
        // The car came from calloc, so fields the build did not reach are still zero and a
        // half-built car can be released like a finished one.
        model_free_car(car);
        return NULL;
    }
    return car;
}

CarModel *model_build_car_menu(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                               const char *wheel, const char *wing)
{
    // A car count of 0 is what selects menu detail. The driver slot has no effect here, because
    // the driver is read only for race builds.
    return model_build_car(disc, tables, label, colour, 0, 0, wheel, wing, NULL, NULL);
}

CarModel *model_build_car_race(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                               int32_t car_count, int32_t driver_slot, const char *wheel, const char *wing)
{
    // Without this test a count of 0 would quietly yield a menu car to a caller that asked for
    // race detail.
    if (car_count <= 0)
        return NULL;
    return model_build_car(disc, tables, label, colour, car_count, driver_slot, wheel, wing, NULL, NULL);
}

/* A wheel geometry the fitting can use: finite, positive widths and rims,
 * tyres no smaller than their rims. */
static int geometry_usable(const float (*geometry)[3])
{
    for (int w = 0; w < CAR_WHEELS; w++) {
        const float *g = geometry[w];
        // Each entry is {tyre width, tyre radius, rim radius}. {0.25, 0.33, 0.22} passes and
        // {0.25, 0.20, 0.22} does not; a tyre exactly as large as its rim is still accepted.
        if (!isfinite(g[0]) || !isfinite(g[1]) || !isfinite(g[2]) || !(g[0] > 0.0f) || !(g[2] > 0.0f) ||
            g[1] < g[2])
            return 0;
    }
    return 1;
}

CarModel *model_build_car_fitted(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                                 int32_t car_count, int32_t driver_slot, const char *wheel, const char *wing,
                                 const float (*geometry)[3], const char *model_override)
{
    // Geometry is required here, whereas model_build_car takes null as none given. One unusable
    // wheel rejects the whole set before anything is read from the disc.
    if (car_count <= 0 || !geometry || !geometry_usable(geometry))
        return NULL;
    return model_build_car(disc, tables, label, colour, car_count, driver_slot, wheel, wing, geometry,
                           model_override);
}

void model_free_car(CarModel *car)
{
    if (!car)
        return;
    asset_free_model(car->body);
    asset_free_model(car->shadow);
    asset_free_model(car->extra);
    asset_free_model(car->detail1);
    asset_free_model(car->detail3);
    for (int w = 0; w < CAR_WHEELS; w++) {
        asset_free_model(car->wheel_models[w]);
        asset_free_model(car->own_wheels[w]);
        asset_free_model(car->own_wheels_marked[w]);
    }
    for (int k = 0; k < CAR_PARTS; k++)
        asset_free_model(car->parts[k]);
    free(car->driver_data);
    free(car);
}

int model_read_car_info(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t car_count,
                        CarInfo *out)
{
    if (!tables || !label || !out || car_count <= 0)
        return 0;
    uint32_t id;
    char name[CAR_MODEL_NAME_SIZE];
    int32_t open_model;
    // Name and folder are found just as in a race build without an override, so the same car count
    // leads to the same car file.
    const char *folder = find_model_name(tables, label, &id, name) ? model_folder(disc, id, car_count, &open_model)
                                                                   : NULL;
    if (!folder)
        return 0;
    char path[96];
    snprintf(path, sizeof path, "/car/%s/%s", folder, name);
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)disc_read_file(disc, path, &size);
    CarInfo info;
    int ok = file && asset_parse_car4(file, size, &info);
    free(file);
    // The header is parsed into a local record and copied out only on success, so the caller's
    // record is untouched when the call returns 0.
    if (ok)
        *out = info;
    return ok;
}
