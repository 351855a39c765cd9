/*
 * fuzz_crew_section.cpp: a crew motion package's model section read
 * hostile: the bind skeleton (all-or-nothing, distinct palette slots)
 * and the part-name lookups the scene loads make.
 */
#include "models/crew/crew.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DriverFigure figure, before;
    memset(&figure, 0x77, sizeof figure);
    before = figure;
    if (figure_bind_skeleton(data, size, &figure)) {
        uint32_t seen = 0;
        for (int b = 0; b < FIGURE_BONES; b++) {
            const FigureBone &bone = figure.bones[b];
            if (!bone.present)
                continue;
            if (bone.palette_index >= FIGURE_BONES || (seen & (1u << bone.palette_index)))
                abort();
            seen |= 1u << bone.palette_index;
        }
        if (figure.bone_count != FIGURE_BONES)
            abort();
    } else if (memcmp(&figure, &before, sizeof figure) != 0) {
        abort();
    }
    static const char *const names[] = {"SKINNING", "CRANIUM", "gun", "BC_WALK", "pen", ""};
    for (const char *name : names) {
        int part = figure_find_part(data, size, name);
        if (part < -1 || part > 0xFFFF)
            abort();
    }
    return 0;
}
