/*
 * app_geometry.cpp: where the studio window goes, and when its moves are
 * remembered, worked out over plain rectangles so that the rules hold the
 * same on any set of displays.
 *
 * A saved window comes back where it was, fitted into the display that
 * shows most of it; a window too small or no longer on any display comes
 * back at 960 x 720 on the first display. The keys come from options.ini,
 * which the player may edit, so the arithmetic runs in 64 bits.
 */
#include "platform/app/config/app_config_local.h"

#include <stdio.h>

enum {
    GEOMETRY_MIN_WIDTH = 480,
    GEOMETRY_MIN_HEIGHT = 360,
    GEOMETRY_FALLBACK_WIDTH = 960,
    GEOMETRY_FALLBACK_HEIGHT = 720,
    /* a window showing no more than this many pixels of any display
     * counts as lost */
    GEOMETRY_MIN_VISIBLE_AREA = 4095
};

/* Changes are saved once the window has been still this long. */
static const uint64_t geometry_settle_ns = 500000000;

static const char *const geometry_keys[6] = {"window.x",      "window.y",         "window.width",
                                             "window.height", "window.maximized", "window.fullscreen"};

typedef struct GeometryTracker {
    AppWindowGeometry last;
    int position_known;
    int pending;
    uint64_t changed_ns;
} GeometryTracker;

static GeometryTracker geometry_tracker;

/* A store value that is a whole decimal number, or `fallback`. */
static int32_t geometry_key(const char *key, int32_t fallback, int32_t *present)
{
    int32_t value;
    int found = settings_full_int(app_options_get(key, ""), &value);
    if (present)
        *present = found;
    return found ? value : fallback;
}

void app_read_stored_geometry(AppStoredGeometry *stored, int32_t fullscreen_fallback)
{
    stored->width = geometry_key("window.width", 0, nullptr);
    stored->height = geometry_key("window.height", 0, nullptr);
    stored->x = geometry_key("window.x", 0, &stored->has_x);
    stored->y = geometry_key("window.y", 0, &stored->has_y);
    stored->maximized = geometry_key("window.maximized", 0, nullptr);
    stored->fullscreen = geometry_key("window.fullscreen", fullscreen_fallback, nullptr);
}

static int64_t geometry_min(int64_t a, int64_t b) { return a < b ? a : b; }
static int64_t geometry_max(int64_t a, int64_t b) { return a > b ? a : b; }

/* Pixels of the window (x, y, w, h) that lie on `area`. */
static int64_t geometry_overlap(int64_t x, int64_t y, int64_t w, int64_t h, const AppRect *area)
{
    int64_t x0 = geometry_max(x, area->x), x1 = geometry_min(x + w, (int64_t)area->x + area->w);
    int64_t y0 = geometry_max(y, area->y), y1 = geometry_min(y + h, (int64_t)area->y + area->h);
    return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0;
}

/* `length` at `start` moved into [low, low + span) as far as it fits. */
static int64_t geometry_clamp(int64_t start, int64_t length, int64_t low, int64_t span)
{
    start = geometry_max(start, low);
    if (start + length > low + span)
        start = low + span - length;
    return start;
}

void app_fit_window(const AppStoredGeometry *stored, const AppRect *usable, const int *usable_ok, int count,
                    AppWindowGeometry *out)
{
    int first_ok = count > 0 && usable_ok[0];
    AppRect first = first_ok ? usable[0] : AppRect{0, 0, 0, 0};
    out->maximized = stored->maximized != 0;
    out->fullscreen = stored->fullscreen != 0;

    int64_t w = stored->width, h = stored->height;
    if (w >= GEOMETRY_MIN_WIDTH && h >= GEOMETRY_MIN_HEIGHT) {
        int64_t x = stored->x, y = stored->y;
        int remembered = stored->has_x && stored->has_y;
        if (!remembered) {
            x = first_ok ? first.x + (first.w - w) / 2 : 0;
            y = first_ok ? first.y + (first.h - h) / 2 : 0;
        }
        int best = -1;
        int64_t best_area = 0;
        for (int i = 0; i < count; i++) {
            int64_t area = usable_ok[i] ? geometry_overlap(x, y, w, h, &usable[i]) : 0;
            if (area > best_area) {
                best = i;
                best_area = area;
            }
        }
        if (best >= 0 && best_area > GEOMETRY_MIN_VISIBLE_AREA) {
            const AppRect *d = &usable[best];
            w = geometry_min(w, d->w);
            h = geometry_min(h, d->h);
            out->x = (int32_t)geometry_clamp(x, w, d->x, d->w);
            out->y = (int32_t)geometry_clamp(y, h, d->y, d->h);
            out->width = (int32_t)w;
            out->height = (int32_t)h;
            out->position_valid = remembered;
            return;
        }
    }
    out->width = GEOMETRY_FALLBACK_WIDTH;
    out->height = GEOMETRY_FALLBACK_HEIGHT;
    out->x = first_ok ? (int32_t)(first.x + ((int64_t)first.w - GEOMETRY_FALLBACK_WIDTH) / 2) : 0;
    out->y = first_ok ? (int32_t)(first.y + ((int64_t)first.h - GEOMETRY_FALLBACK_HEIGHT) / 2) : 0;
    out->position_valid = 0;
}

void app_geometry_reset_tracker(const AppWindowGeometry *geometry)
{
    geometry_tracker.last = *geometry;
    geometry_tracker.position_known = geometry->position_valid != 0;
    geometry_tracker.pending = 0;
    geometry_tracker.changed_ns = 0;
}

/* 1 when the sample differs from what the tracker knew. */
static int geometry_note(GeometryTracker *t, const AppWindowSample *sample)
{
    int changed = 0;
    AppWindowGeometry *last = &t->last;
    if (!sample->maximized && !sample->fullscreen && sample->w > 0 && sample->h > 0 &&
        (!t->position_known || sample->x != last->x || sample->y != last->y || sample->w != last->width ||
         sample->h != last->height)) {
        last->x = sample->x;
        last->y = sample->y;
        last->width = sample->w;
        last->height = sample->h;
        t->position_known = 1;
        changed = 1;
    }
    int maximized = sample->maximized && !sample->fullscreen;
    if (maximized != last->maximized) {
        last->maximized = maximized;
        changed = 1;
    }
    int fullscreen = sample->fullscreen != 0;
    if (fullscreen != last->fullscreen) {
        last->fullscreen = fullscreen;
        changed = 1;
    }
    return changed;
}

int app_geometry_track(const AppWindowSample *sample, uint64_t now_ns, int force)
{
    GeometryTracker *t = &geometry_tracker;
    if (geometry_note(t, sample)) {
        t->pending = 1;
        t->changed_ns = now_ns;
    }
    if (!t->pending || (!force && now_ns - t->changed_ns < geometry_settle_ns))
        return 0;
    const AppWindowGeometry *last = &t->last;
    const int32_t values[6] = {last->x, last->y, last->width, last->height, last->maximized, last->fullscreen};
    /* Geometry is no setting the player changed: the store's modified
     * flag stays as it was. */
    int modified = app_options_modified();
    for (int i = 0; i < 6; i++) {
        char text[16];
        snprintf(text, sizeof text, "%d", values[i]);
        app_options_set(geometry_keys[i], text);
    }
    app_options_set_modified(modified);
    app_options_save();
    t->pending = 0;
    return 1;
}
