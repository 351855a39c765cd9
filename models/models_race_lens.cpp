/*
 * models_race_lens.cpp: the photograph's lens as the race's cinema camera
 * reaches it for its depth of field: the same fixed pattern of lens
 * samples and the same lens offset per sample as a photograph's passes.
 */
#include "models/models_local.h"

#include "models/photo/shot/photo_shot.h"
#include "race/race.h"

namespace {

int lens_samples(void *, float (*samples)[4], int32_t count)
{
    if (!samples || count < 1 || count > PHOTO_MAX_LENS_SAMPLES)
        return 0;
    PhotoLensSample made[PHOTO_MAX_LENS_SAMPLES];
    if (!photo_fill_lens_samples(made, count))
        return 0;
    for (int32_t i = 0; i < count; i++) {
        samples[i][0] = made[i].x;
        samples[i][1] = made[i].y;
        samples[i][2] = made[i].z;
        samples[i][3] = made[i].w;
    }
    return 1;
}

int lens_offset(void *, float focal_mm, float f_number, float focus, float aspect, float focal_y,
                const float sample[4], float offset[2])
{
    if (!sample || !offset)
        return 0;
    PhotoLensSample s = {sample[0], sample[1], sample[2], sample[3]};
    float shift[2];
    return photo_lens_offset(focal_mm, f_number, focus, aspect, focal_y, &s, offset, shift);
}

} // namespace

void models_fill_race_lens_hooks(RaceModelHooks *out)
{
    out->lens_samples = lens_samples;
    out->lens_offset = lens_offset;
}
