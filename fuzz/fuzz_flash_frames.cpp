/* FlashFace flip-books from hostile bytes: open, pick frames at odd
 * times, touch every item and free. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "ui/strb/strb.h"

// An opened set must give a frame index below frame_count for each listed time, and items whose
// image index is below image_count; otherwise it traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FlashFrameSet set;
    if (!flash_frames_open(data, size, &set))
        return 0;
    // NaN fails every ordered comparison and 1e300 fits no integer type, so a bare cast to an
    // index would be undefined.
    const double times[] = {0.0, -1.0, 0.01, 1.0, 1e9, 1e300, NAN, INFINITY};
    volatile float sum = 0;
    for (double t : times) {
        uint32_t k = flash_frames_frame_at(&set, t);
        if (k >= set.frame_count)
            __builtin_trap();
        const FlashFrame *frame = &set.frames[k];
        for (uint32_t i = 0; i < frame->count; i++) {
            const FlashFrameItem *item = &set.items[frame->first + i];
            if (item->image >= set.image_count)
                __builtin_trap();
            // The volatile sum keeps these reads from being optimised away.
            sum = sum + item->x + item->u1 + set.images[item->image].pixels[0];
        }
    }
    flash_frames_free(&set);
    return 0;
}
