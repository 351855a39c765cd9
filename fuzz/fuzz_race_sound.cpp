/* fuzz_race_sound.cpp: the race sound's readers of outside data: the
 * input as the effect names' index and as a bank's short sequences, then
 * as a course's sound data in a guest image (its base, group lists,
 * emitters and points) for two frames of the ambience. */
#include "audio/race/race_sound.h"

#include "fuzz/fuzz_guest_image.h"
#include "sim/core/guest_layout.h"

#include <string.h>

namespace {

const uint32_t kContext = 0x100000, kHolder = 0x100400, kCourse = 0x100500, kData = 0x200000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SoundTone tones[2];
    static RaceEffectTable table = [] {
        strcpy(tones[0].name, "engine");
        strcpy(tones[1].name, "skid");
        return RaceEffectTable{2, tones};
    }();
    const SoundTone *ids[RACE_EFFECT_IDS];
    race_effect_tones(data, size, &table, ids);

    RaceSequenceTable sequence = {};
    for (uint32_t s = 0; s < 3; s++)
        race_sequence_load(&sequence, data, size, s);
    race_sequence_free(&sequence);

    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    fuzz_guest_image_reset(&image);
    GuestRuntime saved = *guest_runtime();
    guest_runtime()->base = image.base;
    guest_write_u32(kContext + 128, kHolder);
    guest_write_u32(kHolder + 4, kCourse);
    guest_write_u32(kCourse + 140, kData);
    guest_copy_in(kData, data, size < 0x100000 ? size : 0x100000);
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float at[3] = {1, 2, 3}, before[3] = {0, 2, 3};
    RaceListenerView view;
    race_listener_view_build(&view, at, axes, 0, before, 1);
    RaceScene scene;
    race_scene_reset(&scene);
    RaceAmbience out;
    for (int frame = 0; frame < 2; frame++)
        race_ambience(&scene, kContext, &view, axes, 1.0f, &out);
    *guest_runtime() = saved;
    return 0;
}
