/*
 * crew_scene.cpp: the crew and staff scenes: the bind skeletons, parts
 * and baked frames of a motion package's model sections, uploaded as GPU
 * models, and the fuel hose built empty for the pit scene to refill.
 */
#include "models/crew/crew.h"
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns a motion package's model sections into a CrewScene of GPU models plus two skeletons, one
// for the figure and one for its shadow. The two public loaders hand their own load function to
// load_scene, which allocates the zeroed scene, runs the function on section 0 and frees the
// partial scene if it fails. Parts are looked up by name to an index, decoded to a CPU model,
// uploaded and the CPU model freed. The body must be loaded first, because the other section 0
// parts are uploaded with its skin as their share.
enum {
    SECTION_HEADER = 92, /* every header field read below lies before this */
    SECTION_PART_COUNT = 22,
    SECTION_NAME_COUNT = 42,
    SECTION_NODE_COUNT = 46,
    SECTION_NODE_TABLE = 72,
    SECTION_NAME_TABLE = 88,
    NODE_SIZE = 80,
    NODE_PALETTE = 64,
    NODE_NAME = 68,
    NAME_ENTRY = 8,
};

/* The NUL-terminated name at offset inside the section, or null. */
static const char *section_name(const uint8_t *section, uint64_t size, uint64_t offset)
{
    // The first test must come first: with offset at or past size, size - offset would wrap and
    // memchr would run off the section. Finding the NUL inside the section is what lets callers
    // use strcmp on the result.
    if (offset >= size || !memchr(section + offset, 0, size - offset))
        return NULL;
    return (const char *)section + offset;
}

// The match is exact, case included. The result is the FigureBoneIndex order, which is independent
// of the node's position in the file and of its palette slot.
static int bone_of_name(const char *name)
{
    for (int b = 0; b < FIGURE_BONES; b++)
        if (strcmp(FIGURE_BONE_NAMES[b], name) == 0)
            return b;
    return -1;
}

// Fills out only on success, from a local copy. The section must have exactly 20 nodes, each with
// a known bone name and its own palette slot.
int figure_bind_skeleton(const uint8_t *section, uint64_t size, DriverFigure *out)
{
    // The last header field used is the 4-byte name table offset at 88, so 92 bytes cover every
    // header read.
    if (!section || !out || size < SECTION_HEADER)
        return 0;
    if (plat_read_u16le(section + SECTION_NODE_COUNT) != FIGURE_BONES)
        return 0;
    uint64_t table = plat_read_u32le(section + SECTION_NODE_TABLE);
    // Covers all 20 nodes at once, 1600 bytes, so the loop reads node fields without further range
    // checks.
    if (!plat_range_ok(size, table, (uint64_t)FIGURE_BONES * NODE_SIZE))
        return 0;
    DriverFigure f;
    // Only the bone count and each bone's slot, flag and bind matrix are set below; body
    // dimensions and part ranges stay zero.
    memset(&f, 0, sizeof f);
    f.bone_count = FIGURE_BONES;
    uint32_t seen = 0;
    for (int n = 0; n < FIGURE_BONES; n++) {
        const uint8_t *node = section + table + (uint64_t)n * NODE_SIZE;
        const char *name = section_name(section, size, plat_read_u32le(node + NODE_NAME));
        uint32_t palette = plat_read_u32le(node + NODE_PALETTE);
        // The bound on palette is tested before the shift, which keeps the shift below 32. A slot
        // already marked fails the load: if two nodes both give slot 3, the second finds bit 8 set
        // in seen.
        if (!name || palette >= FIGURE_BONES || (seen & (1u << palette)))
            return 0;
        int b = bone_of_name(name);
        if (b < 0)
            return 0;
        seen |= 1u << palette;
        FigureBone *bone = &f.bones[b];
        bone->palette_index = (uint8_t)palette;
        bone->present = 1;
        // The matrix is the node's first 64 bytes, 16 floats, ending where the palette field
        // starts.
        for (int i = 0; i < 16; i++)
            bone->bind[i] = plat_read_f32le(node + 4 * i);
    }
    /* 20 distinct indexes below 20 cover them all. A name given twice
     * leaves the later node's values on its bone and another bone absent. */
    *out = f;
    return 1;
}

// Returns the part index of the first entry with this name, or -1. The -1 can go straight into
// figure_load_part or load_baked_frame, which turn a negative part into null.
int figure_find_part(const uint8_t *section, uint64_t size, const char *name)
{
    if (!section || !name || size < SECTION_HEADER)
        return -1;
    uint32_t entries = plat_read_u16le(section + SECTION_NAME_COUNT);
    uint32_t parts = plat_read_u16le(section + SECTION_PART_COUNT);
    uint64_t table = plat_read_u32le(section + SECTION_NAME_TABLE);
    if (!plat_range_ok(size, table, (uint64_t)entries * NAME_ENTRY))
        return -1;
    for (uint32_t i = 0; i < entries; i++) {
        const uint8_t *e = section + table + (uint64_t)i * NAME_ENTRY;
        const char *entry = section_name(section, size, plat_read_u32le(e));
        // An unreadable name ends the whole search, so a bad entry hides later ones but not a
        // match before it.
        if (!entry)
            return -1;
        if (strcmp(entry, name) == 0) {
            uint32_t part = plat_read_u16le(e + 4);
            // The first match decides: if its part index is out of range the answer is -1, even
            // when a later entry repeats the name.
            return part < parts ? (int)part : -1;
        }
    }
    return -1;
}

static void log_mesh(int part, const AssetModel *m)
{
    float low = 0.0f, high = 0.0f;
    if (m->triangle_count > 0) {
        low = FLT_MAX;
        high = -FLT_MAX;
        for (int32_t t = 0; t < m->triangle_count; t++)
            for (int k = 0; k < 3; k++) {
                float y = m->triangles[t].v[k].position[1];
                low = y < low ? y : low;
                high = y > high ? y : high;
            }
    }
    fprintf(stderr, "licence mesh: model %d skin %d triangles %d y %.6f..%.6f\n", part, m->weights ? 1 : 0,
            m->triangle_count, low, high);
}

// The caller owns the returned model. share is null for a model that keeps its own textures,
// otherwise the already loaded model whose textures it uses.
GpuModel *figure_load_part(const uint8_t *section, uint64_t size, int part, GpuModel *share)
{
    if (!section || part < 0)
        return NULL;
    AssetModel *m = asset_load_skinned_model(section, size, part, NULL);
    if (!m)
        return NULL;
    if (getenv("KIVO_LICENSE_SCENE_LOG"))
        log_mesh(part, m);
    GpuModel *g = render_upload_model_shared(m, share);
    // The CPU model is released whether or not the upload gave a model; a null g goes back to the
    // caller as the failure.
    asset_free_model(m);
    return g;
}

/* Frame `frame` of a baked clip, and the clip's length. */
static GpuModel *load_baked_frame(const uint8_t *section, uint64_t size, int part, int frame, GpuModel *share,
                                  float *length)
{
    if (part < 0)
        return NULL;
    AssetModel *m = asset_load_crew_model(section, size, part, frame, NULL);
    if (!m)
        return NULL;
    *length = m->time_factor;
    GpuModel *g = render_upload_model_shared(m, share);
    asset_free_model(m);
    return g;
}

/* Untextured, flagged, normals up, shade 0.8, positions zero; drawn
 * opaque with the depth test like other untextured geometry. */
static GpuModel *build_hose(void)
{
    // calloc supplies the zero positions and every state not set below.
    AssetTriangle *tris = (AssetTriangle *)calloc(CREW_HOSE_TRIANGLES, sizeof *tris);
    if (!tris)
        return NULL;
    for (int t = 0; t < CREW_HOSE_TRIANGLES; t++) {
        AssetTriangle *tri = &tris[t];
        tri->texture = -1;
        tri->tag = 1;
        tri->state[RENDER_STATE_FIXED_ALPHA] = 128;
        tri->state[RENDER_STATE_DEPTH_WRITE] = 1;
        tri->state[RENDER_STATE_DEPTH_TEST] = 1;
        tri->state[RENDER_STATE_ALPHA_FUNC] = 1;
        tri->state[RENDER_STATE_DEPTH_FUNC] = 2;
        for (int k = 0; k < 3; k++) {
            tri->v[k].normal[1] = 1.0f;
            tri->v[k].scalar = 1.0f;
            tri->v[k].alpha = 0.8f;
        }
    }
    AssetModel m;
    memset(&m, 0, sizeof m);
    m.triangles = tris;
    m.triangle_count = m.triangle_capacity = CREW_HOSE_TRIANGLES;
    m.record_count = 1;
    GpuModel *g = render_upload_model(&m);
    // The AssetModel is on the stack and only borrows tris, so the array is freed directly and not
    // through asset_free_model.
    free(tris);
    return g;
}

// Also takes scenes that stopped loading halfway: calloc left their unloaded members null, and
// those nulls are passed to render_free_model. The motion set is not freed, as the scene only
// borrows it.
void figure_free_scene(CrewScene *scene)
{
    if (!scene)
        return;
    GpuModel *single[] = {scene->skin,        scene->head, scene->pen,      scene->board, scene->hose,
                          scene->shadow_skin, scene->gun,  scene->fuel, scene->lollipop};
    for (GpuModel *m : single)
        render_free_model(m);
    for (int i = 0; i < CREW_BAKED_POSES; i++)
        render_free_model(scene->baked[i]);
    for (int i = 0; i < CREW_WALK_FRAMES; i++)
        render_free_model(scene->walk[i]);
    render_free_model(scene->squat);
    free(scene);
}

/* Section 1's shadow skeleton and body. */
static int load_shadow(CrewScene *s)
{
    uint64_t size = 0;
    const uint8_t *section = cam_motion_get_section(s->motion, 1, &size);
    if (!section || !figure_bind_skeleton(section, size, &s->shadow_skeleton))
        return 0;
    s->shadow_skin = figure_load_part(section, size, figure_find_part(section, size, "SKINNING"), NULL);
    return s->shadow_skin != NULL;
}

/* A scene of section 0 built by load, or the one failure message; a
 * missing section 0 fails silently. */
static CrewScene *load_scene(const MotionSet *motion, int (*load)(CrewScene *, const uint8_t *, uint64_t),
                             const char *failure)
{
    uint64_t size = 0;
    const uint8_t *section = motion ? cam_motion_get_section(motion, 0, &size) : NULL;
    if (!section)
        return NULL;
    CrewScene *s = (CrewScene *)calloc(1, sizeof *s);
    if (s) {
        // Set before load runs, because load_shadow fetches section 1 through it.
        s->motion = motion;
        if (load(s, section, size))
            return s;
    }
    fputs(failure, stderr);
    // s is null here when the allocation failed, which figure_free_scene accepts.
    figure_free_scene(s);
    return NULL;
}

/* Section 0's skeleton, skin (own textures) and head (the skin's). */
static int load_body(CrewScene *s, const uint8_t *b, uint64_t size)
{
    if (!figure_bind_skeleton(b, size, &s->skeleton))
        return 0;
    s->skin = figure_load_part(b, size, figure_find_part(b, size, "SKINNING"), NULL);
    if (!s->skin)
        return 0;
    // A missing head does not fail here; both callers test s->head themselves.
    s->head = figure_load_part(b, size, figure_find_part(b, size, "CRANIUM"), s->skin);
    return 1;
}

static int load_staff(CrewScene *s, const uint8_t *b, uint64_t size)
{
    if (!load_body(s, b, size))
        return 0;
    s->pen = figure_load_part(b, size, figure_find_part(b, size, "pen"), s->skin);
    s->board = figure_load_part(b, size, figure_find_part(b, size, "board"), s->skin);
    // The tests run left to right, so the shadow is loaded only once all the staff parts exist.
    if (!s->head || !s->pen || !s->board || !load_shadow(s))
        return 0;
    fprintf(stderr, "licence scene: resident pitman01 shadow, %u bind slots\n", s->shadow_skeleton.bone_count);
    fprintf(stderr, "licence scene: resident staff skin/head/pen/board, %u bind slots\n", s->skeleton.bone_count);
    return 1;
}

CrewScene *figure_load_licence_staff(const MotionSet *motion)
{
    return load_scene(motion, load_staff, "licence scene: staff MDLS decode failed\n");
}

static int load_crew(CrewScene *s, const uint8_t *b, uint64_t size)
{
    // The order fixes the index of each pose in scene->baked.
    static const char *const baked[CREW_BAKED_POSES] = {"BAKE_FUEL", "BAKE_LOLI", "BAKE_GUN", "BAKE_GUN2"};
    if (!load_body(s, b, size))
        return 0;
    s->gun = figure_load_part(b, size, figure_find_part(b, size, "gun"), s->skin);
    s->fuel = figure_load_part(b, size, figure_find_part(b, size, "fuel"), s->skin);
    s->lollipop = figure_load_part(b, size, figure_find_part(b, size, "LoliPop"), s->skin);
    for (int i = 0; i < CREW_BAKED_POSES; i++) {
        s->baked[i] = figure_load_part(b, size, figure_find_part(b, size, baked[i]), s->skin);
        if (!s->baked[i])
            return 0;
    }
    // Looked up once for all frames. If the name is missing, walk is -1 and the first frame's load
    // fails.
    int walk = figure_find_part(b, size, "BC_WALK");
    for (int i = 0; i < CREW_WALK_FRAMES; i++) {
        // Each frame writes the same walk_length, so the last one loaded stands.
        s->walk[i] = load_baked_frame(b, size, walk, i, s->skin, &s->walk_length);
        if (!s->walk[i])
            return 0;
    }
    s->squat = load_baked_frame(b, size, figure_find_part(b, size, "BC_SQUAT"), 0, s->skin, &s->squat_length);
    if (!s->squat || !load_shadow(s))
        return 0;
    // Parts loaded near the top are tested only here; until then a missing one is just a null
    // member, and load_scene frees the rest.
    if (!s->head || !s->gun || !s->fuel || !s->lollipop)
        return 0;
    s->hose = build_hose();
    return s->hose != NULL;
}

CrewScene *figure_load_pit_crew(const MotionSet *motion)
{
    return load_scene(motion, load_crew, "pit crew MDLS decode failed\n");
}
