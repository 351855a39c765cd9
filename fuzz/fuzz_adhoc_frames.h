/*
 * fuzz_adhoc_frames.h: the script targets' filter of inputs that only keep
 * the machine busy.
 */
#ifndef KIVO_FUZZ_ADHOC_FRAMES_H
#define KIVO_FUZZ_ADHOC_FRAMES_H

#include "adhoc/adhoc.h"

#include <stdint.h>

/* Every call clears its frame's slots, and the instruction budget counts
 * instructions, not slots: a unit declaring tens of thousands of locals,
 * called in a loop, keeps the machine busy for minutes within its budget.
 * Such inputs only find that out again, so they are not run. */
static inline int fuzz_frames_small(const AdhocCodeUnit *unit, int depth)
{
    if (unit->slot_count > 4096 || depth > 64)
        return 0;
    for (int32_t i = 0; i < unit->instruction_count; i++)
        if (unit->instructions[i].nested && !fuzz_frames_small(unit->instructions[i].nested, depth + 1))
            return 0;
    return 1;
}

#endif
