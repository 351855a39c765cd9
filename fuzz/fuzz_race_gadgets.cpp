/*
 * The course gadget reader, with and without the kinds' models: on the
 * runway the course file names, and on a runway block assumed at byte
 * 256 so that inputs the course reader refuses reach it too.
 */
#include <string.h>

#include "race/lifted/race_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RunwayView view;
    if (asset_open_runway(&view, data, size)) {
        race_free_course_gadgets(race_build_course_gadgets(&view, 0));
        race_free_course_gadgets(race_build_course_gadgets(&view, 1));
    }
    memset(&view, 0, sizeof view);
    view.bytes = data;
    view.size = size;
    view.rnw4_offset = 256;
    race_free_course_gadgets(race_load_gadgets(&view));
    return 0;
}
