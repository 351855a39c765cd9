/*
 * race_screens_native.cpp: the result table drawn natively in place of
 * the result movie once a field has seven or more cars with phantoms:
 * seven rows at a time, scrolled with Up and Down, each with its place,
 * name and time or gap to the winner.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

#define NATIVE_VISIBLE_ROWS 7

/* What the table last showed (a change is printed) and its scroll with
 * the arrows' memories, kept program-wide like the screens they stand in
 * for and reset when a result screen opens. */
static int32_t shown_rows = -1, shown_scroll = -1;
static int32_t native_scroll;
static int32_t down_held, up_held;

void race_reset_native_result(void)
{
    shown_rows = shown_scroll = -1;
    native_scroll = 0;
    down_held = up_held = 0;
}

static void format_time(uint32_t ms, char *out, size_t size, const char *prefix)
{
    snprintf(out, size, "%s%u'%02u.%03u", prefix, ms / 60000u, ms / 1000u % 60u, ms % 1000u);
}

static void fill(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t colour[4] = {r, g, b, a};
    video_draw_quad(NULL, x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

static void text(RaceHud *hud, const char *font, float x, float y, int32_t align, const char *s)
{
    static const uint8_t kText[4] = {212, 212, 212, 255};
    const RacePresentHooks *h = race_present_hooks();
    if (hud && h->hud_draw_text)
        h->hud_draw_text(h->user, hud, font, x, y, align, kText, s);
}

void race_draw_native_result(RaceContext *c, const RacePositionEntry *rows, int32_t count, int32_t scroll)
{
    if (!c || !rows || count <= 0)
        return;
    int32_t visible = count < NATIVE_VISIBLE_ROWS ? count : NATIVE_VISIBLE_ROWS;
    if (scroll > count - visible)
        scroll = count - visible;
    if (scroll < 0)
        scroll = 0;
    /* the rows run in place order: the winner's is the first */
    uint32_t winner = rows[0].finished ? (uint32_t)rows[0].finish_time : 0;
    int changed = count != shown_rows || scroll != shown_scroll;
    if (changed) {
        shown_rows = count;
        shown_scroll = scroll;
        printf("native result: rows=%d scroll=%d visible=%d\n", count, scroll, visible);
    }
    RaceHud *hud = race_display_ready(c, 0);
    fill(56, 84, 528, 360, 8, 8, 10, 200);
    text(hud, "hb_24#0*125,125", 320.0f, 43.0f, 3, "Results");
    text(hud, "hn_14*90,90", 44.94f, 116.0f, 0, "pos.");
    text(hud, "hn_14*90,90", 84.94f, 116.0f, 0, "car");
    text(hud, "hn_14*90,90", 484.99f, 115.54f, 0, "time");
    for (int32_t k = 0; k < visible; k++) {
        const RacePositionEntry *row = &rows[scroll + k];
        int32_t place = scroll + k + 1;
        uint32_t time = (uint32_t)row->finish_time, gap = time > winner ? time - winner : 0;
        float y = 135.0f + 40.0f * (float)k;
        if (changed)
            printf("native result row: place=%d id=%d official=%d time=%u gap=%u name=%s\n", place, row->id,
                   row->official, time, gap, row->name);
        if (row->id == 0)
            fill(56, y - 4.0f, 528, 38, 110, 110, 110, 55);
        else
            fill(56, y - 4.0f, 528, 38, 0, 0, 0, 55);
        char line[32];
        snprintf(line, sizeof line, "%d", place);
        text(hud, "hb_24#1*130,130", 78.0f, y - 2.0f, 2, line);
        /* entries run official cars first, then the phantoms: the id is
         * the car's slot in the view */
        race_draw_car_icon(c, row->id, 80.0f, y, 64.0f, 32.0f, NULL);
        text(hud, "hm_16#1*86,88", 148.0f, y + 6.0f, 0, row->name);
        if (!row->finished)
            snprintf(line, sizeof line, "Running...");
        else
            format_time(place == 1 ? time : gap, line, sizeof line, place == 1 ? "" : "+");
        text(hud, "hc_20#1*91,91", 523.29f, y + 4.0f, 0, line);
    }
    if (changed)
        fflush(stdout);
}

int race_update_native_result(RaceContext *c)
{
    static RacePositionEntry rows[RACE_RESULT_CARS];
    int32_t count = c && c->session ? race_session_copy_positions(c->session, rows, RACE_RESULT_CARS) : 0;
    if (count < NATIVE_VISIBLE_ROWS)
        return 0;
    for (int32_t i = 0; i < count; i++)
        if (!rows[i].finished)
            return 1;
    const Uint8 *keys = SDL_GetKeyboardState(NULL);
    int down = keys && keys[SDL_SCANCODE_DOWN], up = keys && keys[SDL_SCANCODE_UP];
    if (down && !down_held && native_scroll < count - NATIVE_VISIBLE_ROWS)
        native_scroll++;
    if (up && !up_held && native_scroll > 0)
        native_scroll--;
    down_held = down;
    up_held = up;
    race_draw_native_result(c, rows, count, native_scroll);
    return 1;
}
