/*
 * race_telemetry.cpp: the licence tests' telemetry recorder. Each step
 * the car's race position (laps and distance) and five channels come in;
 * the speed, throttle and brake are integrated along the distance driven
 * as straight segments between steps and written as averages once the
 * position passes the end of a bin. Every operation is one of the
 * console's float unit, and every conversion its truncation, so that
 * traces match the console's.
 */
#include "race/lifted/race_pictures.h"

#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_runtime.h"

#include <string.h>

#include <bit>

static_assert(sizeof(LoggerTrace) == 80, "the logger trace is 80 bytes");

namespace {

// These helpers pass bit patterns to the guest's float routines. Writing a plain + or * in the
// code below could change the last bits of a trace.
float add(float a, float b) { return std::bit_cast<float>((uint32_t)guest_fadd(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b))); }
float sub(float a, float b) { return std::bit_cast<float>((uint32_t)guest_fsub(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b))); }
float mul(float a, float b) { return std::bit_cast<float>((uint32_t)guest_fmul(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b))); }
float div(float a, float b) { return std::bit_cast<float>((uint32_t)guest_fdiv(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b))); }
float from_int(int32_t v) { return std::bit_cast<float>(guest_int_to_float(v)); }
int32_t to_int(float v) { return guest_float_to_int(std::bit_cast<uint32_t>(v)); }

// Truncates first and clamps after: 254.9 gives 254, 300 with a cap of 255 gives 255, and a
// negative value gives 0.
int32_t capped(float v, int32_t cap)
{
    int32_t n = to_int(v);
    return n < 0 ? 0 : n > cap ? cap : n;
}

/* The channel's value blended between the last two drawing frames. */
float blended(uint32_t car, uint32_t now, uint32_t before, float f)
{
    // With a weight of 0.25, a current value of 8 and an earlier one of 4 blend to 5.
    return add(mul(guest_read_f32(car + now), f), mul(guest_read_f32(car + before), sub(1.0f, f)));
}

// Sets the sums instead of adding to them, because a bin that has just been opened holds nothing
// from earlier steps.
void bin_sums(TelemetryRecorder *r, float a, float b, const float *now, float o, float v)
{
    r->sum1 = race_telemetry_bin_area(a, b, r->previous[0], now[0], o, v);
    r->sum2 = race_telemetry_bin_area(a, b, r->previous[1], now[1], o, v);
    r->sum3 = race_telemetry_bin_area(a, b, r->previous[2], now[2], o, v);
}

} // namespace

// Keeps a lap within about 16383 bins: a length of 32766 gives an interval of 2, while 5000 would
// give about 0.3 and is raised to 0.5.
float race_telemetry_interval(float course_length)
{
    float interval = div(course_length, 16383.0f);
    return interval > 0.5f ? interval : 0.5f;
}

// The recorder keeps the caller's sample buffer without owning it; it must have room for
// RACE_TELEMETRY_SAMPLES samples. The interval must not be zero, since its inverse is taken here.
void race_telemetry_init(TelemetryRecorder *r, uint8_t *samples, float interval, float course_length)
{
    memset(r, 0, sizeof *r);
    r->samples = samples;
    r->interval = interval;
    r->inverse_interval = div(1.0f, interval);
    r->course_length = course_length;
    r->first = 1;
}

void race_telemetry_read_car(TelemetryInput *out, uint32_t car)
{
    float f = guest_get(car, CAR_BLEND_WEIGHT);
    out->distance = guest_read_f32(car + 1448);
    out->lap = guest_get(car, CAR_LAPS);
    out->speed = guest_read_f32(car + 1736);
    out->throttle = guest_read_f32(car + 1420);
    out->brake = guest_read_f32(car + 1424);
    out->gear = guest_read_u8(car + 1572);
    out->channel4 = blended(car, 2212, 2184, f);
    out->channel5 = blended(car, 2220, 2192, f);
}

// Area under the straight line from (a, c) to (b, d), cut to the bin from e to f. A line from (0,
// 10) to (2, 20) and a bin from 1 to 3 give 15 at the cut and an area of 17.5.
float race_telemetry_bin_area(float a, float b, float c, float d, float e, float f)
{
    if (b < e || a > f)
        return 0.0f;
    if (a < e || b > f) {
        // A segment of zero length either misses the bin or lies inside it, so it does not reach
        // this division. Slope and offset are taken before either end is moved, because both cuts
        // need the original line.
        float m = div(1.0f, sub(b, a));
        float o = sub(d, c);
        float r = sub(mul(c, b), mul(d, a));
        if (a < e) {
            c = mul(add(mul(o, e), r), m);
            a = e;
        }
        if (b > f) {
            d = mul(add(mul(o, f), r), m);
            b = f;
        }
    }
    return mul(mul(add(c, d), sub(b, a)), 0.5f);
}

// Evaluates the same line at x without any cutting, so a and b must differ.
float race_telemetry_value_at(float a, float b, float c, float d, float x)
{
    return mul(add(mul(sub(d, c), x), sub(mul(c, b), mul(d, a))), div(1.0f, sub(b, a)));
}

void race_telemetry_record(TelemetryRecorder *r, const TelemetryInput *in)
{
    if (r->count >= RACE_TELEMETRY_SAMPLES)
        return;
    // Laps count from 1: lap 3 at distance 200 on a course of 1000 is position 2200.
    float p = add(mul(from_int(in->lap - 1), r->course_length), in->distance);
    if (in->speed > r->max_speed)
        r->max_speed = in->speed;
    const float now[5] = {in->speed, in->throttle, in->brake, in->channel4, in->channel5};
    if (r->first) {
        // The first step only sets the origin and the previous values, as there is no segment to
        // integrate yet.
        r->start = r->furthest = r->previous_position = p;
        r->first = 0;
    } else if (p > r->furthest) {
        // Only new ground is integrated; a car that stands still or rolls back adds nothing to the
        // sums.
        r->furthest = p;
        float a = sub(r->previous_position, r->start), b = sub(p, r->start);
        float o = mul(from_int((int32_t)r->count), r->interval);
        float v = add(o, r->interval);
        r->sum1 = add(r->sum1, race_telemetry_bin_area(a, b, r->previous[0], now[0], o, v));
        r->sum2 = add(r->sum2, race_telemetry_bin_area(a, b, r->previous[1], now[1], o, v));
        r->sum3 = add(r->sum3, race_telemetry_bin_area(a, b, r->previous[2], now[2], o, v));
        // One step can close several bins. With an interval of 0.5 and a first segment from 0 to
        // 1.2, two samples are written and the part from 1 to 1.2 waits in the sums.
        while (b >= v) {
            // The sum times the inverse interval is the bin's average, and the added 0.5 makes the
            // later truncation round to nearest. An average speed of 50 is stored as 2000.
            float s1 = add(mul(mul(r->sum1, 40.0f), r->inverse_interval), 0.5f);
            float s2 = add(mul(mul(r->sum2, 255.0f), r->inverse_interval), 0.5f);
            float s3 = add(mul(mul(r->sum3, 255.0f), r->inverse_interval), 0.5f);
            // Channels 4 and 5 are not averaged but read off the line at the bin's end.
            float c4 = race_telemetry_value_at(a, b, r->previous[3], now[3], v);
            float c5 = race_telemetry_value_at(a, b, r->previous[4], now[4], v);
            uint8_t *sample = r->samples + (size_t)r->count * RACE_TELEMETRY_SAMPLE_BYTES;
            // Thirteen bits of speed sit above three bits of gear: 2000 in gear 3 gives 16003.
            uint16_t word = (uint16_t)(capped(s1, 8191) << 3 | (in->gear & 7));
            int16_t channels[2] = {(int16_t)to_int(c4), (int16_t)to_int(c5)};
            memcpy(sample, &word, 2);
            sample[2] = (uint8_t)capped(s2, 255);
            sample[3] = (uint8_t)capped(s3, 255);
            memcpy(sample + 4, channels, 4);
            if (++r->count == RACE_TELEMETRY_SAMPLES)
                return;
            o = add(o, r->interval);
            v = add(v, r->interval);
            bin_sums(r, a, b, now, o, v);
        }
    }
    // The next segment starts from the furthest point, not from where the car is now, so ground
    // regained after rolling back is not counted twice.
    r->previous_position = r->furthest;
    memcpy(r->previous, now, sizeof now);
}

float race_telemetry_distance(const TelemetryRecorder *r)
{
    return mul(from_int((int32_t)r->count - 1), r->interval);
}

// The trace points at the recorder's sample buffer, which must therefore outlive it.
void race_telemetry_trace(const TelemetryRecorder *r, LoggerTrace *out)
{
    memset(out, 0, sizeof *out);
    out->sample_count = r->count;
    out->lap_length = r->course_length;
    out->start_distance = r->start;
    out->max_speed = r->max_speed;
    out->samples = r->samples;
    out->spacing = r->interval;
}
