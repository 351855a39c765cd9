/* fuzz_sim_course.cpp: the course loader's checks over a hostile surface
 * block and driving-line block, then, for blocks they pass, what a race
 * does with them: relocation (twice), ground queries, course distance,
 * the camera sweep and line preparation in both builds.
 *
 * Input: a little-endian word giving the surface block's length, the
 * surface block, the line block (the rest). Each input starts from an
 * empty guest image (fuzz_guest_image.h). */
#include "fuzz/fuzz_guest_image.h"
#include "sim/ai/course/course.h"
#include "sim/core/guest_runtime.h"

#include <cfenv>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Where a race session keeps them: the course record, the course data
 * record (its +220 names the surface), the surface, and the line holder. */
static const uint32_t kCourse = 0xBCD180u, kCourseData = 0xCCD600u, kSurface = 0xCCD700u, kHolder = 0x1C00000u;

static void query_around(uint32_t surface, float x, float y, float z)
{
    float p[3] = {x, y, z};
    CourseHit hit;
    sim_course_ground_query(surface, &hit, p);
    sim_course_ground_query_nf(surface, &hit, p);
    uint32_t hint = 0xFFFFFFFFu, hint_nf = 0xFFFFFFFFu;
    sim_course_line_nearest(kCourse, p, &hint);
    sim_course_line_nearest_nf(kCourse, p, &hint_nf);
    sim_course_line_nearest(kCourse, p, &hint); /* now with a hint */
    uint32_t word = sim_course_surface_below(kCourse, p);
    float to[3] = {x + 30.0f, y, z - 20.0f}, out[3];
    sim_course_sweep_point(kCourse, 0.5f, p, to, out, &word);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    if (size < 4 || size > (1u << 20))
        return 0;
    uint32_t surface_size;
    memcpy(&surface_size, data, 4);
    data += 4;
    size -= 4;
    surface_size = size ? (uint32_t)(surface_size % (size + 1)) : 0;
    const uint8_t *lines = data + surface_size;
    size_t lines_size = size - surface_size;

    int surface_ok = sim_course_check_surface(data, surface_size);
    int lines_ok = sim_course_check_lines(lines, lines_size);
    if (!surface_ok)
        return 0;

    GuestRuntime *rt = guest_runtime();
    fuzz_guest_image_reset(&image);
    rt->base = image.base;
    guest_copy_in(kSurface, data, surface_size);
    sim_course_on_load(kSurface);
    sim_course_on_load(kSurface);
    uint32_t line_block = 0;
    if (lines_ok && lines_size) {
        line_block = (kSurface + surface_size + 15u) & ~15u;
        guest_copy_in(line_block, lines, lines_size);
    }
    guest_set(kCourseData, COURSE_DATA_SURFACE, kSurface);
    guest_set(kCourse, COURSE_DATA, kCourseData);
    guest_set(kCourse, COURSE_LINE_BLOCK, line_block);
    guest_set(kCourse, COURSE_VARIANT, -1);
    static const uint8_t kinds[GUEST_LINE_KIND_ORDER_COUNT] = {1, 2, 3, 4, 5, 6, 7, 0};
    guest_copy_in(GUEST_LINE_KIND_ORDER, kinds, sizeof kinds);

    int saved = fegetround();
    fesetround(FE_TOWARDZERO);
    float box[6];
    for (uint32_t i = 0; i < 6; i++)
        box[i] = guest_get(kSurface, SURFACE_BOX, i);
    for (int i = 0; i < 4; i++) {
        float fx = (float)(i & 1) * 0.75f + 0.125f, fz = (float)(i >> 1) * 0.75f + 0.125f;
        query_around(kSurface, box[0] + (box[3] - box[0]) * fx, box[4] + 1.0f, box[2] + (box[5] - box[2]) * fz);
    }
    if (lines_ok) {
        /* the exact build prepares the block; the native-float build then
         * finds it prepared, as a second race start on the same course */
        sim_course_init_lines(kHolder, kCourse);
        sim_course_init_lines_nf(kHolder, kCourse);
        sim_course_count_lines(kHolder);
        sim_course_reset_line_marks(kHolder);
        sim_course_line_point_distance(kHolder, -1);
        float position[3], angles[3];
        int32_t value;
        sim_course_grid_position(kHolder, 0, position, angles, &value);
    }
    fesetround(saved);
    rt->base = nullptr;
    return 0;
}
