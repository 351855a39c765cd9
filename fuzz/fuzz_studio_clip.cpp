/*
 * fuzz_studio_clip.cpp: a comparison clip from hostile bytes, read for
 * the key its own header carries and a 64 x 64 drawable. A clip that
 * reads is whole: 32 frames of the header's size, no larger than the
 * drawable; nothing else is kept.
 */
#include "frontend/studio/pages/pages.h"
#include "fuzz/fuzz_temp_folder.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_studio_clip");
    if (folder.empty())
        return 0;
    std::string path = fuzz_folder_file(folder, "lighting.clip", data, size);
    ClipJob *job = clip_job_create();
    if (!job)
        return 0;
    snprintf(job->path, sizeof job->path, "%s", path.c_str());
    for (int b = 0; b < 8 && 8 + (size_t)b < size; b++)
        job->key |= (uint64_t)data[8 + b] << (8 * b);
    job->max_width = job->max_height = 64;
    clip_read_thread(job);
    if (SDL_AtomicGet(&job->done) != 1)
        __builtin_trap();
    if (job->result) {
        if (job->width < 1 || job->width > 64 || job->height < 1 || job->height > 64)
            __builtin_trap();
        for (auto &side : job->pixels)
            for (uint8_t *frame : side)
                if (!frame)
                    __builtin_trap();
    }
    clip_job_free(job);
    return 0;
}
