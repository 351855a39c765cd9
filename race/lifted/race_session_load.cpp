/*
 * race_session_load.cpp: the game image and the course in a session's
 * guest image.
 *
 * CORE.VX8 is a container (bytes 1 and 1, the unpacked size, raw deflate)
 * of an image whose records, from byte 300 on, each name a guest address
 * and a length and carry the bytes that lie there. The course file's
 * runway block and the driving-line file go where the game keeps them:
 * the course file is placed as if it lay at RACE_GUEST_COURSE_FILE, of
 * which only the runway block is copied, and the driving-line file
 * follows it, 16-byte aligned. Sizes and sums are taken in 64 bits, so no
 * lying size wraps a test.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_session_local.h"
#include "sim/ai/course/course.h"

/* The driving-line file: five table offsets from byte 4 (0 = absent),
 * the first of them the driving lines the course code prepares. */
#define RACE_LINE_FILE_MIN 24u
#define RACE_LINE_FILE_MAX 262144u
#define RACE_LINE_TABLES 5

int race_session_load_core(uint8_t *guest, const char *disc_path, char *msg, size_t size)
{
    uint64_t file_size = 0;
    uint8_t *file = disc_path ? (uint8_t *)disc_iso_read_root_file(disc_path, "CORE.VX8", &file_size) : NULL;
    int ok = race_session_place_core(guest, file, file_size, msg, size);
    free(file);
    return ok;
}

int race_session_place_core(uint8_t *guest, const uint8_t *file, uint64_t file_size, char *msg, size_t size)
{
    if (!file || file_size < 6 || file[0] != 1 || file[1] != 1) {
        race_message(msg, size, "no CORE.VX8 on the disc");
        return 0;
    }
    /* the unpacker takes sizes up to the guest image's own, 32 MiB */
    uint64_t n = 0;
    uint8_t *image = core_unpack_image(file, file_size, &n);
    if (!image) {
        race_message(msg, size, "CORE.VX8: cannot unpack (another disc?)");
        return 0;
    }
    int ok = 1;
    for (uint64_t at = CORE_RECORDS_START; n - at >= 8; ) {
        uint64_t address = plat_read_u32le(image + at), length = plat_read_u32le(image + at + 4);
        if (at + 8 + length > n || address + length > GUEST_IMAGE_SIZE) {
            ok = 0;
            break;
        }
        memcpy(guest + address, image + at + 8, length);
        at += 8 + length;
    }
    free(image);
    if (!ok)
        race_message(msg, size, "CORE.VX8: record out of range");
    return ok;
}

namespace {

/* The course's files, read whole; freed together. */
struct CourseFiles {
    uint8_t *course = NULL, *lines = NULL;
    uint64_t course_size = 0, lines_size = 0;
    ~CourseFiles()
    {
        free(course);
        free(lines);
    }
};

/* 1 when the driving-line file's tables lie inside it and its driving
 * lines are safe for the course code. */
int line_file_ok(const uint8_t *lines, uint64_t size)
{
    for (int k = 0; k < RACE_LINE_TABLES; k++) {
        uint64_t offset = plat_read_u32le(lines + 4 + 4 * k);
        if (offset >= size)
            return 0;
    }
    uint64_t first = plat_read_u32le(lines + 4);
    return first == 0 || sim_course_check_lines(lines + first, size - first);
}

} // namespace

int race_session_load_course(RaceSession *s, DiscVolume *volume, const RaceRequest *request, char *msg, size_t size)
{
    char label[32], path[64];
    snprintf(label, sizeof label, "%.31s", request->course);
    CourseFiles f;
    snprintf(path, sizeof path, "/crs/%s", label);
    f.course = (uint8_t *)disc_read_file(volume, path, &f.course_size);
    snprintf(path, sizeof path, "/crs/%s.ad", label);
    f.lines = (uint8_t *)disc_read_file(volume, path, &f.lines_size);
    return race_session_place_course(s, label, f.course, f.course_size, f.lines, f.lines_size, msg, size);
}

int race_session_place_course(RaceSession *s, const char *label, const uint8_t *course, uint64_t course_size,
                              const uint8_t *lines, uint64_t lines_size, char *msg, size_t size)
{
    RunwayView view;
    if (!course || !lines || lines_size < RACE_LINE_FILE_MIN ||
        !asset_open_runway(&view, course, course_size)) {
        race_message(msg, size, "cannot read course %s", label);
        return 0;
    }
    uint64_t r = view.rnw4_offset;
    uint64_t block = plat_read_u32le(course + r + 8);
    uint64_t c = RACE_GUEST_COURSE_FILE + r;
    uint64_t d = (c + block + 15) & ~(uint64_t)15;
    if (block > course_size - r || lines_size > RACE_LINE_FILE_MAX || d + lines_size > RACE_GUEST_COURSE_END) {
        race_message(msg, size, "course %s too big", label);
        return 0;
    }
    if (!sim_course_check_surface(course + r, block) || !line_file_ok(lines, lines_size)) {
        race_message(msg, size, "cannot read course %s", label);
        return 0;
    }

    memcpy(s->guest + c, course + r, block);
    sim_course_on_load((uint32_t)c);
    guest_write_u32(RACE_GUEST_COURSE_FILE + COURSE_DATA_SURFACE.offset, (uint32_t)c);
    memcpy(s->guest + d, lines, lines_size);
    for (int k = 0; k < RACE_LINE_TABLES; k++) {
        uint32_t offset = plat_read_u32le(lines + 4 + 4 * k);
        guest_write_u32(RACE_GUEST_LINE_TABLES + 4u * (uint32_t)k, offset ? (uint32_t)d + offset : 0);
    }

    s->slot_count = view.point_count < RACE_GRID_SLOTS_MAX ? (int32_t)view.point_count : RACE_GRID_SLOTS_MAX;
    for (int32_t i = 0; i < s->slot_count; i++)
        asset_runway_point(&view, (uint32_t)i, s->slots[i]);
    race_free_course_gadgets(s->gadgets);
    s->gadgets = race_load_gadgets(&view);
    return 1;
}
