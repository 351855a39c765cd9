/*
 * sound_slide.cpp: the pitch slide of bank sequences, stepped at a fixed
 * rate. It runs under round toward zero, as the game's own slide did, and
 * gives the caller's rounding mode back; this file is built with the
 * rounding flags so that nothing is folded across the switch.
 */
#include "audio/sound/sound_local.h"

void sound_pitch_slide_rest(SoundPitchSlide *slide, int32_t offset)
{
    slide->step = 0;
    slide->accumulator = 0;
    slide->target = offset;
    slide->done = 1;
}

void sound_pitch_slide_start(SoundPitchSlide *slide, int32_t duration_ms, int32_t target, int32_t current,
                             double steps_per_second)
{
    int saved = plat_fpu_round_zero();
    double change = (double)target - (double)current;
    /* A slide of no duration would divide by zero; it takes the whole
     * change in its first step instead. */
    double steps = (double)duration_ms * steps_per_second;
    slide->step = steps > 0 ? change * 1000.0 / steps : change;
    slide->target += target - current;
    slide->done = 0;
    plat_fpu_restore(saved);
}

int sound_pitch_slide_step(SoundPitchSlide *slide, int32_t *offset)
{
    if (slide->done)
        return 0;
    int saved = plat_fpu_round_zero();
    int changed = 0;
    slide->accumulator += slide->step;
    double whole = (double)(int64_t)slide->accumulator;
    if (whole != 0) {
        slide->accumulator -= whole;
        *offset += (int32_t)whole;
        changed = 1;
        if ((slide->step > 0 && *offset >= slide->target) || (slide->step < 0 && *offset <= slide->target)) {
            *offset = slide->target;
            slide->step = 0;
            slide->done = 1;
        }
    }
    plat_fpu_restore(saved);
    return changed;
}
