/*
 * race_pictures.h: the colours and timing of the race screens' pictures
 * and the licence telemetry traces, computed in host single precision (or
 * the console's float unit) under round toward zero, so that tables and
 * traces come out as the console's.
 *
 * Colour grading turns the four settings of the race colour correction
 * (exposure, white level, saturation, colour temperature; 0 neutral) into
 * a 256-entry RGB tone curve and a 3 x 3 saturation matrix (128 = 1.0,
 * row i for input channel i) for the video layer's paletted drawing.
 *
 * The telemetry recorder turns a car's per-step state into samples at a
 * fixed spacing along the distance driven: the speed, throttle and brake
 * averaged over each bin, two further channels at its end.
 */
#ifndef KIVO_RACE_LIFTED_RACE_PICTURES_H
#define KIVO_RACE_LIFTED_RACE_PICTURES_H

#include <fenv.h>
#include <stdint.h>

#include "menu/menu.h"
#include "sim/core/guest_fpu.h"

/* The host's floating-point environment saved, rounding toward zero for
 * the scope, and the environment put back at its end. */
struct RaceRoundTowardZero {
    fenv_t saved;
    RaceRoundTowardZero()
    {
        fegetenv(&saved);
        guest_fpu_round_to_zero();
    }
    ~RaceRoundTowardZero() { fesetenv(&saved); }
    RaceRoundTowardZero(const RaceRoundTowardZero &) = delete;
    RaceRoundTowardZero &operator=(const RaceRoundTowardZero &) = delete;
};

/* ------------------------------------------------------------------ */
/* Colour grading                                                       */

typedef struct ToneParams {
    float gamma_red, gamma_green, gamma_blue;
    float black, white;
    float saturation;
} ToneParams;

/* settings: exposure, white level, saturation, colour temperature */
void race_grade_params(const int32_t settings[4], ToneParams *out);
void race_build_tone_curve(const ToneParams *params, uint8_t out[256 * 3]);
void race_build_saturation_matrix(float level, uint8_t out[9]);
/* 0.97999996 x: the screens' fade after every draw */
float race_decay_saturation(float x);
/* One 60 Hz frame, or 0 once when the skip flag is set (it is cleared). */
float race_screen_frame_time(int *skip);
/* A 16-byte grade key (the four settings as little-endian words) into the
 * tone curve and the matrix at its saturation factor; 1. */
int race_decode_grade(const uint8_t key[16], uint8_t tone[256 * 3], uint8_t matrix[9]);

/* ------------------------------------------------------------------ */
/* Licence telemetry                                                    */

enum { RACE_TELEMETRY_SAMPLES = 16384, RACE_TELEMETRY_SAMPLE_BYTES = 8 };

/* One step of a car as the recorder takes it. */
typedef struct TelemetryInput {
    float distance; /* along the lap, metres */
    int32_t lap;    /* laps begun */
    float speed, throttle, brake;
    int32_t gear;
    float channel4, channel5;
} TelemetryInput;

typedef struct TelemetryRecorder {
    float start, furthest;
    float sum1, sum2, sum3; /* the speed, throttle and brake areas of the current bin */
    float previous_position;
    float previous[5]; /* speed, throttle, brake, channels 4 and 5 */
    float max_speed;
    uint8_t *samples; /* the caller's RACE_TELEMETRY_SAMPLES x 8 bytes */
    uint32_t count;
    float interval, inverse_interval;
    float course_length;
    int32_t first;
} TelemetryRecorder;

/* max(course length / 16383, 0.5) */
float race_telemetry_interval(float course_length);
void race_telemetry_init(TelemetryRecorder *r, uint8_t *samples, float interval, float course_length);
/* Car at a guest address (the guest image installed). */
void race_telemetry_read_car(TelemetryInput *out, uint32_t car);
void race_telemetry_record(TelemetryRecorder *r, const TelemetryInput *in);
/* (count - 1) x interval */
float race_telemetry_distance(const TelemetryRecorder *r);
/* The area of the line from (a, value at a) to (b, value at b) inside [e, f]. */
float race_telemetry_bin_area(float a, float b, float va, float vb, float e, float f);
float race_telemetry_value_at(float a, float b, float va, float vb, float x);
/* The recording as the logger views read it (the samples stay the
 * recorder's). */
void race_telemetry_trace(const TelemetryRecorder *r, LoggerTrace *out);

#endif
