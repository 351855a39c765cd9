/*
 * disc_model_object.cpp: model objects. Replays an object's vertex
 * packets (the vector unit's unpack stream) into 256 vertex slots, reads
 * bone weights and second poses, and turns the triangle strips into
 * triangle records; also the triangle, weight and skin storage.
 */
#include "disc/asset/disc_model_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The first code wins. A caller may therefore add its own broader code after a nested failure
// without hiding the precise one.
int asset_fail(AssetWalker *w, int code)
{
    if (w->report->error == 0)
        w->report->error = code;
    return 0;
}

int asset_work(AssetWalker *w, uint64_t units)
{
    // `work` stays at or below the maximum, so the subtraction cannot wrap. A refused charge
    // leaves the budget as it was.
    if (units > ASSET_MAX_WORK - w->work)
        return 0;
    w->work += (uint32_t)units;
    return 1;
}

/* ---- storage ---- */

static uint64_t record_bytes(const AssetModel *m)
{
    // Bytes one triangle costs across the arrays in use; the storage limit is applied to this sum,
    // so starting weights or skins lowers the number of triangles that fit.
    return sizeof(AssetTriangle) + (m->weights ? sizeof(AssetWeight) : 0) +
           (m->skins ? sizeof(AssetSkin) : 0);
}

/* Resizes one per-triangle array to `capacity` records, zero-filling the
 * new ones. */
static int grow_array(void **array, int32_t old_capacity, int32_t capacity, size_t record)
{
    // When realloc fails, the old block stays valid and `*array` is untouched, so the model keeps
    // its data and its old capacity.
    void *p = realloc(*array, (size_t)capacity * record);
    if (!p)
        return 0;
    memset((uint8_t *)p + (size_t)old_capacity * record, 0, (size_t)(capacity - old_capacity) * record);
    *array = p;
    return 1;
}

static void skin_from_vertex(AssetSkinVertex *s, const AssetVertex *v)
{
    memcpy(s->position, v->position, sizeof s->position);
    memcpy(s->normal, v->normal, sizeof s->normal);
    memcpy(s->uv, v->uv, sizeof s->uv);
    memcpy(s->color, v->color, sizeof s->color);
    s->alpha = v->alpha;
}

#define FIRST_TRIANGLE_CAPACITY 2048

/* Weight and skin arrays start as large as the triangle storage. */
static int32_t first_capacity(const AssetModel *m)
{
    return m->triangle_capacity > 0 ? m->triangle_capacity : FIRST_TRIANGLE_CAPACITY;
}

// Repeated calls are harmless: an existing array is kept. Triangles made before the first call get
// all-zero weights from calloc.
int asset_model_start_weights(AssetModel *m)
{
    if (m->weights)
        return 1;
    int32_t cap = first_capacity(m);
    void *p = calloc((size_t)cap, sizeof(AssetWeight));
    if (!p)
        return 0;
    m->weights = (AssetWeight *)p;
    m->weight_capacity = cap;
    return 1;
}

// Once this has run, asset_append_triangle fills a skin for each new triangle, so the array stays
// parallel to the triangles.
int asset_model_start_skins(AssetModel *m)
{
    if (m->skins)
        return 1;
    int32_t cap = first_capacity(m);
    AssetSkin *p = (AssetSkin *)calloc((size_t)cap, sizeof(AssetSkin));
    if (!p)
        return 0;
    m->skins = p;
    m->skin_capacity = cap;
    /* triangles made before keep their own vertices as the second pose */
    for (int32_t i = 0; i < m->triangle_count; i++)
        for (int k = 0; k < 3; k++)
            skin_from_vertex(&p[i].v[k], &m->triangles[i].v[k]);
    return 1;
}

// Makes room for one more triangle in every array in use. The count is not changed here; on
// failure, arrays that already grew keep their new size and matching capacity, so the model stays
// consistent.
static int reserve_triangle(AssetModel *m)
{
    if (m->triangle_count >= ASSET_MODEL_MAX_TRIANGLES)
        return 0;
    if ((uint64_t)(m->triangle_count + 1) * record_bytes(m) > ASSET_MODEL_MAX_STORAGE_BYTES)
        return 0;
    if (m->triangle_count < m->triangle_capacity && (!m->weights || m->weight_capacity > m->triangle_count) &&
        (!m->skins || m->skin_capacity > m->triangle_count))
        return 1;
    // Capacity doubles until it exceeds the count, for example 2048 to 4096 when triangle 2049
    // arrives, and is then cut to what the limits allow. The two checks at the top ensure that the
    // cut capacity still holds count + 1.
    int32_t cap = m->triangle_capacity ? m->triangle_capacity : FIRST_TRIANGLE_CAPACITY;
    while (cap <= m->triangle_count)
        cap *= 2;
    uint64_t limit = ASSET_MODEL_MAX_STORAGE_BYTES / record_bytes(m);
    if (limit > ASSET_MODEL_MAX_TRIANGLES)
        limit = ASSET_MODEL_MAX_TRIANGLES;
    if ((uint64_t)cap > limit)
        cap = (int32_t)limit;
    if (cap > m->triangle_capacity) {
        void *t = m->triangles;
        if (!grow_array(&t, m->triangle_capacity, cap, sizeof(AssetTriangle)))
            return 0;
        m->triangles = (AssetTriangle *)t;
        m->triangle_capacity = cap;
    }
    if (m->weights && m->weight_capacity < cap) {
        void *p = m->weights;
        if (!grow_array(&p, m->weight_capacity, cap, sizeof(AssetWeight)))
            return 0;
        m->weights = (AssetWeight *)p;
        m->weight_capacity = cap;
    }
    if (m->skins && m->skin_capacity < cap) {
        void *p = m->skins;
        if (!grow_array(&p, m->skin_capacity, cap, sizeof(AssetSkin)))
            return 0;
        m->skins = (AssetSkin *)p;
        m->skin_capacity = cap;
    }
    return 1;
}

// The vertices are copied after the storage may have moved, so `a`, `b` and `c` must not point
// into the model's own triangle array. Weights start at zero and the second pose starts equal to
// the first; emit_triangle overwrites them where the object supplies its own.
int asset_append_triangle(AssetModel *m, const AssetVertex *a, const AssetVertex *b, const AssetVertex *c,
                          int32_t texture)
{
    if (!reserve_triangle(m))
        return 0;
    int32_t i = m->triangle_count++;
    AssetTriangle *t = &m->triangles[i];
    memset(t, 0, sizeof *t);
    t->v[0] = *a;
    t->v[1] = *b;
    t->v[2] = *c;
    t->texture = texture;
    t->kind = 1;
    memcpy(t->state, asset_state_start, ASSET_STATE_BYTES);
    if (m->weights)
        memset(&m->weights[i], 0, sizeof(AssetWeight));
    if (m->skins)
        for (int k = 0; k < 3; k++)
            skin_from_vertex(&m->skins[i].v[k], &t->v[k]);
    return 1;
}

/* ---- weights ---- */
/* Gives slots below `end` their start values before first use. */
static void slots_ready(AssetWalker *w, uint32_t end)
{
    for (; w->ready < end; w->ready++)
        w->slots[w->ready] = w->base;
}


static int finite_within(float v, float limit)
{
    return isfinite(v) && fabsf(v) <= limit;
}

// Reads the weight block at `pos` and overwrites slot positions, and normals when present, along
// with one weight record per vertex. `slots` has to be the walker's own array, since that is the
// one prepared by slots_ready. `out_count` is written on success only; a failure can leave some
// slots already changed.
int asset_decode_weights(AssetWalker *w, uint64_t pos, uint32_t flags, AssetVertex *slots,
                         AssetVertexWeight *weights, uint32_t *out_count)
{
    const uint8_t *b = w->bytes;
    uint32_t bones = plat_read_u16le(b + MDLS_BONE_COUNT);
    if (bones < 1 || bones > 20)
        return asset_fail(w, ASSET_ERR_WEIGHT_BONES);
    int compact = (flags & 0x20) != 0;
    float block_scale = 1.0f;
    uint32_t total, normals;
    // The compact header is a float scale and two bytes, 6 in all; the full one is two 16-bit
    // numbers, 4 in all. The second number acts just as a flag for whether entries carry normals.
    if (compact) {
        if (!plat_range_ok(w->size, pos, 6))
            return asset_fail(w, ASSET_ERR_WEIGHT_SHORT);
        block_scale = plat_read_f32le(b + pos);
        if (!isfinite(block_scale) || !(block_scale > 0.0f) || block_scale > 1.0f)
            return asset_fail(w, ASSET_ERR_WEIGHT_SCALE);
        total = b[pos + 4];
        normals = b[pos + 5];
        pos += 6;
    } else {
        if (!plat_range_ok(w->size, pos, 4))
            return asset_fail(w, ASSET_ERR_WEIGHT_FULL_SHORT);
        total = plat_read_u16le(b + pos);
        normals = plat_read_u16le(b + pos + 2);
        pos += 4;
    }
    if (total < 1 || total > ASSET_SLOTS)
        return asset_fail(w, ASSET_ERR_WEIGHT_TOTAL);
    slots_ready(w, total);
    // Entry size in bytes: compact is 6 for the position, 3 for an optional normal and 4 for the
    // weights, giving 13 or 10; full uses floats throughout, 12 + 12 + 16, giving 40 or 28.
    uint64_t entry = compact ? (normals ? 13 : 10) : (normals ? 40 : 28);
    uint32_t read = 0;
    for (int groups = 0;; groups++) {
        // A group may hold zero vertices, so the vertex total alone would not bound this loop.
        if (groups == 256)
            return asset_fail(w, ASSET_ERR_WEIGHT_GROUPS);
        uint32_t count;
        int more;
        const uint8_t *bone;
        if (compact) {
            if (!plat_range_ok(w->size, pos, 6))
                return asset_fail(w, ASSET_ERR_WEIGHT_GROUP_SHORT);
            // The top bit says that another group follows and the rest is the vertex count: 0x85
            // means five vertices and more to come.
            count = b[pos] & 0x7F;
            more = (b[pos] & 0x80) != 0;
            bone = b + pos + 2;
            pos += 6;
        } else {
            if (!plat_range_ok(w->size, pos, 8))
                return asset_fail(w, ASSET_ERR_WEIGHT_GROUP_SHORT);
            uint32_t v = plat_read_u16le(b + pos);
            count = v & 0x7FFF;
            more = (v & 0x8000) != 0;
            bone = b + pos + 4;
            pos += 8;
        }
        // All four bone indices must be valid, even where a vertex gives one of them zero weight.
        for (int k = 0; k < 4; k++)
            if (bone[k] >= bones)
                return asset_fail(w, ASSET_ERR_WEIGHT_BONE_INDEX);
        // `read` does not exceed `total`, so the subtraction cannot wrap. This check also keeps
        // the slot and weight writes below inside their 256 entries.
        if (count > total - read || !plat_range_ok(w->size, pos, count * entry))
            return asset_fail(w, ASSET_ERR_WEIGHT_GROUP_FIT);
        for (uint32_t i = 0; i < count; i++, read++) {
            const uint8_t *e = b + pos + i * entry;
            float p[3], n[3] = {0, 0, 0}, wt[4];
            if (compact) {
                for (int k = 0; k < 3; k++)
                    p[k] = (float)(int16_t)plat_read_u16le(e + 2 * k) * block_scale;
                e += 6;
                if (normals) {
                    for (int k = 0; k < 3; k++)
                        n[k] = (float)(int8_t)e[k] / 127.0f;
                    e += 3;
                }
                for (int k = 0; k < 4; k++)
                    wt[k] = (float)e[k] * (1.0f / 127.0f);
            } else {
                for (int k = 0; k < 3; k++)
                    p[k] = plat_read_f32le(e + 4 * k);
                e += 12;
                if (normals) {
                    for (int k = 0; k < 3; k++)
                        n[k] = plat_read_f32le(e + 4 * k);
                    e += 12;
                }
                for (int k = 0; k < 4; k++)
                    wt[k] = plat_read_f32le(e + 4 * k);
            }
            float sum = 0.0f;
            for (int k = 0; k < 3; k++) {
                if (!finite_within(p[k], 100000.0f))
                    return asset_fail(w, ASSET_ERR_WEIGHT_POSITION);
                if (!finite_within(n[k], 10000.0f))
                    return asset_fail(w, ASSET_ERR_WEIGHT_NORMAL);
            }
            for (int k = 0; k < 4; k++) {
                if (!isfinite(wt[k]) || wt[k] < 0.0f)
                    return asset_fail(w, ASSET_ERR_WEIGHT_VALUE);
                sum += wt[k];
            }
            // Weights are stored as read, not normalised to 1; the sum is merely required to be
            // finite and above zero.
            if (!isfinite(sum) || !(sum > 0.0f))
                return asset_fail(w, ASSET_ERR_WEIGHT_SUM);
            memcpy(slots[read].position, p, sizeof p);
            if (normals)
                memcpy(slots[read].normal, n, sizeof n);
            memcpy(weights[read].bone, bone, 4);
            memcpy(weights[read].weight, wt, sizeof wt);
        }
        pos += count * entry;
        if (!more)
            break;
    }
    if (read != total)
        return asset_fail(w, ASSET_ERR_WEIGHT_COUNT);
    *out_count = total;
    return 1;
}

/* ---- packets ---- */

/* Masks of the slots a two-pose object wrote, per half. */
typedef struct PoseMasks {
    uint32_t position[2], normal[2], uv[2];
} PoseMasks;

// Lives for one packet and starts zeroed, so add mode, rows, strips and masks do not carry over to
// the next packet.
typedef struct PacketState {
    uint32_t add_mode;
    uint32_t rows[4];
    uint8_t strips[ASSET_SLOTS];
    uint32_t strip_count;
    uint32_t vertex_count;
    uint8_t tag;
    PoseMasks masks;
} PacketState;

/* Object-wide facts the packet commands depend on. */
typedef struct ObjectInfo {
    float scale;      /* object scale, 0: the loader's */
    uint32_t byte8;
    int pose_class;
    int two_pose;
} ObjectInfo;

static int32_t read_int(const uint8_t *p, int width)
{
    if (width == 4)
        return (int32_t)plat_read_u32le(p);
    if (width == 2)
        return (int16_t)plat_read_u16le(p);
    return (int8_t)p[0];
}

// Mode 1 adds a fixed row value and mode 2 keeps a running sum. With a row of 100 and inputs 5 and
// 5, mode 1 gives 105 and 105, mode 2 gives 105 and 110. The sums are unsigned so that overflow
// wraps instead of being undefined.
static int32_t add_mode_apply(PacketState *ps, int comp, int32_t v)
{
    if (ps->add_mode == 1)
        return (int32_t)((uint32_t)v + ps->rows[comp]);
    if (ps->add_mode == 2) {
        ps->rows[comp] += (uint32_t)v;
        return (int32_t)ps->rows[comp];
    }
    return v;
}

static uint32_t half_mask(uint32_t n)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for a full half.
    // half_mask(3) is 7.
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

// Decodes one unpack into the slots, choosing the vertex field by destination, component count and
// width. The order of the branches matters because their conditions overlap; 0xC040, for example,
// can carry texture coordinates, normals or strip lengths. `used` is set even for data that ends
// up skipped, so run_packet can step over it.
static int unpack(AssetWalker *w, const ObjectInfo *ob, PacketState *ps, uint32_t imm, uint32_t count,
                  uint32_t code, const uint8_t *data, uint64_t avail, uint64_t *used)
{
    AssetVertex *slots = w->slots;
    // The low four bits of the code give the layout: 0x6C means four components of 4 bytes, so a
    // count of 10 takes 160 bytes.
    uint32_t c = ((code >> 2) & 3) + 1;
    uint32_t wsel = code & 3;
    if (wsel == 3)
        return asset_fail(w, ASSET_ERR_UNPACK_WIDTH);
    int width = wsel == 0 ? 4 : wsel == 1 ? 2 : 1;
    uint64_t length = (uint64_t)count * c * (uint64_t)width;
    if (length > avail)
        return asset_fail(w, ASSET_ERR_UNPACK_DATA);
    *used = length;
    uint32_t d = imm & 0x3F;
    int raw = (imm & 0x4000) != 0;
    int second = (imm & 0x20) != 0;
    int two = ob->two_pose;
    uint64_t stride = (uint64_t)c * (uint64_t)width;

    if ((imm & 0xBFC0) == 0x8000 && c >= 3) {
        if (d + count > ASSET_SLOTS)
            return asset_fail(w, ASSET_ERR_POSITION_SLOTS);
        // A two-pose object keeps one pose in slots 0 to 31 and the other from slot 32, so a write
        // must start at either boundary and fit in 32 slots.
        if (two && ((d != 0 && d != 32) || count > 32))
            return asset_fail(w, ASSET_ERR_POSITION_HALF);
        slots_ready(w, d + count);
        float scale = ob->scale > 0.0f ? ob->scale : w->scale;
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *e = data + i * stride;
            for (int k = 0; k < 3; k++) {
                const uint8_t *f = e + k * width;
                float v;
                // 0xC000 also has the raw bit set, so the two integer cases must be tested before
                // the float case. In the second one the value is 16.16 fixed point: 98304 becomes
                // 1.5. Add mode applies in the last case only.
                if (imm == 0xC000 && width == 4 && ob->scale > 0.0f)
                    v = (float)read_int(f, 4) * ob->scale;
                else if (imm == 0xC000 && width == 4 && w->scale == ASSET_COURSE_SCALE && (ob->byte8 & 0x80))
                    v = (float)read_int(f, 4) * (1.0f / 65536.0f);
                else if (width == 4 && raw)
                    v = plat_read_f32le(f);
                else
                    v = (float)add_mode_apply(ps, k, read_int(f, width)) * scale;
                if (!finite_within(v, 100000.0f))
                    return asset_fail(w, ASSET_ERR_POSITION_VALUE);
                slots[d + i].position[k] = v;
            }
        }
        if (two)
            ps->masks.position[d == 32] |= half_mask(count);
        // Position writes alone set the vertex count, as the highest slot end reached. For two
        // poses it therefore includes the 32-slot offset of the second half.
        if (d + count > ps->vertex_count)
            ps->vertex_count = d + count;
        return 1;
    }
    // Texture coordinates for single-pose objects, at any start slot and with add mode applied.
    // They are fixed point with 4096 as 1.0, so 2048 becomes 0.5.
    if ((imm & 0xFFC0) == 0x8040 && c == 2 && !two) {
        if (d + count > ASSET_SLOTS)
            return asset_fail(w, ASSET_ERR_UV_SLOTS);
        slots_ready(w, d + count);
        for (uint32_t i = 0; i < count; i++)
            for (int k = 0; k < 2; k++) {
                float v = (float)add_mode_apply(ps, k, read_int(data + i * stride + k * width, width)) *
                          (1.0f / 4096.0f);
                if (!finite_within(v, 10000.0f))
                    return asset_fail(w, ASSET_ERR_UV_VALUE);
                slots[d + i].uv[k] = v;
            }
        return 1;
    }
    if ((imm == 0x8040 || imm == 0xC040 || (two && (imm == 0x8060 || imm == 0xC060))) && c == 2 &&
        (width == 4 || width == 2)) {
        if (two && count > 32)
            return asset_fail(w, ASSET_ERR_UV_HALF);
        // Unlike the branch above, this one ignores add mode and writes from slot 0, or from slot
        // 32 for the second pose.
        uint32_t base = (two && second) ? 32 : 0;
        if (base + count > ASSET_SLOTS)
            return asset_fail(w, ASSET_ERR_UV_SLOT);
        slots_ready(w, base + count);
        for (uint32_t i = 0; i < count; i++)
            for (int k = 0; k < 2; k++) {
                const uint8_t *f = data + i * stride + k * width;
                float v;
                if (width == 2)
                    v = (float)read_int(f, 2) * (1.0f / 4096.0f);
                else if (raw)
                    v = plat_read_f32le(f);
                else
                    v = (float)read_int(f, 4) * (1.0f / 4096.0f);
                if (!finite_within(v, 10000.0f))
                    return asset_fail(w, ASSET_ERR_UV2_VALUE);
                slots[base + i].uv[k] = v;
            }
        if (two)
            ps->masks.uv[base == 32] |= half_mask(count);
        return 1;
    }
    // 4-byte values are read as floats whether or not the raw bit is set. Narrower raw data is
    // left out here because it belongs to the strip and color branches below.
    if (((imm & 0xBFC0) == 0x8040 || (imm & 0xBFC0) == 0x8080) && c == 3 && (width == 4 || !raw)) {
        if (d + count > ASSET_SLOTS)
            return asset_fail(w, ASSET_ERR_NORMAL_SLOTS);
        if (two && ((d != 0 && d != 32) || count > 32))
            return asset_fail(w, ASSET_ERR_NORMAL_HALF);
        slots_ready(w, d + count);
        for (uint32_t i = 0; i < count; i++)
            for (int k = 0; k < 3; k++) {
                const uint8_t *f = data + i * stride + k * width;
                float v;
                if (width == 4)
                    v = plat_read_f32le(f);
                else if (width == 2)
                    v = (float)read_int(f, 2) / 32767.0f;
                else
                    v = (float)read_int(f, 1) / 127.0f;
                if (!finite_within(v, 10000.0f))
                    return asset_fail(w, ASSET_ERR_NORMAL_VALUE);
                slots[d + i].normal[k] = v;
            }
        if (two)
            ps->masks.normal[d == 32] |= half_mask(count);
        return 1;
    }
    // The count is at most 256, which is exactly the size of `strips`. Only the first byte of each
    // element is kept.
    if (imm == 0xC040 && width == 1) {
        for (uint32_t i = 0; i < count; i++)
            ps->strips[i] = data[i * stride];
        ps->strip_count = count;
        return 1;
    }
    if ((imm == 0xC080 || (imm == 0xC0A0 && two && ob->pose_class == 1)) && c >= 3 && width == 1) {
        uint32_t base = imm == 0xC0A0 ? 32 : 0;
        if (base + count > ASSET_SLOTS)
            return asset_fail(w, ASSET_ERR_COLOR_SLOT);
        slots_ready(w, base + count);
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *e = data + i * stride;
            AssetVertex *s = &slots[base + i];
            // Color multiplies the slot's start value, so it tints the material color, with 128 as
            // 1.0. Alpha is replaced instead, and only when a fourth component exists.
            for (int k = 0; k < 3; k++)
                s->color[k] *= (float)e[k] / 128.0f;
            if (c == 4)
                s->alpha = (float)e[3] / 128.0f;
        }
        return 1;
    }
    return 1; /* other unpacks: data skipped */
}

/* Runs one packet's commands over [start, end) of the model. */
static int run_packet(AssetWalker *w, const ObjectInfo *ob, PacketState *ps, uint64_t start, uint64_t end)
{
    const uint8_t *b = w->bytes;
    uint64_t p = start;
    // Every command costs at least one work unit, so a packet made of empty commands still uses up
    // the budget.
    while (p < end) {
        if (!asset_work(w, 1))
            return asset_fail(w, ASSET_ERR_RUNAWAY);
        if (end - p < 4)
            return asset_fail(w, ASSET_ERR_PACKET_DATA);
        uint32_t imm = plat_read_u16le(b + p);
        // A count byte of 0 stands for 256.
        uint32_t count = b[p + 2] ? b[p + 2] : 256;
        uint32_t code = b[p + 3] & 0x7F;
        uint64_t data = p + 4;
        uint64_t avail = end - data;
        uint64_t length = 0;
        // This destination is tested before the command code, so such data goes to the tag and
        // does not reach unpack().
        if (imm == 0xC0C0) {
            if (avail < 12)
                return asset_fail(w, ASSET_ERR_TAG);
            ps->tag = (b[data + 6] >> 5) & 1;
            length = 12;
        } else if (code == 0x30) {
            if (avail < 16)
                return asset_fail(w, ASSET_ERR_ROWS);
            for (int k = 0; k < 4; k++)
                ps->rows[k] = plat_read_u32le(b + data + 4 * k);
            length = 16;
        } else if (code == 0x31) {
            length = 16;
        } else if (code == 0x20) {
            length = 4;
        } else if (code == 0x05) {
            ps->add_mode = imm & 3;
        } else if (code == 0x4A) {
            length = (uint64_t)count * 8;
        } else if (code == 0x50 || code == 0x51) {
            length = (uint64_t)imm * 16;
        } else if (code >= 0x60) {
            if (!unpack(w, ob, ps, imm, count, code, b + data, avail, &length))
                return 0;
        }
        // Lengths taken from the command itself are checked here, before `p` moves. Codes not
        // listed above have length 0 and just their four bytes are skipped.
        if (length > avail)
            return asset_fail(w, ASSET_ERR_PACKET_DATA);
        if (!asset_work(w, length / 16))
            return asset_fail(w, ASSET_ERR_RUNAWAY);
        // Commands start on 4-byte boundaries of the model: 9 bytes of data from an aligned
        // position advance by 12. The rounding may carry `p` past `end`, which simply ends the
        // loop.
        p = (data + length + 3) & ~(uint64_t)3;
    }
    return 1;
}

/* Slot start values of a packet: from its material, or defaults. */
static int init_slots(AssetWalker *w, uint32_t material)
{
    AssetVertex base;
    memset(&base, 0, sizeof base);
    for (int k = 0; k < 3; k++) {
        base.color[k] = 1.0f;
        base.color1[k] = 1.0f;
    }
    base.scalar = 16.0f;
    base.alpha = 1.0f;
    // The upper seven bits are a material number counted from 1, and the low nine are the texture
    // number used by asset_decode_object: 0x0405 is material 2 and texture 5. Number 0, or one
    // beyond the material count, keeps the defaults without an error.
    uint32_t index = material >> 9;
    if (index != 0 && index - 1 < w->material_count) {
        uint64_t table = plat_read_u32le(w->bytes + MDLS_MATERIALS);
        uint64_t at = table + (uint64_t)(index - 1) * MDLS_MATERIAL_SIZE;
        if (!plat_range_ok(w->size, at, MDLS_MATERIAL_SIZE))
            return asset_fail(w, ASSET_ERR_MATERIAL_COLOR);
        const uint8_t *m = w->bytes + at;
        for (int k = 0; k < 4; k++)
            if (!isfinite(plat_read_f32le(m + 16 + 4 * k)))
                return asset_fail(w, ASSET_ERR_MATERIAL_COLOR);
        for (int k = 0; k < 3; k++) {
            base.color[k] = plat_read_f32le(m + 16 + 4 * k);
            base.color1[k] = plat_read_f32le(m + 4 * k);
            base.color2[k] = plat_read_f32le(m + 32 + 4 * k);
            if (!isfinite(base.color1[k]) || !isfinite(base.color2[k]))
                return asset_fail(w, ASSET_ERR_MATERIAL_TRIPLES);
        }
        float s = plat_read_f32le(m + 64);
        if (!isfinite(s))
            return asset_fail(w, ASSET_ERR_MATERIAL_SCALAR);
        base.scalar = s < 1.0f ? 1.0f : s > 128.0f ? 128.0f : s;
    }
    w->base = base;
    // Marks every slot as stale, so slots_ready copies the new start values on next use.
    w->ready = 0;
    return 1;
}


// Requires both halves to be filled completely and equally. With 20 vertices per pose the highest
// slot end is 52, so n is 20 and each mask must be 0xFFFFF. Pose class 1 may leave out normals;
// outside the two-pose mode its halves must also agree in color and alpha.
static int check_two_pose(AssetWalker *w, const ObjectInfo *ob, const PacketState *ps, int weighted)
{
    if (weighted || ps->vertex_count < 33 || ps->vertex_count > 64)
        return asset_fail(w, ASSET_ERR_TWO_POSE_COUNT);
    uint32_t n = ps->vertex_count - 32;
    uint32_t full = half_mask(n);
    const PoseMasks *m = &ps->masks;
    for (int h = 0; h < 2; h++)
        if (m->position[h] != full || m->uv[h] != full || (ob->pose_class != 1 && m->normal[h] != full))
            return asset_fail(w, ASSET_ERR_TWO_POSE_MASK);
    if (ob->pose_class == 1 && w->load_mode != ASSET_MODE_TWO_POSE)
        for (uint32_t i = 0; i < n; i++) {
            const AssetVertex *a = &w->slots[i], *b = &w->slots[32 + i];
            if (memcmp(a->color, b->color, sizeof a->color) != 0 || a->alpha != b->alpha)
                return asset_fail(w, ASSET_ERR_TWO_POSE_COLOR);
        }
    return 1;
}

/* Appends one triangle of slots ia, ib, ic with its second pose or weights. */
static int emit_triangle(AssetWalker *w, const ObjectInfo *ob, const PacketState *ps, int weighted, int kind,
                         int32_t texture, const uint32_t idx[3])
{
    AssetModel *m = w->model;
    if (!asset_append_triangle(m, &w->slots[idx[0]], &w->slots[idx[1]], &w->slots[idx[2]], texture))
        return asset_fail(w, ASSET_ERR_APPEND);
    int32_t t = m->triangle_count - 1;
    // The second pose of slot i is slot i + 32. This replaces the copy of the first pose that
    // asset_append_triangle stored.
    if (ob->two_pose && m->skins)
        for (int k = 0; k < 3; k++)
            skin_from_vertex(&m->skins[t].v[k], &w->slots[idx[k] + 32]);
    if (weighted) {
        if (!m->weights && !asset_model_start_weights(m))
            return asset_fail(w, ASSET_ERR_WEIGHT_RECORD);
        for (int k = 0; k < 3; k++)
            m->weights[t].v[k] = w->weights[idx[k]];
    }
    m->triangles[t].kind = kind;
    m->triangles[t].tag = ps->tag;
    return 1;
}

// Walks the object's packets: each one resets the slots, replays its commands, optionally takes
// weights, and then becomes triangles or wheel bounds. Returns 0 on the first failure; triangles
// already appended stay in the model.
int asset_decode_object(AssetWalker *w, uint64_t obj, int set)
{
    const uint8_t *b = w->bytes;
    if (!plat_range_ok(w->size, obj, 16))
        return asset_fail(w, ASSET_ERR_OBJECT_HEADER);
    ObjectInfo ob;
    ob.scale = plat_read_f32le(b + obj + 4);
    ob.byte8 = b[obj + 8];
    ob.pose_class = (int)(ob.byte8 >> 5);
    int kind = (int)(ob.byte8 & 0x1F);
    uint32_t byte9 = b[obj + 9];
    int figures = w->load_mode >= ASSET_MODE_DRIVER;
    int lm = w->load_mode;
    // Two-pose decoding needs a figure mode and a figure flag set earlier by the model program.
    // Pose class 2 then qualifies in every figure mode, class 1 in just the crew and two-pose
    // modes.
    ob.two_pose = figures && w->figure_flag &&
                  (ob.pose_class == 2 || (ob.pose_class == 1 && (lm == ASSET_MODE_CREW || lm == ASSET_MODE_TWO_POSE)));
    if ((lm == ASSET_MODE_DRIVER || lm == ASSET_MODE_CREW) && !ob.two_pose)
        return asset_fail(w, ASSET_ERR_TWO_POSE_REQUIRED);
    if (!isfinite(ob.scale) || ob.scale < 0.0f || ob.scale > 1.0f)
        return asset_fail(w, ASSET_ERR_OBJECT_SCALE);
    uint32_t packets = plat_read_u16le(b + obj + 10);
    if (!plat_range_ok(w->size, obj + 16, (uint64_t)packets * 8))
        return asset_fail(w, ASSET_ERR_DESCRIPTORS);
    int weighted = w->mode != 0 && (byte9 & 0x80) != 0 && !w->measuring;
    // The arrays are started before any triangle of this object is appended, so appending already
    // keeps them in step.
    if (ob.two_pose && !asset_model_start_skins(w->model))
        return asset_fail(w, ASSET_ERR_APPEND);
    if (weighted && !asset_model_start_weights(w->model))
        return asset_fail(w, ASSET_ERR_WEIGHT_RECORD);

    for (uint32_t k = 0; k < packets; k++) {
        const uint8_t *desc = b + obj + 16 + k * 8;
        // Each 8-byte descriptor holds an offset relative to the object, a length in 16-byte units
        // and the packed material and texture number.
        uint64_t start = obj + plat_read_u32le(desc);
        uint64_t length = (uint64_t)plat_read_u16le(desc + 4) * 16;
        uint32_t material = plat_read_u16le(desc + 6);
        if (!plat_range_ok(w->size, start, length))
            return asset_fail(w, ASSET_ERR_PACKET);
        if (!init_slots(w, material))
            return 0;
        PacketState ps;
        memset(&ps, 0, sizeof ps);
        // This code is recorded only if run_packet recorded none, as when the work budget runs out
        // right here.
        if (!asset_work(w, 1) || !run_packet(w, &ob, &ps, start, start + length))
            return asset_fail(w, ASSET_ERR_RUNAWAY);
        // Positions may start above slot 0, so slots below them may still be unfilled; they get
        // start values before being read.
        slots_ready(w, ps.vertex_count);

        if (w->measuring) {
            for (uint32_t i = 0; i < ps.vertex_count; i++) {
                const float *p = w->slots[i].position;
                // Distance from the x axis, kept squared to avoid a root per vertex. The caller
                // must set the bounds beforehand, since they are only widened here.
                float r2 = p[1] * p[1] + p[2] * p[2];
                if (r2 < w->inner2)
                    w->inner2 = r2;
                if (r2 > w->outer2)
                    w->outer2 = r2;
                if (fabsf(p[0]) > w->half_width)
                    w->half_width = fabsf(p[0]);
            }
            continue;
        }
        // The weight block follows the packet's data directly. Its vertex total replaces the count
        // the packet produced.
        if (weighted && !asset_decode_weights(w, start + length, byte9, w->slots, w->weights, &ps.vertex_count))
            return asset_fail(w, ASSET_ERR_WEIGHTS);
        uint32_t vertices = ps.vertex_count;
        if (ob.two_pose) {
            if (!check_two_pose(w, &ob, &ps, weighted))
                return 0;
            // From here on the count covers one pose; the other is reached through the 32-slot
            // offset.
            vertices -= 32;
        }
        if (vertices <= 2)
            continue;

        int32_t texture = -1;
        uint32_t number = material & 0x1FF;
        if (set >= 0 && set < w->set_count && number != 0 && w->set_map[set] >= 0) {
            // Texture numbers count from 1 within the set: a set starting at texture 12 with
            // number 3 gives 14. Number 0, a failed set or an index past the model's textures
            // leaves -1.
            texture = w->set_map[set] + (int32_t)number - 1;
            if (texture >= w->model->texture_count)
                texture = -1;
        }
        if (kind == 2 && set == -1)
            texture = -2;
        if (ps.strip_count < 2) {
            w->model->skipped++;
            continue;
        }
        uint32_t s = 0;
        // Entry 0 is not used as a strip length, which is why fewer than two entries count as a
        // skipped packet.
        for (uint32_t e = 1; e < ps.strip_count; e++) {
            // An entry of 12 gives 18 / 3 = 6 vertices, hence four triangles. The length is cut to
            // the vertices left, and a strip below three ends the packet.
            uint32_t len = ((uint32_t)ps.strips[e] + 6) / 3;
            if (len > vertices - s)
                len = vertices - s;
            if (len < 3)
                break;
            for (uint32_t j = 0; j + 3 <= len; j++) {
                uint32_t idx[3];
                // Every second triangle of a strip runs the other way round, so its order is
                // reversed to keep one facing: 0, 1, 2 is followed by 3, 2, 1.
                if ((j & 1) == 0) {
                    idx[0] = s + j;
                    idx[1] = s + j + 1;
                    idx[2] = s + j + 2;
                } else {
                    idx[0] = s + j + 2;
                    idx[1] = s + j + 1;
                    idx[2] = s + j;
                }
                if (!emit_triangle(w, &ob, &ps, weighted, kind, texture, idx))
                    return 0;
            }
            // Strips share no vertices; the next one starts after the last vertex of this one.
            s += len;
        }
    }
    return 1;
}
