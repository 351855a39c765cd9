/*
 * Pit packages (and, the same bytes, one course Mot1 block): the open
 * with its refusals, then on every channel the named sequences started,
 * advanced at rising levels and evaluated: node matrices at several
 * variations, scalar tracks, the camera, segments, labels, cues and the
 * model sections.
 */
#include "present/pit/pit_motion.h"

#include <math.h>
#include <stdint.h>

static const char *const kNames[] = {"a", "seq", "cam", "tiremanLF_1seq", "fuelman_1seq", "pitcam_tire_unknown_seq"};
static const char *const kNodes[] = {"n", "tire1", "a"};

static void exercise(MotionSet *set, int32_t channels)
{
    uint64_t size;
    cam_motion_get_section(set, 0, &size);
    cam_motion_get_section(set, 1, &size);
    for (int32_t ch = 0; ch <= channels; ch++) {
        for (const char *name : kNames) {
            if (!cam_motion_start(set, ch, name))
                continue;
            float m[3][16], v, cam[9], lens, fe, ft, start, end;
            const char *label;
            for (int step = 0; step < 6; step++) {
                float t0 = cam_motion_get_time(set, ch);
                cam_motion_advance(set, ch, step == 5 ? INFINITY : 0.4f * (float)step, step * 3 - 2);
                float t1 = cam_motion_get_time(set, ch);
                cam_motion_eval_tracks(set, ch, 0.7f * (float)step - 1.0f, kNodes, 3, m);
                cam_motion_eval_scalar(set, ch, 1.5f, name, &v);
                cam_motion_get_camera_variant(set, (float)step, cam, &lens, &fe, &ft);
                cam_motion_get_segment(set, ch, &label, &start, &end);
                cam_motion_find_label(set, ch, name, &start, &end);
                cam_motion_label_passed(set, ch, name);
                cam_motion_variant_count(set, ch);
                cam_motion_cue_between(set, ch, name, t0, t1, 0.4f);
                cam_motion_cue_between(set, ch, name, t1, t0, 0.4f);
            }
            cam_motion_seek_level(set, ch, 2);
            cam_motion_set_time(set, ch, -1.0f);
            cam_motion_advance_free(set, ch, 1e30f);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MotionSet *set = pit_crew_motion_open(data, size);
    if (set) {
        MotionSet *clone = cam_motion_clone(set);
        cam_motion_destroy(set);
        exercise(clone, 6);
        cam_motion_destroy(clone);
    }
    MotionSet *block = cam_motion_open(data, size);
    if (block) {
        exercise(block, 3);
        cam_motion_destroy(block);
    }
    return 0;
}
