/*
 * bgm_cues.cpp: waiting for a track's markers, and the race music's small
 * stateless steps (its end cue, fades and levels).
 */
#include "audio/music/music_local.h"

#include <float.h>
#include <math.h>

/* A marker counts as reached one 1/30 s frame early. */
static const double kMarkerLead = 1.0 / 30.0;

// Returns the seconds until the next marker, less the lead, or NAN when none is left; the cursor
// carries the position from call to call.
double bgm_marker_wait(BgmMarkerCursor *cursor, const uint32_t *markers, uint32_t count, uint32_t rate, double now,
                       int32_t identity, int *out_crossed)
{
    *out_crossed = 0;
    if (!markers || count == 0 || rate == 0)
        return NAN;
    double t = now + kMarkerLead;
    double m = NAN;
    // At most one marker is passed per call. With a marker at 1.0 s and `now` at 0.98, t is about
    // 1.013, so it counts as crossed and the wait is for the one after. If that is overdue too,
    // the wait comes out negative.
    if (cursor->next >= 0 && (uint32_t)cursor->next < count) {
        m = (double)markers[cursor->next] / rate;
        if (t > m) {
            *out_crossed = 1;
            cursor->next++;
            m = (uint32_t)cursor->next < count ? (double)markers[cursor->next] / rate : NAN;
        }
    }
    // Done last, so a new identity overrides the step above, restarts at marker 0 and reports a
    // crossing.
    if (identity != cursor->identity) {
        *out_crossed = 1;
        cursor->next = 0;
        m = (double)markers[0] / rate;
        cursor->identity = identity;
    }
    return m - t;
}

void music_race_end_cue(float *timer, float *level, int32_t frames_left, int32_t mode, int32_t flag_a, int32_t flag_b)
{
    // Only a negative timer may be set, so a cue already running is not restarted on later frames.
    if ((mode != 2 && mode != 3) || flag_a || flag_b || frames_left > 60 || !(*timer < 0.0f))
        return;
    // 30 frames left give 0.5 s; 0 or fewer are raised to one frame.
    float seconds = (float)frames_left / 60.0f;
    *timer = seconds > 1.0f / 60.0f ? seconds : 1.0f / 60.0f;
    *level = 1.0f;
}

float music_fade_fraction(float elapsed, float duration)
{
    // A negative elapsed time counts as a fade long finished.
    if (elapsed < 0.0f)
        elapsed = FLT_MAX;
    float fraction = elapsed / duration;
    return fraction > 1.0f ? 1.0f : fraction;
}

int32_t music_level_to_pcm(float level)
{
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    if (isnan(level))
        return 0;
    level = level < -1.0f ? -1.0f : level > 1.0f ? 1.0f : level;
    // Full level gives 32768, one more than int16_t can hold.
    return (int32_t)(level * 32768.0f);
}

float music_scaled_level(float level, float factor, int enabled)
{
    return enabled ? level * factor : 0.0f;
}

int music_mode_below_two(int32_t mode, int force)
{
    return mode < 2 || force;
}
