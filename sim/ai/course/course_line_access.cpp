/*
 * course_line_access.cpp: the small driving-line accessors of the race
 * core, the car placement and the pit scene, and the reset of the
 * computer drivers' work words at every race start.
 *
 * They read the race's line holder once the lines are prepared. The
 * pit-lane accessors answer nothing while the holder is not valid (no
 * lines of kinds 3 and 4). A point is found by the point layout of the
 * course's line block, so the older form's 40-byte points are read where
 * they are.
 */
#include "sim/ai/course/course_local.h"

/* Point 8 - slot of the pit lane is the start of grid slot `slot`. */
#define COURSE_GRID_LAST_POINT 8

static uint32_t course_set_entry(uint32_t holder, int kind)
{
    uint32_t set = guest_get(holder, HOLDER_SET);
    return set ? guest_read_u32(set + 4u * (uint32_t)kind) : 0;
}

static uint32_t course_pit_line(uint32_t holder)
{
    if (guest_get(holder, HOLDER_VALID) == 0)
        return 0;
    return course_set_entry(holder, LINE_KIND_PIT);
}

uint32_t sim_course_line_point(uint32_t holder, uint32_t line, int32_t index)
{
    return course_point_at(course_holder_form(holder), line, index);
}

int sim_course_reset_line_marks(uint32_t holder)
{
    uint32_t line = course_set_entry(holder, LINE_KIND_MARKED);
    if (line == 0)
        return 0;
    CourseLineForm form = course_holder_form(holder);
    if (!form.adln) /* the older form's points end before the work words */
        return 1;
    for (int32_t i = 0, n = course_line_points(form, line); i < n; i++) {
        uint32_t pt = course_point_at(form, line, i);
        guest_set(pt, POINT_WORK, 0, 0);
        guest_set(pt, POINT_WORK, 1, 0);
    }
    return 1;
}

float sim_course_line_point_distance(uint32_t holder, int32_t index)
{
    uint32_t line = course_pit_line(holder);
    if (line == 0)
        return 0.0f;
    if (index < 0) /* the guest's add wraps; a lying count must not make it undefined here */
        index = (int32_t)((uint32_t)index + (uint32_t)guest_get(line, LINE_POINT_COUNT));
    return guest_get(sim_course_line_point(holder, line, index), POINT_DISTANCE);
}

float sim_course_line_point_field(uint32_t holder, int32_t index, uint32_t offset)
{
    uint32_t line = course_pit_line(holder);
    if (line == 0)
        return 0.0f;
    return guest_read_f32(sim_course_line_point(holder, line, index) + offset);
}

void sim_course_grid_position(uint32_t holder, int32_t slot, float position[3], float angles[3], int32_t *value)
{
    uint32_t line = course_pit_line(holder);
    if (line == 0)
        return;
    uint32_t pt = sim_course_line_point(holder, line, COURSE_GRID_LAST_POINT - slot);
    position[0] = guest_get(pt, POINT_X);
    position[1] = guest_get(pt, POINT_V);
    position[2] = guest_get(pt, POINT_HEIGHT);
    angles[0] = guest_get(pt, POINT_PITCH);
    angles[1] = guest_get(pt, POINT_BANK);
    angles[2] = guest_get(pt, POINT_HEADING);
    *value = guest_get(pt, POINT_VALUE);
}

int sim_course_count_lines(uint32_t holder)
{
    uint32_t set = guest_get(holder, HOLDER_SET);
    if (set == 0)
        return 0;
    /* Entries 0 ... 31, as far as the set has them: behind a shorter set
     * (the older form's has eight) lie the lines themselves. */
    uint32_t entries = course_holder_form(holder).adln ? guest_get(holder, HOLDER_COUNT) : OLDLINES_SET_SIZE;
    int scan = entries < LINE_SET_SCAN ? (int)entries : LINE_SET_SCAN;
    int lines = 0;
    for (int i = 0; i < scan; i++)
        if (guest_read_u32(set + 4u * (uint32_t)i) != 0)
            lines++;
    return lines;
}
