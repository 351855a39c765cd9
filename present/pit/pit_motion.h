/*
 * pit_motion.h: motion sets: the named sequences of a pit package (or of
 * one course Mot1 block) played on a few channels and evaluated into node
 * matrices, scalar tracks, a camera, segment labels and timed cues.
 *
 * A set opened over a pit package owns a copy of it; its body block drives
 * channels below the channel count and its camera block the channel whose
 * number equals the channel count. A clone shares the copy; the copy goes
 * with the last set that uses it. A set opened over one block points into
 * the caller's block, which must outlive it and its clones.
 *
 * Every evaluation and all time arithmetic run under round
 * toward zero and puts the caller's rounding mode back before returning.
 */
#ifndef KIVO_PRESENT_PIT_PIT_MOTION_H
#define KIVO_PRESENT_PIT_PIT_MOTION_H

#include <stdint.h>

typedef struct MotionSet MotionSet;

#define MOTION_CHANNELS 7

/* Package bytes of at least 20 with four rising offsets (body and camera
 * "Mot1", two "MDLS" sections), each 128 bytes or more before the end.
 * Channel count 3; null on any failed check. */
MotionSet *cam_motion_open_package(const uint8_t *package, uint64_t size);
/* As cam_motion_open_package with channel count 6: crew channels 0 to 5,
 * camera channel 6. */
MotionSet *pit_crew_motion_open(const uint8_t *package, uint64_t size);
/* One Mot1 block as the camera block (channel 3), not copied. */
MotionSet *cam_motion_open(const uint8_t *block, uint64_t size);
/* A set over the same data with every channel cleared; null for null. */
MotionSet *cam_motion_clone(const MotionSet *set);
void cam_motion_destroy(MotionSet *set);

int cam_motion_start(MotionSet *set, int32_t channel, const char *name);
/* Moves the channel's time by dt through the segments, gated by level. */
int cam_motion_advance(MotionSet *set, int32_t channel, float dt, int32_t level);
int cam_motion_advance_free(MotionSet *set, int32_t channel, float dt);
int cam_motion_set_time(MotionSet *set, int32_t channel, float time);
float cam_motion_get_time(const MotionSet *set, int32_t channel);
/* Sequence mode: the start of the first segment whose level reaches
 * level; clip mode: time 0. */
int cam_motion_seek_level(MotionSet *set, int32_t channel, int32_t level);

/* Body channels only: the matrices (rows, row vectors) of the named nodes
 * written by the channel's key stream; the number written, or -1. */
int cam_motion_eval_tracks(const MotionSet *set, int32_t channel, float variation, const char *const *names,
                           int32_t name_count, float (*out)[16]);
int cam_motion_eval_tracks_plain(const MotionSet *set, int32_t channel, const char *const *names,
                                 int32_t name_count, float (*out)[16]);
/* 1 when the named scalar track was found exactly once (camera channel
 * allowed). */
int cam_motion_eval_scalar(const MotionSet *set, int32_t channel, float variation, const char *name, float *out);
/* The camera channel's eye, target and up (9 floats), its lens value and
 * the frame selectors "CameraCoord" and "TargetCoord" (0 when absent). */
int cam_motion_get_camera(const MotionSet *set, float camera[9], float *lens, float *eye_frame,
                          float *target_frame);
int cam_motion_get_camera_variant(const MotionSet *set, float variation, float camera[9], float *lens,
                                  float *eye_frame, float *target_frame);
/* Sequence mode: the segment at the channel's time: its label (null
 * without one), start and end. */
int cam_motion_get_segment(const MotionSet *set, int32_t channel, const char **label, float *start, float *end);
int cam_motion_find_label(const MotionSet *set, int32_t channel, const char *label, float *start, float *end);
/* 1 when a segment before the current one carries the label. */
int cam_motion_label_passed(const MotionSet *set, int32_t channel, const char *label);
int cam_motion_variant_count(const MotionSet *set, int32_t channel);
/* The sum of the named cue's values passed between from and to. */
float cam_motion_cue_between(const MotionSet *set, int32_t channel, const char *name, float from, float to,
                             float width);
/* Model section 0 or 1 of the package copy and its size. */
const uint8_t *cam_motion_get_section(const MotionSet *set, int32_t section, uint64_t *size);

#endif
