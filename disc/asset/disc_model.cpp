/*
 * disc_model.cpp: the model loader. Opens an MDLS model (alone or inside
 * a CAR4 car file with its paint patches), decodes its texture sets, runs
 * the selected model records' command programs and hands back the baked
 * triangles; also the loader presets and the operations on loaded
 * models (appending placed copies, car part matrices, wheel measuring).
 */
#include "disc/asset/disc_model_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* Record layouts the renderers and the car assembly rely on. */
static_assert(sizeof(AssetVertex) == 76, "vertex slot");
// Three 76-byte vertex slots fill bytes 0..227, so the texture index starts at 228. The explicit
// pad members keep the later offsets fixed, and a new field has to fit in them or every offset
// below changes.
static_assert(sizeof(AssetTriangle) == 272, "triangle record");
static_assert(offsetof(AssetTriangle, texture) == 228 && offsetof(AssetTriangle, kind) == 232 &&
                  offsetof(AssetTriangle, tag) == 236 && offsetof(AssetTriangle, state) == 240 &&
                  offsetof(AssetTriangle, state_word) == 256 && offsetof(AssetTriangle, record) == 260 &&
                  offsetof(AssetTriangle, zero) == 262 && offsetof(AssetTriangle, alt_texture) == 264 &&
                  offsetof(AssetTriangle, level) == 268 && offsetof(AssetTriangle, pass) == 269,
              "triangle fields");
// A weight vertex is 4 bone bytes and 4 floats, 20 bytes, three times 60. A skin vertex is 12
// floats, 48 bytes, three times 144.
static_assert(sizeof(AssetWeight) == 60 && sizeof(AssetSkin) == 144, "weight and skin records");
// The two count tables fill words 0..511 and unknown_command is word 512. The 64-bit position is
// aligned to word 514, which puts error at 516. The 8 x 17 floats from 517 then end at 653.
static_assert(sizeof(AssetDecodeReport) == 2616 && offsetof(AssetDecodeReport, error) == 516 * 4 &&
                  offsetof(AssetDecodeReport, transforms) == 517 * 4 &&
                  offsetof(AssetDecodeReport, transform_count) == 653 * 4,
              "decode report");
static_assert(sizeof(Car4Header) == 168 && sizeof(RunwayView) == 88, "car header and runway view");

// Also serves half-built models from failed loads: they come from calloc, so arrays not yet
// allocated are NULL and free ignores them.
void asset_free_model(AssetModel *model)
{
    if (!model)
        return;
    free(model->skins);
    free(model->weights);
    free(model->triangles);
    asset_free_textures(model->textures, model->texture_count);
    free(model);
}

/* The model inside the file: CAR4 files carry it at the u32 at 24. */
static int locate_model(const uint8_t *b, uint64_t size, uint64_t *out_offset, uint64_t *out_size)
{
    // A bare model starts at offset 0. The caller has already checked for 128 bytes, which covers
    // the magic and the offset at 24.
    uint64_t at = 0;
    if (memcmp(b, "CAR4", 4) == 0) {
        at = plat_read_u32le(b + 24);
        if (at >= size)
            return 0;
    }
    if (!plat_range_ok(size, at, 128) || memcmp(b + at, "MDLS", 4) != 0)
        return 0;
    // The model's own size field bounds everything decoded later. Only these bytes are copied, so
    // offsets inside the model can't reach the rest of a car file.
    uint64_t total = plat_read_u32le(b + at + MDLS_TOTAL_SIZE);
    if (total < 128 || !plat_range_ok(size, at, total))
        return 0;
    *out_offset = at;
    *out_size = total;
    return 1;
}

/* Copies paint variant `variant`'s patches over the private model. */
static int apply_paint(AssetWalker *w, const uint8_t *b, uint64_t size, int variant, uint8_t *model)
{
    // A car file without a readable patch block is not an error: the model loads with the paint it
    // carries. The same goes for a variant past the last one. Only a patch that is listed but out
    // of range fails the load.
    uint64_t pat = plat_read_u32le(b + 28);
    if (!plat_range_ok(size, pat, 32) || memcmp(b + pat, "Pat0", 4) != 0)
        return 1;
    uint32_t variants = plat_read_u16le(b + pat + 16);
    uint32_t per = plat_read_u16le(b + pat + 18);
    if ((uint32_t)variant >= variants || per < 1 || !plat_range_ok(size, pat + 32, (uint64_t)variants * per * 4))
        return 1;
    for (uint32_t k = 0; k < per; k++) {
        // The table holds `per` offsets for each variant in turn, relative to the patch block.
        // With 3 patches per variant, patch 1 of variant 2 is entry 2 x 3 + 1 = 7, at byte 32 + 28
        // = 60 of the block.
        uint64_t patch = pat + plat_read_u32le(b + pat + 32 + ((uint64_t)variant * per + k) * 4);
        if (!plat_range_ok(size, patch, 8))
            return asset_fail(w, ASSET_ERR_PATCH_HEADER);
        uint64_t dest = plat_read_u32le(b + patch);
        uint64_t length = plat_read_u32le(b + patch + 4);
        // The two ranges have different limits: the destination is an offset into the model copy,
        // the source an offset into the whole car file.
        if (!plat_range_ok(w->size, dest, length) || !plat_range_ok(size, patch + 8, length))
            return asset_fail(w, ASSET_ERR_PATCH_RANGE);
        memcpy(model + dest, b + patch + 8, length);
    }
    return 1;
}

/* Decodes every texture set into the model's texture array and fills the
 * map from set to first texture (-1 for a set that failed). */
static int load_texture_sets(AssetWalker *w, int32_t *map)
{
    const uint8_t *b = w->bytes;
    AssetModel *m = w->model;
    // The table is reached in two steps: the header points to a word, and that word holds the
    // offset of the table of set offsets.
    uint64_t holder = plat_read_u32le(b + MDLS_SET_TABLE);
    if (!plat_range_ok(w->size, holder, 4))
        return asset_fail(w, ASSET_ERR_SET_TABLE_OFFSET);
    uint64_t table = plat_read_u32le(b + holder);
    if (!plat_range_ok(w->size, table, (uint64_t)w->set_count * 4))
        return asset_fail(w, ASSET_ERR_SET_TABLE);
    for (int i = 0; i < w->set_count; i++) {
        // Written before decoding, so a set that is skipped below keeps -1 and doesn't pass for
        // texture 0.
        map[i] = -1;
        uint64_t at = plat_read_u32le(b + table + 4 * (uint64_t)i);
        if (!plat_range_ok(w->size, at, 48))
            return asset_fail(w, ASSET_ERR_SET_OFFSET);
        AssetTexture *set = NULL;
        int n = asset_decode_tex1(b + at, w->size - at, &set);
        // An undecodable set is counted and passed over, so the model still loads. A bad offset or
        // lack of memory ends the load instead.
        if (n < 1) {
            m->skipped++;
            continue;
        }
        // When realloc fails the old array is still valid and still held by the model, which frees
        // it later. Only the new set has to be released here.
        AssetTexture *grown = (AssetTexture *)realloc(m->textures, sizeof(AssetTexture) * (size_t)(m->texture_count + n));
        if (!grown) {
            asset_free_textures(set, n);
            return asset_fail(w, ASSET_ERR_TEXTURE_GROWTH);
        }
        memcpy(grown + m->texture_count, set, sizeof(AssetTexture) * (size_t)n);
        free(set); /* its textures now belong to the model */
        m->textures = grown;
        // Sets are packed end to end. If three sets give 3 textures, a failure and 2 textures, the
        // map reads 0, -1, 3 and the count ends at 5.
        map[i] = m->texture_count;
        m->texture_count += n;
    }
    return 1;
}

// Runs one record, or all of them when `record` is negative. It reads the record table unchecked,
// so load_walk must have validated the table and the argument first.
static int decode_records(AssetWalker *w, int record)
{
    const uint8_t *b = w->bytes;
    uint64_t records = plat_read_u32le(b + MDLS_RECORDS);
    uint32_t first = record < 0 ? 0 : (uint32_t)record;
    uint32_t last = record < 0 ? w->record_count : (uint32_t)record + 1;
    for (uint32_t j = first; j < last; j++) {
        uint64_t program = plat_read_u32le(b + records + (uint64_t)j * MDLS_RECORD_SIZE + 24);
        int32_t made = w->model->triangle_count;
        // Reset for each record, so that no record starts with the texture set its predecessor
        // selected.
        int set = -1;
        if (!asset_run_model_program(w, program, &set))
            return asset_fail(w, ASSET_ERR_PROGRAM);
        // A program doesn't pass back what it drew, so its triangles are those added since `made`.
        // The cast loses nothing, since the record count itself is a 16-bit field.
        for (int32_t i = made; i < w->model->triangle_count; i++)
            w->model->triangles[i].record = (uint16_t)j;
    }
    return 1;
}

/* Everything after the private model exists; 0 leaves the cleanup to the
 * caller. */
static int load_walk(AssetWalker *w, const uint8_t *file, uint64_t file_size, int variant, int record, int32_t **map)
{
    const uint8_t *b = w->bytes;
    // Patches go in before any count, texture or program is read, since they may overwrite any
    // part of the model. Casting const away is allowed because w->bytes is the private copy, never
    // the caller's file.
    if (w->car && variant >= 0 && !apply_paint(w, file, file_size, variant, (uint8_t *)w->bytes))
        return 0;
    w->model = (AssetModel *)calloc(1, sizeof(AssetModel));
    if (!w->model)
        return asset_fail(w, ASSET_ERR_MODEL_MEMORY);
    // Skins are started while the model is still empty, so they stay one per triangle. The figure
    // flag is set by hand because this mode skips the figure program check, yet has to pass the
    // flag test at the end.
    if (w->load_mode == ASSET_MODE_TWO_POSE) {
        if (!asset_model_start_skins(w->model))
            return asset_fail(w, ASSET_ERR_MODEL_MEMORY);
        w->model->pose = 1;
        w->model->blend_factor = 1.0f;
        w->figure_flag = 1;
    }
    w->record_count = plat_read_u16le(b + MDLS_RECORD_COUNT);
    w->object_count = plat_read_u16le(b + MDLS_OBJECT_COUNT);
    w->material_count = plat_read_u16le(b + MDLS_MATERIAL_COUNT);
    w->set_count = (int)plat_read_u16le(b + MDLS_SET_COUNT);
    if (w->object_count > 4096 || w->set_count > 128 ||
        !plat_range_ok(w->size, plat_read_u32le(b + MDLS_OBJECTS), (uint64_t)w->object_count * 4))
        return asset_fail(w, ASSET_ERR_HEADER);
    *map = (int32_t *)calloc((size_t)w->set_count + 1, sizeof(int32_t));
    // The extra entry keeps the request above zero bytes for a model without sets, where calloc
    // could return NULL and look like a lack of memory.
    if (!*map)
        return asset_fail(w, ASSET_ERR_MAP_MEMORY);
    w->set_map = *map;
    if (!load_texture_sets(w, *map))
        return 0;
    if (!plat_range_ok(w->size, plat_read_u32le(b + MDLS_RECORDS), (uint64_t)w->record_count * MDLS_RECORD_SIZE))
        return asset_fail(w, ASSET_ERR_RECORDS);
    // -1 is the one negative value accepted and stands for all records.
    if (record < -1 || (record >= 0 && (uint32_t)record >= w->record_count))
        return asset_fail(w, ASSET_ERR_RECORD_ARG);
    // Driver and crew loads need one particular record, and its program is checked before any of
    // it is run.
    if (w->load_mode == ASSET_MODE_DRIVER || w->load_mode == ASSET_MODE_CREW)
        if (record < 0 || !asset_check_figure_program(w, (uint32_t)record))
            return 0;
    if (!decode_records(w, record))
        return 0;
    // Driver, crew and two-pose loads must yield at least one triangle and a set figure flag.
    // Plain and skinned loads may return an empty model.
    if (w->load_mode >= ASSET_MODE_DRIVER && (w->model->triangle_count == 0 || !w->figure_flag))
        return 0;
    w->model->record_count = w->record_count;
    return 1;
}

// Works on a private copy of the model, so the caller's bytes are never changed and may be freed
// after the call. The report is reset even when the arguments are refused; in that case NULL comes
// back with error still 0.
AssetModel *asset_load_model_ex(const void *bytes, uint64_t size, int variant, int record,
                                AssetDecodeReport *report, float scale, int mode, int x, int y, int z, int w)
{
    AssetDecodeReport own;
    AssetDecodeReport *rep = report ? report : &own;
    memset(rep, 0, sizeof *rep);
    // Command codes start at 0, so the cleared value would read as a real command.
    rep->unknown_command = -1;
    const uint8_t *file = (const uint8_t *)bytes;
    uint64_t at, model_size;
    if (!file || size < 128 || mode < ASSET_MODE_PLAIN || mode > ASSET_MODE_TWO_POSE ||
        !locate_model(file, size, &at, &model_size))
        return NULL;
    AssetWalker *walker = (AssetWalker *)calloc(1, sizeof(AssetWalker));
    uint8_t *copy = (uint8_t *)malloc(model_size);
    if (!walker || !copy) {
        free(walker);
        free(copy);
        if (rep->error == 0)
            rep->error = ASSET_ERR_MODEL_MEMORY;
        return NULL;
    }
    memcpy(copy, file + at, model_size);
    walker->bytes = copy;
    walker->size = model_size;
    walker->report = rep;
    walker->scale = scale;
    walker->load_mode = mode;
    // Two-pose models are walked as plain ones. load_mode keeps the requested mode for the checks
    // in load_walk.
    walker->mode = mode == ASSET_MODE_TWO_POSE ? ASSET_MODE_PLAIN : mode;
    walker->x = x;
    walker->y = y;
    walker->z = z;
    walker->w = w;
    // Tested on the file, because the copy begins at the model and no longer shows the car header.
    walker->car = memcmp(file, "CAR4", 4) == 0;
    int32_t *map = NULL;
    int ok = load_walk(walker, file, size, variant, record, &map);
    AssetModel *model = walker->model;
    // The map and the copy are needed only while decoding. The finished model holds its own
    // triangles and textures, so both can go whether or not the load worked.
    free(map);
    free(copy);
    free(walker);
    if (!ok) {
        asset_free_model(model);
        return NULL;
    }
    return model;
}

/* ---- presets ---- */

AssetModel *asset_load_model(const void *bytes, uint64_t size, int variant, int record)
{
    return asset_load_model_ex(bytes, size, variant, record, NULL, ASSET_MODEL_SCALE, ASSET_MODE_PLAIN, 0, 0, -1, 0);
}

AssetModel *asset_load_model_report(const void *bytes, uint64_t size, int variant, int record,
                                    AssetDecodeReport *report)
{
    return asset_load_model_ex(bytes, size, variant, record, report, ASSET_MODEL_SCALE, ASSET_MODE_PLAIN, 0, 0, -1, 0);
}

// Same as the plain preset but with x set to 1. Variant 0 means a car file gets its first paint.
AssetModel *asset_load_model_texture_switch(const void *bytes, uint64_t size, int record)
{
    return asset_load_model_ex(bytes, size, 0, record, NULL, ASSET_MODEL_SCALE, ASSET_MODE_PLAIN, 1, 0, -1, 0);
}

AssetModel *asset_load_car_model(const void *bytes, uint64_t size, int variant, int flag, int w)
{
    return asset_load_model_ex(bytes, size, variant, 0, NULL, ASSET_MODEL_SCALE, ASSET_MODE_PLAIN, 0, flag ? 1 : 0,
                               -1, w);
}

// Negative z is let through, and -1 is what the presets without a case pass.
AssetModel *asset_load_model_with_case(const void *bytes, uint64_t size, int record, int z)
{
    if (z > 5)
        return NULL;
    return asset_load_model_ex(bytes, size, 0, record, NULL, ASSET_MODEL_SCALE, ASSET_MODE_TWO_POSE, 0, 0, z, 0);
}

// Variant -1 keeps apply_paint from running, as in the driver, crew and course presets.
AssetModel *asset_load_skinned_model(const void *bytes, uint64_t size, int record, AssetDecodeReport *report)
{
    return asset_load_model_ex(bytes, size, -1, record, report, ASSET_MODEL_SCALE, ASSET_MODE_SKINNED, 0, 0, -1, 0);
}

AssetModel *asset_load_driver_model(const void *bytes, uint64_t size, int record, AssetDecodeReport *report)
{
    return asset_load_model_ex(bytes, size, -1, record, report, ASSET_MODEL_SCALE, ASSET_MODE_DRIVER, 0, 0, -1, 0);
}

// Here a case is required, so the -1 of the other presets is refused.
AssetModel *asset_load_crew_model(const void *bytes, uint64_t size, int record, int z, AssetDecodeReport *report)
{
    if (z < 0)
        return NULL;
    return asset_load_model_ex(bytes, size, -1, record, report, ASSET_MODEL_SCALE, ASSET_MODE_CREW, 0, 0, z, 0);
}

// Decodes every record in one model, at a scale 8.192 times the default.
AssetModel *asset_load_course_model(const void *bytes, uint64_t size, AssetDecodeReport *report)
{
    return asset_load_model_ex(bytes, size, -1, -1, report, ASSET_COURSE_SCALE, ASSET_MODE_PLAIN, 0, 0, -1, 0);
}

/* ---- operations on loaded models ---- */

int asset_append_model_scaled(AssetModel *target, AssetModel *source, const AssetPlacement *transforms, int count)
{
    // A model can't be appended to itself, since its triangles would be read while their array
    // grows and its textures would be moved out from under it. A count of 0 is valid and only
    // moves the textures.
    if (!target || !source || target == source || target->skins || source->skins || count < 0 ||
        (count > 0 && !transforms))
        return 0;
    uint64_t total = (uint64_t)target->triangle_count + (uint64_t)source->triangle_count * (uint64_t)count;
    if (total > ASSET_MODEL_MAX_TRIANGLES)
        return 0;
    if (source->weights && !asset_model_start_weights(target))
        return 0;
    // Source texture indices move up by the target's old count: with 5 textures present, index 2
    // becomes 7. The negative markers stay as they are.
    int32_t shift = target->texture_count;
    if (source->texture_count > 0) {
        AssetTexture *grown = (AssetTexture *)realloc(
            target->textures, sizeof(AssetTexture) * (size_t)(target->texture_count + source->texture_count));
        if (!grown)
            return 0;
        memcpy(grown + target->texture_count, source->textures, sizeof(AssetTexture) * (size_t)source->texture_count);
        target->textures = grown;
        target->texture_count += source->texture_count;
        // Only the array is freed, as the pixel buffers now belong to the target. The source is
        // left without textures, so all placements of it belong in one call.
        free(source->textures);
        source->textures = NULL;
        source->texture_count = 0;
    }
    for (int t = 0; t < count; t++) {
        const AssetPlacement *p = &transforms[t];
        float inverse[3];
        // Normals scale by the inverse to stay perpendicular to a stretched surface: scale (2, 1,
        // 1) turns (0.6, 0.8, 0) into (0.3, 0.8, 0). They are not made unit length again. A
        // flattened axis gives 0 instead of a division by zero.
        for (int k = 0; k < 3; k++)
            inverse[k] = fabsf(p->scale[k]) <= 1e-8f ? 0.0f : 1.0f / p->scale[k];
        // An odd number of negative scales turns triangles inside out, so the second and third
        // vertices are swapped below. Two negative scales amount to a half turn and need no swap.
        int mirror = p->scale[0] * p->scale[1] * p->scale[2] < 0.0f;
        for (int32_t i = 0; i < source->triangle_count; i++) {
            const AssetTriangle *s = &source->triangles[i];
            AssetVertex v[3];
            for (int k = 0; k < 3; k++) {
                v[k] = s->v[k];
                for (int a = 0; a < 3; a++) {
                    v[k].position[a] = p->scale[a] * v[k].position[a] + p->offset[a];
                    v[k].normal[a] = v[k].normal[a] * inverse[a];
                }
            }
            int order[3] = {0, mirror ? 2 : 1, mirror ? 1 : 2};
            int32_t texture = s->texture >= 0 ? s->texture + shift : s->texture;
            if (!asset_append_triangle(target, &v[order[0]], &v[order[1]], &v[order[2]], texture))
                return 0;
            // Fetched after each append, because growing the array can move it.
            AssetTriangle *d = &target->triangles[target->triangle_count - 1];
            // The stored value is the index plus 1, so 0 means none and must not be shifted. With
            // a shift of 5, a stored 3 (index 2) becomes 8 (index 7).
            d->alt_texture = s->alt_texture > 0 ? s->alt_texture + shift : s->alt_texture;
            memcpy(d->state, s->state, ASSET_STATE_BYTES);
            d->state_word = s->state_word;
            d->kind = s->kind;
            d->tag = s->tag;
            d->level = s->level;
            // Weights follow the same vertex order as the triangle, or a mirrored copy would bend
            // with its neighbours' bones.
            if (source->weights)
                for (int k = 0; k < 3; k++)
                    target->weights[target->triangle_count - 1].v[k] = source->weights[i].v[order[k]];
        }
    }
    return 1;
}

// Turns the part about its own z axis and then places it: with row vectors the rotation is the
// left factor. The angle is in radians. On failure `out` is not written.
int asset_model_part_matrix(const AssetModel *model, int part, float angle, float out[16])
{
    if (!model || part < 0 || part >= model->part_count || !isfinite(angle))
        return 0;
    float degrees = angle * 57.29578f;
    // A huge but finite angle can overflow in the conversion to degrees, hence the second test.
    if (!isfinite(degrees))
        return 0;
    float r[16];
    asset_rotation_matrix(r, degrees, 0.0f, 0.0f, 1.0f);
    asset_multiply_matrix(out, model->parts[part], r);
    return 1;
}

// Copies the triangles of one part and undoes its placement, giving a model around the part's own
// origin. Texture indices still refer to the source model, as the result has no textures of its
// own.
AssetModel *asset_extract_model_part(const AssetModel *model, int part)
{
    if (!model || part < 0 || part >= model->part_count)
        return NULL;
    const float *m = model->parts[part];
    /* inverse of the rotation-scale part through its cofactors */
    float c[9] = {m[5] * m[10] - m[6] * m[9],   m[2] * m[9] - m[1] * m[10], m[1] * m[6] - m[2] * m[5],
                  m[6] * m[8] - m[4] * m[10],   m[0] * m[10] - m[2] * m[8], m[2] * m[4] - m[0] * m[6],
                  m[4] * m[9] - m[5] * m[8],    m[1] * m[8] - m[0] * m[9],  m[0] * m[5] - m[1] * m[4]};
    float det = m[0] * c[0] + m[1] * c[3] + m[2] * c[6];
    // A part flattened to almost no volume has no usable inverse.
    if (!isfinite(det) || fabsf(det) < 1e-12f)
        return NULL;
    float inv[16] = {0};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            inv[i * 4 + j] = c[i * 3 + j] / det;
    // The inverse translation is the negated original passed through the inverse rotation and
    // scale. For a part only moved by (1, 0, 0) the row becomes (-1, 0, 0).
    for (int j = 0; j < 3; j++)
        inv[12 + j] = -(m[12] * inv[j] + m[13] * inv[4 + j] + m[14] * inv[8 + j]);
    inv[15] = 1.0f;

    AssetModel *out = (AssetModel *)calloc(1, sizeof(AssetModel));
    if (!out)
        return NULL;
    if ((model->weights && !asset_model_start_weights(out)) || (model->skins && !asset_model_start_skins(out))) {
        asset_free_model(out);
        return NULL;
    }
    // Part 0 is marked by level 5, part 1 by level 6 and so on.
    uint8_t level = (uint8_t)(part + 5);
    for (int32_t i = 0; i < model->triangle_count; i++) {
        const AssetTriangle *s = &model->triangles[i];
        if (s->level != level)
            continue;
        if (!asset_append_triangle(out, &s->v[0], &s->v[1], &s->v[2], s->texture)) {
            asset_free_model(out);
            return NULL;
        }
        int32_t t = out->triangle_count - 1;
        // The append makes room in the arrays; the whole record is then overwritten to carry over
        // state, tag, kind and the rest.
        out->triangles[t] = *s;
        out->triangles[t].level = 0;
        if (model->weights)
            out->weights[t] = model->weights[i];
        if (model->skins)
            out->skins[t] = model->skins[i];
    }
    if (out->triangle_count == 0) {
        asset_free_model(out);
        return NULL;
    }
    out->record_count = model->record_count;
    out->pose = model->pose;
    out->blend_factor = model->blend_factor;
    out->time_factor = model->time_factor;
    asset_transform_triangles(out, 0, inv);
    return out;
}

// Decodes all objects directly, without running any program, so sizes are those of the unplaced
// wheel. Takes a bare model, not a car file, and writes the results only on success.
int asset_measure_wheel(const void *bytes, uint64_t size, float *inner_radius, float *outer_radius,
                        float *half_width)
{
    const uint8_t *b = (const uint8_t *)bytes;
    if (!b || size < 100 || memcmp(b, "MDLS", 4) != 0)
        return 0;
    uint32_t objects = plat_read_u16le(b + MDLS_OBJECT_COUNT);
    uint64_t table = plat_read_u32le(b + MDLS_OBJECTS);
    if (objects < 1 || !plat_range_ok(size, table, (uint64_t)objects * 4))
        return 0;
    AssetWalker *w = (AssetWalker *)calloc(1, sizeof(AssetWalker));
    AssetModel *scratch = (AssetModel *)calloc(1, sizeof(AssetModel));
    AssetDecodeReport report;
    memset(&report, 0, sizeof report);
    int ok = w && scratch;
    if (ok) {
        w->bytes = b;
        w->size = size;
        w->model = scratch;
        w->report = &report;
        w->scale = ASSET_MODEL_SCALE;
        w->object_count = objects;
        w->material_count = plat_read_u16le(b + MDLS_MATERIAL_COUNT);
        w->measuring = 1;
        // Radii are kept squared until the end. The inner one starts at 100, a radius of 10, and
        // the outer at 0 from calloc, so if no object changes them the test inner < outer fails.
        w->inner2 = 100.0f;
        for (uint32_t i = 0; i < objects && ok; i++)
            ok = asset_decode_object(w, plat_read_u32le(b + table + 4 * (uint64_t)i), -1);
    }
    float inner = 0, outer = 0, half = 0;
    if (ok) {
        inner = sqrtf(w->inner2);
        outer = sqrtf(w->outer2);
        half = w->half_width;
        ok = inner < outer && half > 0.0f;
    }
    asset_free_model(scratch);
    free(w);
    if (!ok)
        return 0;
    *inner_radius = inner;
    *outer_radius = outer;
    *half_width = half;
    return 1;
}
