/*
 * course_check.cpp: whether a course file's surface block and driving-line
 * block are safe for the lifted code, before the loader copies them into
 * guest memory.
 *
 * The lifted code takes a course's depth, counts and indices as they
 * stand: a depth beyond the word's bits makes the tree's node arithmetic
 * meaningless, an index beyond its count reads other records, a lying
 * point count walks the image. The checks hold every one of them to the
 * block the file gives. Both read the block's bytes little-endian and
 * unaligned and never read outside [block, block + size).
 */
#include "sim/ai/course/course_local.h"

#include <math.h>
#include <string.h>

/* The deepest tree a checked surface may have: its 2^depth leaves must
 * be counted by the 16-bit leaf count. */
#define COURSE_CHECK_DEPTH_MAX 15

namespace {

/* A stored block: offsets are its address words less its base word (0 as
 * stored; the block's own address once relocated). */
struct Block {
    const uint8_t *bytes;
    uint64_t size;
    uint32_t base;

    uint32_t u32(uint64_t at) const
    {
        uint32_t v;
        memcpy(&v, bytes + at, 4);
        return v;
    }
    uint16_t u16(uint64_t at) const
    {
        uint16_t v;
        memcpy(&v, bytes + at, 2);
        return v;
    }
    int16_t i16(uint64_t at) const { return (int16_t)u16(at); }
    int32_t i32(uint64_t at) const { return (int32_t)u32(at); }
    float f32(uint64_t at) const
    {
        float v;
        memcpy(&v, bytes + at, 4);
        return v;
    }
    /* n bytes at `at` inside the block */
    bool holds(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    /* The offset of the array an address word names, when `n` bytes of it
     * lie inside the block. */
    bool array(uint64_t word_at, uint64_t n, uint64_t *at) const
    {
        *at = (uint32_t)(u32(word_at) - base);
        return holds(*at, n);
    }
    bool finite(uint64_t at, int n) const
    {
        for (int i = 0; i < n; i++)
            if (!isfinite(f32(at + 4 * (uint64_t)i)))
                return false;
        return true;
    }
};

/* A run of `count` int16 entries from `first` of a list at `list` (no
 * list: an empty run only), each in [0, limit). */
bool check_run(const Block &b, bool have_list, uint64_t list, int64_t first, int64_t count, uint32_t limit)
{
    if (count <= 0)
        return true;
    if (!have_list || first < 0 || !b.holds(list + 2 * (uint64_t)first, 2 * (uint64_t)count))
        return false;
    for (int64_t i = 0; i < count; i++) {
        int32_t v = b.i16(list + 2 * (uint64_t)(first + i));
        if (v < 0 || (uint32_t)v >= limit)
            return false;
    }
    return true;
}

/* A list whose size nothing gives: its address, when present, inside. */
bool check_present(const Block &b, uint64_t word_at)
{
    uint64_t at;
    return b.u32(word_at) == 0 || b.array(word_at, 0, &at);
}

bool check_tree(const Block &b, uint32_t triangles, uint32_t sections, uint64_t *leaves_at, uint32_t *leaves)
{
    uint32_t depth = b.u16(76), count = b.u16(74);
    if (depth > COURSE_CHECK_DEPTH_MAX || (1u << depth) > count)
        return false;
    uint64_t at, splits;
    if (!b.array(124, (uint64_t)count * SURFACE_LEAF_SIZE, &at))
        return false;
    uint32_t nodes = (1u << depth) - 1;
    if (nodes > 0 && !b.array(128, nodes, &splits))
        return false;
    for (uint32_t k = 0; k < nodes; k++)
        if ((b.bytes[splits + k] >> SPLIT_AXIS_SHIFT) > 2)
            return false;
    uint64_t section_list = 0;
    bool have_sections = b.u32(100) != 0 && b.array(100, 0, &section_list);
    for (uint32_t i = 0; i < count; i++) {
        uint64_t leaf = at + SURFACE_LEAF_SIZE * (uint64_t)i;
        int32_t n = b.i16(leaf);
        if (n > 0) {
            uint64_t list;
            if (!b.array(leaf + 8, 2 * (uint64_t)n, &list))
                return false;
            for (int32_t k = 0; k < n; k++)
                if (b.u16(list + 2 * (uint64_t)k) >= triangles)
                    return false;
        }
        if (!check_run(b, have_sections, section_list, b.i16(leaf + 4), b.i16(leaf + 2), sections))
            return false;
    }
    *leaves_at = at;
    *leaves = count;
    return true;
}

/* A wall point's jump (a nonzero link) leads to another wall point of
 * the array: back to its polyline's first point (successor i + 1 + link)
 * or, from the first point, to the polyline's last (predecessor
 * i + link - 1). The gadgets end a piece at i + link instead, one point
 * before the first for a closing piece; that is theirs to read. */
bool check_walls(const Block &b, uint64_t at, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        uint64_t w = at + SURFACE_WALL_SIZE * (uint64_t)i;
        if (!b.finite(w + 0, 1) || !b.finite(w + 8, 1))
            return false;
        int64_t link = b.i16(w + 12);
        if (link == 0)
            continue;
        if (link == -1 || link == 1) /* a piece from a point to itself, or back to it */
            return false;
        int64_t to = link < 0 ? i + 1 + link : i + link - 1;
        if (to < 0 || to >= (int64_t)count)
            return false;
    }
    return true;
}

/* A wall point a triangle lists starts a piece, so a point that steps on
 * to the next record has one. */
bool check_listed_wall(const Block &b, uint64_t at, uint32_t count, uint32_t entry)
{
    return b.i16(at + SURFACE_WALL_SIZE * (uint64_t)entry + 12) < 0 || entry + 1 < count;
}

bool check_surface(const Block &b)
{
    uint32_t vertices = b.u16(70), triangles = b.u16(72), sections = b.u16(60), walls = b.u16(78);
    uint64_t at;
    if (!b.finite(20, 1) || !b.finite(32, 6))
        return false;
    const struct {
        uint32_t word, count_at, stride;
    } arrays[] = {
        {88, 56, SURFACE_RECORD_SIZE}, {92, 58, SURFACE_GRID_SLOT_SIZE}, {112, 68, SURFACE_GADGET_SIZE},
        {144, 82, SURFACE_PIT_SIZE},   {156, 84, SURFACE_VARIANT_SIZE},
    };
    for (const auto &a : arrays) {
        uint32_t n = b.u16(a.count_at);
        if (n > 0 && !b.array(a.word, (uint64_t)n * a.stride, &at))
            return false;
    }
    if (!check_present(b, 104) || !check_present(b, 108))
        return false;
    uint32_t records = b.u16(56);
    if (records > 0) {
        b.array(88, 0, &at);
        for (uint32_t i = 0; i < records; i++)
            if (!check_present(b, at + SURFACE_RECORD_SIZE * (uint64_t)i + 4))
                return false;
    }

    uint64_t vertex_at;
    if (!b.array(116, (uint64_t)vertices * SURFACE_VERTEX_SIZE, &vertex_at))
        return false;
    for (uint32_t i = 0; i < vertices; i++)
        if (!b.finite(vertex_at + SURFACE_VERTEX_SIZE * (uint64_t)i, 3))
            return false;

    uint64_t wall_at = 0, index_at = 0;
    if (walls > 0 && !b.array(132, (uint64_t)walls * SURFACE_WALL_SIZE, &wall_at))
        return false;
    if (!check_walls(b, wall_at, walls))
        return false;
    bool have_index = b.u32(140) != 0 && b.array(140, 0, &index_at);
    uint64_t triangle_at;
    if (!b.array(120, (uint64_t)triangles * SURFACE_TRIANGLE_SIZE, &triangle_at))
        return false;
    for (uint32_t i = 0; i < triangles; i++) {
        uint64_t t = triangle_at + SURFACE_TRIANGLE_SIZE * (uint64_t)i;
        for (int k = 0; k < 3; k++)
            if (b.u16(t + 2 * (uint64_t)k) >= vertices)
                return false;
        uint32_t list = b.u32(t + 8), first = list & TRIANGLE_WALL_FIRST_MASK;
        uint32_t n = list >> TRIANGLE_WALL_COUNT_SHIFT;
        if (!check_run(b, have_index, index_at, first, n, walls))
            return false;
        for (uint32_t k = 0; k < n; k++)
            if (!check_listed_wall(b, wall_at, walls, (uint32_t)b.i16(index_at + 2 * (uint64_t)(first + k))))
                return false;
    }

    if (sections > 0) {
        uint64_t section_at;
        if (!b.array(96, (uint64_t)sections * SURFACE_SECTION_SIZE, &section_at))
            return false;
        for (uint32_t i = 0; i < sections; i++)
            if (!b.finite(section_at + SURFACE_SECTION_SIZE * (uint64_t)i, 10))
                return false;
    }
    uint32_t pits = b.u16(82);
    if (pits > 0) {
        b.array(144, 0, &at);
        for (uint32_t i = 0; i < pits; i++)
            if (!b.finite(at + SURFACE_PIT_SIZE * (uint64_t)i, 4))
                return false;
    }

    uint64_t leaves_at;
    uint32_t leaves;
    if (!check_tree(b, triangles, sections, &leaves_at, &leaves))
        return false;

    uint32_t variants = b.u16(84);
    if (variants > 0) {
        uint64_t variant_at;
        b.array(156, 0, &variant_at);
        for (uint32_t i = 0; i < variants; i++) {
            uint64_t v = variant_at + SURFACE_VARIANT_SIZE * (uint64_t)i;
            uint32_t gadgets = b.u16(v + 12);
            if (!check_present(b, v + 16) || !check_present(b, v + 20) || !check_present(b, v + 24))
                return false;
            if (gadgets > 0 && !b.array(v + 28, (uint64_t)gadgets * SURFACE_GADGET_SIZE, &at))
                return false;
        }
    }
    return true;
}

} // namespace

int sim_course_check_surface(const void *block, uint64_t size)
{
    if (!block || size < SURFACE_HEADER_SIZE)
        return 0;
    Block b{(const uint8_t *)block, size, 0};
    if (b.u32(0) != SURFACE_TAG_WORD)
        return 0;
    uint32_t own = b.u32(8);
    if (own < SURFACE_HEADER_SIZE || own > size)
        return 0;
    b.size = own;
    b.base = b.u32(4);
    return check_surface(b) ? 1 : 0;
}

namespace {

bool check_line(const Block &b, uint64_t word_at, uint64_t points_at, uint64_t stride)
{
    if (b.u32(word_at) == 0)
        return true;
    uint64_t line;
    if (!b.array(word_at, points_at, &line))
        return false;
    int32_t n = b.i32(line);
    return n <= 0 || b.holds(line + points_at, (uint64_t)n * stride);
}

} // namespace

int sim_course_check_lines(const void *block, uint64_t size)
{
    if (!block || size < OLDLINES_HEADER_SIZE)
        return 0;
    Block b{(const uint8_t *)block, size, 0};
    if (b.u32(0) == ADLN_TAG_WORD) {
        b.base = b.u32(4);
        uint64_t count = b.u32(20), set;
        if (!b.array(24, count * 4, &set))
            return 0;
        for (uint64_t i = 0; i < count; i++)
            if (!check_line(b, set + 4 * i, LINE_ADLN_POINTS_AT, LINE_ADLN_POINT_SIZE))
                return 0;
        return 1;
    }
    /* The older form as stored: converted, its entries are addresses of a
     * block whose address it does not keep. */
    if (b.i32(0) < 0)
        return 0;
    for (uint32_t i = 0; i < OLDLINES_SET_SIZE; i++)
        if (!check_line(b, OLDLINES_SET_AT + 4 * i, LINE_OLD_POINTS_AT, LINE_OLD_POINT_SIZE))
            return 0;
    return 1;
}
