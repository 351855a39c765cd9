/*
 * race_gadgets.cpp: the course gadgets of a course file.
 *
 * The file's gadget block "GDGT" (offset at file byte 188) holds the kinds
 * and a model bank; the runway block lists the placed gadgets by section:
 * section 0 the course's own, section j (1 ... S) layout variant j - 1.
 * Each placement becomes a 160-byte CourseGadget as the lifted course code
 * settles and moves it (sim/ai/collide), its matrix from the shared Euler
 * maths. Every offset, count and float is checked; any bad one refuses
 * the whole block.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_session.h"

#define GADGET_BLOCK_OFFSET 188u   /* file word: the gadget block, 0 none */
#define GADGET_BLOCK_HEADER 32u
#define GADGET_BANK_OFFSET 16u     /* from the block */
#define GADGET_KIND_COUNT 28u
#define GADGET_KINDS_MAX 256u
#define GADGET_BANK_MIN 128u
#define GADGET_PLACEMENT_SIZE 32u
#define GADGET_SECTION_SIZE 32u
/* runway block fields of the placements */
#define RUNWAY_SECTION0_COUNT 68u  /* u16 */
#define RUNWAY_SECTION_COUNT 84u   /* u16: sections beyond section 0 */
#define RUNWAY_SECTION0_AT 112u    /* u32 from the block */
#define RUNWAY_SECTION_TABLE 156u  /* u32 from the block */
#define RUNWAY_HEADER_MIN 160u
#define SECTION_ENTRY_COUNT 12u    /* u16 */
#define SECTION_ENTRY_AT 28u       /* u32 from the runway block */
/* 128/255: the shade of a gadget before it has settled on the ground */
#define GADGET_SHADE_AT_LOAD 0.5019608f

namespace {

float kind_float(const GadgetDef *def, uint32_t at)
{
    float v;
    memcpy(&v, def->bytes + at, 4);
    return v;
}

/* A kind that moves and has parts: finite positive sizes, finite parts,
 * +144 at least 0 and +148 positive. */
int kind_ok(const GadgetDef *def)
{
    uint32_t parts = gadget_def_point_count(def);
    if ((gadget_def_flags(def) & GADGET_FLAG_FIXED) || parts == 0)
        return 1;
    for (uint32_t a = 0; a < 3; a++) {
        float size = gadget_def_inertia(def, (int)a);
        if (!isfinite(size) || !(size > 0.0f))
            return 0;
    }
    uint32_t checked = parts < GADGET_POINTS_MAX ? parts : GADGET_POINTS_MAX;
    for (uint32_t k = 0; k < checked; k++)
        for (uint32_t a = 0; a < 4; a++)
            if (!isfinite(kind_float(def, 16 + 16 * k + 4 * a)))
                return 0;
    float radius = gadget_def_radius(def), mass = gadget_def_mass(def);
    return isfinite(radius) && radius >= 0.0f && isfinite(mass) && mass > 0.0f;
}

/* One placement (32 file bytes) as its instance record. */
int fill_instance(CourseGadget *g, const uint8_t *p, const CourseGadgets *gadgets)
{
    uint32_t kind = p[0];
    if (kind >= (uint32_t)gadgets->kind_count)
        return 0;
    const GadgetDef *def = &gadgets->kinds[kind];
    if (!kind_ok(def))
        return 0;
    float f[6];
    for (int i = 0; i < 6; i++) {
        f[i] = plat_read_f32le(p + 8 + 4 * i);
        if (!isfinite(f[i]))
            return 0;
    }
    memset(g, 0, sizeof *g);
    g->def_index = (int32_t)kind;
    memcpy(g->pos, f, sizeof g->pos);
    memcpy(g->angles, f + 3, sizeof g->angles);
    race_euler_to_matrix(g->angles[0], g->angles[1], g->angles[2], g->rot);
    for (int a = 0; a < 3; a++)
        g->ref_point[a] = gadget_def_point(def, 0, a);
    g->shade_a = g->shade_b = GADGET_SHADE_AT_LOAD;
    g->fixed = (gadget_def_flags(def) & GADGET_FLAG_FIXED) ? 1 : 0;
    g->def = def;
    g->ground[1] = 1.0f;
    memset(g->point_state, GADGET_POINT_RESTING, sizeof g->point_state);
    g->active = 1;
    g->hint = -1;
    return 1;
}

/* The kind's gadget and shadow models from the bank: numbers 2n and
 * 2n + 1; the gadget model must exist. */
int load_models(CourseGadgets *g, const uint8_t *bank, uint64_t bank_size)
{
    g->models = (AssetModel **)calloc((size_t)g->kind_count, sizeof(AssetModel *));
    g->shadow_models = (AssetModel **)calloc((size_t)g->kind_count, sizeof(AssetModel *));
    if (!g->models || !g->shadow_models)
        return 0;
    for (int32_t k = 0; k < g->kind_count; k++) {
        int16_t pair = gadget_def_model(&g->kinds[k]);
        if (pair < 0)
            return 0;
        g->models[k] = asset_load_model(bank, bank_size, -1, 2 * pair);
        if (!g->models[k])
            return 0;
        g->shadow_models[k] = asset_load_model(bank, bank_size, -1, 2 * pair + 1);
    }
    return 1;
}

/* The sections' placements: counts and their first instances, then the
 * records. */
int load_sections(CourseGadgets *g, const uint8_t *b, uint64_t size, uint64_t m)
{
    uint32_t sections = plat_read_u16le(b + m + RUNWAY_SECTION_COUNT);
    uint64_t table = m + plat_read_u32le(b + m + RUNWAY_SECTION_TABLE);
    if (!plat_range_ok(size, table, (uint64_t)sections * GADGET_SECTION_SIZE))
        return 0;
    int32_t *first = (int32_t *)calloc(sections + 1u, sizeof(int32_t));
    int32_t *count = (int32_t *)calloc(sections + 1u, sizeof(int32_t));
    g->list.section_first = first;
    g->list.section_size = count;
    g->list.section_count = (int32_t)sections;
    uint64_t *at = (uint64_t *)calloc(sections + 1u, sizeof(uint64_t));
    if (!first || !count || !at) {
        free(at);
        return 0;
    }
    uint64_t total = 0;
    int ok = 1;
    for (uint32_t j = 0; j <= sections && ok; j++) {
        uint32_t n;
        if (j == 0) {
            n = plat_read_u16le(b + m + RUNWAY_SECTION0_COUNT);
            at[j] = m + plat_read_u32le(b + m + RUNWAY_SECTION0_AT);
        } else {
            const uint8_t *entry = b + table + (uint64_t)(j - 1) * GADGET_SECTION_SIZE;
            n = plat_read_u16le(entry + SECTION_ENTRY_COUNT);
            at[j] = m + plat_read_u32le(entry + SECTION_ENTRY_AT);
        }
        ok = plat_range_ok(size, at[j], (uint64_t)n * GADGET_PLACEMENT_SIZE);
        first[j] = (int32_t)total;
        count[j] = (int32_t)n;
        total += n;
    }
    /* placements of different sections may share file bytes, but not
     * more of them than the file could hold apart: a lying count must not
     * make gigabytes of records */
    if (!ok || total * GADGET_PLACEMENT_SIZE > size) {
        free(at);
        return 0;
    }
    g->list.instance_count = (int32_t)total;
    g->list.instances = (CourseGadget *)calloc(total ? (size_t)total : 1u, sizeof(CourseGadget));
    for (uint32_t j = 0; j <= sections && ok && g->list.instances; j++)
        for (int32_t i = 0; i < count[j] && ok; i++)
            ok = fill_instance(&g->list.instances[first[j] + i], b + at[j] + (uint64_t)i * GADGET_PLACEMENT_SIZE, g);
    free(at);
    return ok && g->list.instances;
}

} // namespace

CourseGadgets *race_build_course_gadgets(const RunwayView *view, int with_models)
{
    if (!view || !view->bytes || view->size < 256)
        return NULL;
    const uint8_t *b = view->bytes;
    uint64_t size = view->size, m = view->rnw4_offset;
    uint64_t block = plat_read_u32le(b + GADGET_BLOCK_OFFSET);
    if (!plat_range_ok(size, m, RUNWAY_HEADER_MIN) || block == 0 ||
        !plat_range_ok(size, block, GADGET_BLOCK_HEADER) || memcmp(b + block, "GDGT", 4) != 0)
        return NULL;
    uint32_t kinds = plat_read_u32le(b + block + GADGET_KIND_COUNT);
    uint64_t bank = block + plat_read_u32le(b + block + GADGET_BANK_OFFSET);
    if (kinds < 1 || kinds > GADGET_KINDS_MAX ||
        !plat_range_ok(size, block + GADGET_BLOCK_HEADER, (uint64_t)kinds * GADGET_DEF_SIZE) ||
        !plat_range_ok(size, bank, GADGET_BANK_MIN) || memcmp(b + bank, "MDLS", 4) != 0)
        return NULL;

    CourseGadgets *g = (CourseGadgets *)calloc(1, sizeof(CourseGadgets));
    if (!g)
        return NULL;
    g->kind_count = (int32_t)kinds;
    g->kinds = (GadgetDef *)malloc(kinds * sizeof(GadgetDef));
    int ok = g->kinds != NULL;
    if (ok)
        memcpy(g->kinds, b + block + GADGET_BLOCK_HEADER, kinds * sizeof(GadgetDef));
    if (ok && with_models)
        ok = load_models(g, b + bank, size - bank);
    if (ok)
        ok = load_sections(g, b, size, m);
    if (!ok) {
        race_free_course_gadgets(g);
        return NULL;
    }
    return g;
}

CourseGadgets *race_load_gadgets(const RunwayView *view) { return race_build_course_gadgets(view, 0); }

void race_free_course_gadgets(CourseGadgets *g)
{
    if (!g)
        return;
    for (int32_t k = 0; k < g->kind_count; k++) {
        if (g->models)
            asset_free_model(g->models[k]);
        if (g->shadow_models)
            asset_free_model(g->shadow_models[k]);
    }
    free(g->models);
    free(g->shadow_models);
    free(g->kinds);
    free(g->list.instances);
    free((void *)g->list.section_first);
    free((void *)g->list.section_size);
    free(g);
}
