/*
 * The race session's course loader: a course file and its driving-line
 * file (the input: the course file's size as a u32, the course file, then
 * the line file) placed into the session's guest image, the course code's
 * surface relocation and the gadget reader included.
 */
#include <string.h>

#include "fuzz/fuzz_guest_image.h"
#include "race/lifted/race_session_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    static RaceSession session;
    if (size < 4)
        return 0;
    uint32_t course_size;
    memcpy(&course_size, data, 4);
    if (course_size > size - 4)
        course_size = (uint32_t)(size - 4);
    session.guest = image.base;
    guest_runtime()->base = image.base;
    char msg[128];
    race_session_place_course(&session, "fuzz", data + 4, course_size, data + 4 + course_size, size - 4 - course_size,
                              msg, sizeof msg);
    race_free_course_gadgets(session.gadgets);
    session.gadgets = nullptr;
    fuzz_guest_image_reset(&image);
    return 0;
}
