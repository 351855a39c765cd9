/*
 * screens_photo.cpp: the camera read-outs over a replay photograph on
 * Photo Outing's shoot page: focal length, aperture, shutter, exposure,
 * the preset camera, white balance, focus and framing, answered from the
 * live shot record whenever the movie asks.
 */
#include "present/screens/screens_photo_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kRule = SCREENS_NAMES_ANY_CASE;

// The limit is the last valid index, not the count, so callers pass the table size less one.
int32_t clamp_index(int32_t index, int32_t last) { return index < 0 ? 0 : index > last ? last : index; }

/* A read-out printed as a decimal: a value that is not finite shows as 0
 * rather than as "nan" or "inf". */
double finite_or_zero(double v) { return isfinite(v) ? v : 0.0; }

/* Cut to tenths after adding 0.05, as the camera's display shows them. */
double tenths(double v) { return floor((v + 0.05) * 10.0) / 10.0; }

double shutter_seconds(int32_t code)
{
    // A negative code is a fraction of a second and a positive one counts hundredths: -250 is
    // 1/250 s, 50 is half a second and 0 is a full second. Converting before negating keeps the
    // lowest code from overflowing.
    if (code < 0)
        return 1.0 / -(double)code;
    return code > 0 ? code / 100.0 : 1.0;
}

/* The read-outs the movie shows as text. */
typedef void (*PhotoText)(const RacePhotoScreen *s, const PhotoShot *shot, char *text, size_t size);

void zoom_text(const RacePhotoScreen *, const PhotoShot *shot, char *text, size_t size)
{
    // Adding a half rounds to the nearest millimetre: 49.6 shows as 50.
    snprintf(text, size, "f = %dmm", (int)screens_trunc((double)shot->focal + 0.5));
}

void iris_text(const RacePhotoScreen *s, const PhotoShot *shot, char *text, size_t size)
{
    // The shot's aperture is a position in the table, not the f-number itself. Its fraction is
    // dropped and the index is held inside the table.
    int32_t index = clamp_index(screens_trunc(shot->aperture), RACEUI_PHOTO_APERTURES - 1);
    snprintf(text, size, "F %.1f", tenths(finite_or_zero(s->apertures[index])));
}

void shutter_text(const RacePhotoScreen *s, const PhotoShot *shot, char *text, size_t size)
{
    double seconds = shutter_seconds(s->shutter_codes[clamp_index(shot->shutter_index, RACEUI_PHOTO_SHUTTERS - 1)]);
    // Turned back into the number under the fraction and rounded, as 1/250 need not divide back to
    // exactly 250. The test avoids a division by zero.
    int32_t n = seconds > 0.0 ? screens_trunc(1.0 / seconds + 0.5) : 0;
    snprintf(text, size, "1/%d''", (int)n);
}

void exposure_text(const RacePhotoScreen *, const PhotoShot *shot, char *text, size_t size)
{
    // Eight steps of brightness make one EV, so -4 shows as "-0.5 EV". The sign is printed apart
    // from the size because tenths() rounds downward, which would push a negative value away from
    // zero.
    double v = finite_or_zero(shot->brightness) * 0.125;
    snprintf(text, size, "%c%.1f EV", v < 0.0 ? '-' : '+', tenths(fabs(v)));
}

void preset_text(const RacePhotoScreen *, const PhotoShot *shot, char *text, size_t size)
{
    /* in 64 bits, so that the last index + 1 does not wrap */
    snprintf(text, size, "%lld", (long long)shot->preset_index + 1);
}

void preset_count_text(const RacePhotoScreen *, const PhotoShot *shot, char *text, size_t size)
{
    snprintf(text, size, "%d", (int)shot->preset_count);
}

// Adding a text read-out takes only a function and a row here; the command entry searches this
// table before its numeric answers.
const struct {
    const char *name;
    PhotoText fill;
} kTexts[] = {{"getZoom", zoom_text},         {"getIris", iris_text},     {"getShutter", shutter_text},
              {"getExposure", exposure_text}, {"getCurCam", preset_text}, {"getNCam", preset_count_text}};

} // namespace

// Answers come from the shot at the moment of asking, so nothing needs refreshing when it changes.
// White balance is reduced to three filter numbers: negative gives 0, zero gives 1 and positive
// gives 2. An unknown name returns 0 with `out` undefined.
int raceui_photo_command_entry(void *user, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    (void)args;
    (void)count;
    RacePhotoScreen *s = (RacePhotoScreen *)user;
    screens_set_undefined(out);
    if (!s || !s->shot || !name)
        return 0;
    const PhotoShot *shot = s->shot;
    for (const auto &t : kTexts)
        if (screens_name_is(kRule, name, t.name)) {
            char text[64];
            t.fill(s, shot, text, sizeof(text));
            screens_set_string(out, text);
            return 1;
        }
    if (screens_name_is(kRule, name, "getBlink"))
        screens_set_number(out, s->blink);
    else if (screens_name_is(kRule, name, "getFilter"))
        screens_set_number(out, shot->white_balance < 0 ? 0 : shot->white_balance == 0 ? 1 : 2);
    else if (screens_name_is(kRule, name, "getMF"))
        screens_set_number(out, shot->manual_focus);
    else if (screens_name_is(kRule, name, "isPortrait"))
        screens_set_number(out, shot->roll == 90.0f || shot->roll == -90.0f);
    else if (screens_name_is(kRule, name, "isWide"))
        screens_set_number(out, s->wide);
    else if (screens_name_is(kRule, name, "isFocusTrigger")) {
        // The latch is cleared by being read, so one trigger is answered once. A request in the
        // shot record is not cleared here and goes on answering 1 while it is set.
        screens_set_number(out, shot->focus_request != 0 || s->focus_latch != 0);
        s->focus_latch = 0;
    } else
        return 0;
    return 1;
}

// Keeps the pointer to the shot, which must outlive the screen, but copies both tables. A null
// table leaves zeros: every aperture then reads 0.0 and every shutter code means one second.
RacePhotoScreen *raceui_photo_create(DiscVolume *volume, const PhotoShot *shot,
                                     const float apertures[RACEUI_PHOTO_APERTURES],
                                     const int32_t shutter_codes[RACEUI_PHOTO_SHUTTERS])
{
    RacePhotoScreen *s = (RacePhotoScreen *)calloc(1, sizeof(RacePhotoScreen));
    if (!s)
        return NULL;
    s->shot = shot;
    if (apertures)
        memcpy(s->apertures, apertures, sizeof(s->apertures));
    if (shutter_codes)
        memcpy(s->shutter_codes, shutter_codes, sizeof(s->shutter_codes));
    // Set before the movie opens, as are the shot and the tables, because the opening movie may
    // already ask for them.
    s->blink = -1;
    screens_text_read(volume, &s->text);
    /* the movie's first frame asks for read-outs while it opens */
    StrbHost host = {};
    host.call = raceui_photo_command_entry;
    host.user = s;
    host.default_font_style = 1;
    s->player = screens_open_movie(volume, &s->text, "/menu/common/racephoto.strb", &host);
    if (!s->player) {
        screens_text_free(&s->text);
        free(s);
        return NULL;
    }
    return s;
}

void raceui_photo_frame(RacePhotoScreen *screen, double seconds, int wide)
{
    if (!screen)
        return;
    // Stored ahead of the advance, so that an isWide asked during this frame gets this frame's
    // answer.
    screen->wide = wide;
    /* a NaN or minus-infinite step would stop the movie's clock for good */
    double step = seconds * 5.0;
    // The movie's clock runs five times as fast as the seconds given: a frame of 0.02 s advances
    // it by 0.1.
    strb_advance(screen->player, isnan(step) || step == -INFINITY ? 0.0 : step);
    strb_draw(screen->player);
}

void raceui_photo_set_blink(RacePhotoScreen *screen, int32_t value)
{
    if (screen)
        screen->blink = value;
}

void raceui_photo_trigger_focus(RacePhotoScreen *screen)
{
    // Stays set until the movie next asks isFocusTrigger; several triggers before that are
    // answered as one.
    if (screen)
        screen->focus_latch = 1;
}

void raceui_photo_view_rect(int portrait, int wide, float *x, float *y, float *width, float *height)
{
    // The wide view keeps the height and narrows the width to three quarters: 410 becomes 307.5
    // and 308 becomes 231. The left edge moves in to match, so a portrait stays centred on 174
    // either way. Each output may be null when it is not wanted.
    float w = portrait ? 308.0f : 410.0f;
    if (x)
        *x = !wide ? 20.0f : portrait ? 58.5f : 72.48f;
    if (y)
        *y = 20.0f;
    if (width)
        *width = wide ? w * 0.75f : w;
    if (height)
        *height = portrait ? 410.0f : 308.0f;
}

void raceui_photo_destroy(RacePhotoScreen *screen)
{
    if (!screen)
        return;
    // Closed before the texts and the record, which the movie was opened with. The shot belongs to
    // the caller and is left alone.
    strb_close(screen->player);
    screens_text_free(&screen->text);
    free(screen);
}
