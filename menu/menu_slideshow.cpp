/*
 * menu_slideshow.cpp: the album slideshow of "labomode": two slide slots
 * that crossfade while the picture slowly zooms, the tick's step, the
 * face-draw hook of SlideShowFace and PhotoRenderFace, and the album
 * face methods.
 */
#include "menu/menu_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

/* the single-precision constant one step below 0.2 */
static const float SLIDE_DEPTH_STEP = 0.19999999f;
/* seconds of a transition beyond which a fade would never end in practice */
static const double SLIDE_TRANSITION_MAX = 60.0;

// Starts the slot afresh in phase 0 with zero progress. Times come in seconds and are kept as
// ticks, 60 to the second: a play time of 8 and a transition of 4 become 480 and 240.
void menu_slide_init(MenuSlideSlot *slot, int32_t width, int32_t height, double play_seconds,
                     double transition_seconds, int reverse, int effect, float r1, float r2)
{
    memset(slot, 0, sizeof *slot);
    slot->width = width;
    slot->height = height;
    slot->mode = 3;
    slot->progress_step = 1;
    int32_t play = menu_number_to_int(play_seconds);
    // The play time is held to 3..60 seconds, so a setting of 0 still shows the picture for 180
    // ticks.
    slot->play_ticks = (play < 3 ? 3 : play > 60 ? 60 : play) * 60;
    /* clamped to 0..60 s: a negative time would never end the fade-in, a
     * huge one overflow the tick count */
    double t = transition_seconds != transition_seconds ? 0 : transition_seconds;
    // The comparison of the value with itself above catches NaN, which would slip through both of
    // these tests.
    t = t < 0 ? 0 : t > SLIDE_TRANSITION_MAX ? SLIDE_TRANSITION_MAX : t;
    slot->transition_ticks = menu_number_to_int(t) * 60;
    slot->reverse = reverse != 0;
    slot->effect = effect != 0;
    slot->r1 = r1;
    slot->r2 = r2;
}

// Only a slot that is fading in, showing or waiting can start to fade out; a second call during
// the fade does not restart it.
void menu_slide_begin_fade_out(MenuSlideSlot *slot)
{
    if (slot->phase >= 0 && slot->phase <= 2) {
        slot->phase = 3;
        slot->phase_ticks = 0;
    }
}

// Phases run 0 fade-in, 1 shown, 2 waiting for a successor, 3 fade-out, 4 a four-tick pause, 5
// free. Phase 2 has no way out here: menu_slideshow_step must call menu_slide_begin_fade_out.
void menu_slide_step(MenuSlideSlot *slot)
{
    if (slot->phase_ticks < 0)
        slot->phase_ticks = 0;
    // The zoom's length is the play time plus two transitions, 480 + 2 * 240 = 960 ticks, and
    // progress is held within 0 and that end. The sums are made in 64 bits so they cannot
    // overflow.
    int64_t end = (int64_t)slot->play_ticks + 2 * (int64_t)slot->transition_ticks;
    int64_t progress = (int64_t)slot->progress + slot->progress_step;
    slot->progress = (int32_t)(progress < 0 ? 0 : progress > end ? end : progress);
    slot->life_ticks++;
    switch (slot->phase) {
    case 0:
        if (++slot->phase_ticks >= slot->transition_ticks) {
            slot->phase = 1;
            slot->phase_ticks = 0;
        }
        break;
    case 1:
        // life_ticks counts from the start of the fade-in, so the play time includes it: with 480
        // and 240 the picture is fully shown for 240 ticks. If the transition is the longer, this
        // phase lasts a single tick.
        if (slot->life_ticks >= slot->play_ticks) {
            slot->phase = 2;
            slot->phase_ticks = 0;
        }
        break;
    case 3:
        if (++slot->phase_ticks >= slot->transition_ticks) {
            slot->phase = 4;
            slot->phase_ticks = 0;
        }
        break;
    case 4:
        if (++slot->phase_ticks >= 4) {
            slot->phase = 5;
            slot->phase_ticks = 0;
        }
        break;
    default:
        break;
    }
}

static float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Writes x, y, width and height to out and 0..255 to alpha, and returns whether the slot should be
// drawn. An unloaded slot, with zero size, returns 0 before either output is written.
int menu_slide_frame(const MenuSlideSlot *slot, float x, float y, float w, float h, float out[4], int32_t *alpha)
{
    if (slot->width <= 0 || slot->height <= 0)
        return 0;
    float fit = fminf(w / (float)slot->width, h / (float)slot->height);
    float scale = fit;
    if (slot->effect) {
        // The zoom's depth comes from the slot's two random numbers: 0.8 and 0.5 give 0.5 + 0.32 -
        // 0.1 = 0.72. The clamp keeps the divisor below from going under 0.5, so the picture is at
        // most twice its fitted size.
        float b = clampf(0.5f + 0.5f * slot->r1 * slot->r1 - SLIDE_DEPTH_STEP * slot->r2, 0.5f, 1.0f);
        float total = (float)slot->play_ticks + 2.0f * (float)slot->transition_ticks;
        float p = total > 0 ? clampf((float)slot->progress / total, 0, 1) : 1;
        if (slot->reverse)
            p = 1 - p;
        // With b at 0.72 the picture starts at about 1.39 times the fitted size and shrinks
        // towards it as p nears 1; reverse runs it the other way.
        scale = fit / (b + (1 - b) * p);
    }
    out[2] = scale * (float)slot->width;
    out[3] = scale * (float)slot->height;
    // Half of the difference is negative when the picture is larger than the face, so it stays
    // centred and extends past the edges.
    out[0] = x + (w - out[2]) / 2;
    out[1] = y + (h - out[3]) / 2;
    float a;
    switch (slot->phase) {
    case 0:
        // A transition of zero ticks would divide by zero, so the fade-in is then fully opaque and
        // the fade-out fully clear.
        a = slot->transition_ticks ? (float)slot->phase_ticks / (float)slot->transition_ticks * 255.0f : 255.0f;
        break;
    case 3:
        a = slot->transition_ticks ? (1.0f - (float)slot->phase_ticks / (float)slot->transition_ticks) * 255.0f : 0;
        break;
    case 1:
    case 2:
        a = 255;
        break;
    default:
        a = 0;
        break;
    }
    int32_t v = menu_number_to_int(a);
    *alpha = v < 0 ? 0 : v > 255 ? 255 : v;
    return slot->phase < 4;
}

void menu_shuffle_order(int32_t *order, int32_t count, uint32_t *state)
{
    for (int32_t i = 0; i < count; i++) {
        float r = menu_audio_random_float(state);
        // The remainder keeps the index inside the array even if the random number were exactly 1:
        // with five entries, 5 % 5 gives 0. With 0.4 the partner is entry 2.
        int32_t j = menu_number_to_int((double)r * count) % count;
        if (j < 0)
            j += count;
        int32_t t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
}

/* An option of main.game.option as a number: `fallback` when absent or
 * nil, 0 for a non-number. `present` tells whether it was set. */
static double slide_option(MenuHost *host, const char *name, double fallback, int *present)
{
    AdhocObject *game = menu_game_object(host);
    AdhocValue v, o;
    AdhocObject *option = game && adhoc_get_own_member(host->vm, game, "option", &o)
                              ? adhoc_as_object(&o, ADHOC_KIND_OBJECT)
                              : nullptr;
    // Only the object's own members count, and nil is treated like an absent option.
    int set = option && adhoc_get_own_member(host->vm, option, name, &v) && v.tag != ADHOC_NIL;
    if (present)
        *present = set;
    if (!set)
        return fallback;
    return adhoc_is_number(&v) ? adhoc_to_double(&v) : 0;
}

// Loads the next usable picture into slot 0 or 1. The slot is set up only after a successful load,
// so on failure it keeps its former state.
static int menu_load_slide(MenuHost *host, int32_t index)
{
    char image[32];
    snprintf(image, sizeof image, "pc/slide/%d", (int)index);
    int32_t w = 0, h = 0;
    const char *name = nullptr;
    int loaded = 0;
    // At most one attempt for each place in the order, so unreadable pictures are skipped and a
    // playlist with none usable ends the loop instead of circling forever.
    for (int32_t attempt = 0; attempt < host->order_size && !loaded; attempt++) {
        if (host->next_position < 0 || host->next_position >= host->order_size)
            host->next_position = 0;
        int32_t entry = host->slide_order[host->next_position];
        // Advances before the load is tried, so a picture that fails is not the first one tried
        // next time. The position wraps to the start, which makes the show repeat.
        if (++host->next_position >= host->order_size)
            host->next_position = 0;
        name = menu_photo_playlist_name(entry);
        loaded = name && menu_load_album_image(host, name, image, 0, &w, &h);
    }
    if (!loaded)
        return 0;
    float d = menu_audio_random_float(&host->slide_random_state);
    float r1 = menu_audio_random_float(&host->slide_random_state);
    float r2 = menu_audio_random_float(&host->slide_random_state);
    int set = 0;
    double effect = slide_option(host, "album_slide_effect", 1, &set);
    double transition = slide_option(host, "album_slide_transition_time", 4, nullptr);
    double play = slide_option(host, "album_slide_play_time", 8, nullptr);
    // The effect is on unless the option is set to zero. A set value that is not a number reads as
    // 0 and turns it off too.
    menu_slide_init(&host->slides[index], w, h, play, transition, d < 0.5f, !(set && effect == 0), r1, r2);
    fprintf(stderr, "album slide: %s (%dx%d)\n", name, (int)w, (int)h);
    return 1;
}

// Also restarts a running show from the first place in the order. With no photos, or none that
// loads, the show is left stopped.
void menu_slideshow_play(MenuHost *host)
{
    menu_list_photos();
    int32_t n = menu_photo_playlist_count();
    host->order_size = n;
    host->current_slide = 0;
    host->next_position = 0;
    // Seeded only while the state is zero, so later shows carry on the same random sequence.
    if (host->slide_random_state == 0)
        host->slide_random_state = (uint32_t)time(nullptr);
    for (int32_t i = 0; i < n; i++)
        host->slide_order[i] = i;
    if (host->slideshow_shuffle)
        menu_shuffle_order(host->slide_order, n, &host->slide_random_state);
    memset(host->slides, 0, sizeof host->slides);
    // The unused slot must be marked free, since menu_slideshow_step loads the second picture only
    // into a slot in phase 5; the cleared value 0 would start a fade-in.
    host->slides[1].phase = 5;
    host->slideshow_playing = n > 0 ? menu_load_slide(host, 0) : 0;
}

void menu_slideshow_step(MenuHost *host)
{
    if (!host || !host->slideshow_playing)
        return;
    int32_t current = menu_get_current_page(host);
    const char *page = current >= 0 ? ui_page_name(host->ui, current) : nullptr;
    // Leaving SlideRoot stops the show for good; coming back to the page does not resume it
    // without another doPlay.
    if (!page || strcmp(page, "SlideRoot") != 0) {
        host->slideshow_playing = 0;
        return;
    }
    int32_t cur = host->current_slide ? 1 : 0, other = 1 - cur;
    // The other slot has to be free as well. With a play time shorter than the transition, the new
    // picture reaches phase 2 about three ticks before the old one ends its pause, and the change
    // waits for that.
    if (host->slides[cur].phase == 2 && host->slides[other].phase == 5) {
        if (menu_load_slide(host, other)) {
            menu_slide_begin_fade_out(&host->slides[cur]);
            host->current_slide = other;
        } else {
            // The current slot stays in phase 2, so its picture remains on the face at full
            // opacity.
            host->slideshow_playing = 0;
        }
    }
    // Both slots are stepped after the change, so the old picture's fade-out and the new one's
    // fade-in start on the same tick.
    menu_slide_step(&host->slides[0]);
    menu_slide_step(&host->slides[1]);
}

int menu_draw_album_face(MenuHost *host, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    if (!host || !widget)
        return 0;
    uint8_t black[4] = {0, 0, 0, 0};
    int32_t a = menu_number_to_int((double)opacity * 255);
    black[3] = (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
    // The black ground is drawn even when no picture follows, and it shows around a picture that
    // does not fill the face.
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, black);
    if (widget->kind && strcmp(widget->kind, "SlideShowFace") == 0) {
        int32_t cur = host->current_slide ? 1 : 0;
        // The current slot comes last so that it is drawn over the outgoing one. slideshow_playing
        // is not looked at, so a stopped show keeps its last frame.
        int32_t slots[2] = {1 - cur, cur};
        for (int32_t slot : slots) {
            float r[4];
            int32_t alpha = 0;
            if (!menu_slide_frame(&host->slides[slot], x, y, w, h, r, &alpha))
                continue;
            char image[32];
            snprintf(image, sizeof image, "pc/slide/%d", (int)slot);
            ui_draw_image(host->ui, image, r[0], r[1], r[2], r[3], (float)alpha * opacity / 255.0f);
        }
        return 1;
    }
    const PhotoShot *p = &host->photo_shot;
    if (p->photo_width <= 0 || p->photo_height <= 0)
        return 0;
    // A 1600 by 1200 photo in a 640 by 360 face fits at 0.3, giving 480 by 360 with 80 free on
    // each side. image_scale zooms about the centre before the offsets shift it.
    float s = fminf(w / (float)p->photo_width, h / (float)p->photo_height) * p->image_scale;
    float dw = (float)p->photo_width * s, dh = (float)p->photo_height * s;
    ui_draw_image(host->ui, "pc/album/preview", x + (w - dw) / 2 + p->ofs_x, y + (h - dh) / 2 + p->ofs_y, dw, dh,
                  opacity);
    return 1;
}

// The user pointer must be the MenuHost, as it is cast back without a check.
int menu_album_face_hook(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    return menu_draw_album_face((MenuHost *)user, widget, x, y, w, h, opacity);
}

/* The host of an album method bound with its name; the result starts
 * as nil. Null when either is missing. */
static MenuHost *album_method_host(AdhocContext *ctx, void *data, AdhocValue *out, const char **name)
{
    adhoc_make_nil(out);
    *name = (const char *)data;
    return *name ? menu_host_of(ctx) : nullptr;
}

/* doPlay, doStop, setPhotoFile, allocateImageBuffer, outUSBStorage */
int32_t menu_slideshow_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    const char *name;
    MenuHost *host = album_method_host(ctx, data, out, &name);
    if (!host)
        return 0;
    if (strcmp(name, "doPlay") == 0) {
        menu_slideshow_play(host);
    } else if (strcmp(name, "doStop") == 0) {
        host->slideshow_playing = 0;
    } else if (strcmp(name, "setPhotoFile") == 0) {
        const char *file = argc > 0 ? menu_object_file_name(ctx, &argv[argc - 1]) : nullptr;
        int32_t w = 0, h = 0;
        // The stored photo size changes only after a good load, so a failed one leaves the former
        // size in use.
        if (!file || !menu_load_album_image(host, file, "pc/album/preview", 0, &w, &h))
            return adhoc_error(ctx, "album photo unavailable");
        host->photo_shot.photo_width = w;
        host->photo_shot.photo_height = h;
        host->photo_shot.image_scale = 1;
    } else if (strcmp(name, "outUSBStorage") == 0) {
        int ok = host->photo_hook && host->photo_hook(host->photo_hook_user);
        adhoc_make_string(out, ctx, ok ? "OK" : "DEVICE_ERROR");
    }
    return 0;
}

/* getAperture, setBaseLen, doFocus, isRendering and main.game's
 * loadShutterSound: the camera's methods */
int32_t menu_photo_camera_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    const char *name;
    MenuHost *host = album_method_host(ctx, data, out, &name);
    if (!host)
        return 0;
    const AdhocValue *last = argc > 0 ? &argv[argc - 1] : nullptr;
    if (strcmp(name, "getAperture") == 0) {
        if (!host->photo_params_loaded)
            return adhoc_error(ctx, "Photo Outing: original aperture table unavailable");
        // A missing argument counts as 1, and the clamp keeps the index within 1..16: 40 reads
        // entry 16, and entry 0 is never read here.
        int32_t n = last ? menu_value_to_int(last) : 1;
        n = n < 1 ? 1 : n > 16 ? 16 : n;
        adhoc_make_float(out, host->photo_params[n]);
    } else if (strcmp(name, "setBaseLen") == 0) {
        /* a length too large for a float stays out as well */
        float v = last && adhoc_is_number(last) ? menu_number_to_float(adhoc_to_double(last)) : NAN;
        // NaN stands for a missing or non-number argument and fails this test, so such calls, like
        // zero or negative lengths, leave map_extent as it was without an error.
        if (isfinite(v) && v > 0)
            host->photo_shot.scene.map_extent = v;
    } else if (strcmp(name, "doFocus") == 0) {
        host->photo_shot.focus_request = 1;
        adhoc_make_int(out, 0);
    } else if (strcmp(name, "isRendering") == 0) {
        // True while no photo size is stored; a successful setPhotoFile ends it.
        adhoc_make_bool(out, host->photo_shot.photo_width == 0);
    } else if (strcmp(name, "loadShutterSound") == 0 && host->menu_sound) {
        const char *type = last ? adhoc_string_chars(last) : nullptr;
        if (!menu_audio_sound_load_shutter(host->menu_sound, type))
            return adhoc_error(ctx, "Photo Outing: shutter bank unavailable");
    }
    return 0;
}
