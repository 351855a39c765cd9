/*
 * menu_wait.cpp: the wait hook through which scripts let time pass.
 * Page switches, `sync`, award screens and storage work call it from
 * inside a native; it runs whole engine frames (menu widgets stepped,
 * the page or the loading fade drawn) until the time is up, on one
 * schedule carried from wait to wait so that a script waiting a frame at
 * a time keeps in step with the display. Also the showroom wait of car
 * faces and the progress callback of player packages.
 *
 * Re-entered from natives that scripts call during menu_update or
 * menu_tick: everything here is safe to nest.
 */
#include "menu/menu_local.h"

#include "platform/input.h"
#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A schedule is kept while waits come within 50 ms of its deadline and
 * the deadline is at most 1 s ahead; 2 ms before the deadline the wait
 * ends, since the next frame could not finish in time anyway. */
#define MENU_WAIT_LATE_NS 50000000ull
#define MENU_WAIT_AHEAD_NS 1000000000ull
#define MENU_WAIT_SLACK_NS 2000000ull
#define MENU_WAIT_DT_MAX (1.0f / 30.0f)
#define MENU_SHOWROOM_WAIT_NS 30000000000ull
/* award screens are traced from these times after the wait began */
#define MENU_PRESENT_SHOT_NS 100000000ull
#define MENU_PRESENT_LATE_SHOT_NS 750000000ull
#define MENU_SHOT_PATH_MAX 512

static uint64_t g_wait_deadline;
static uint64_t g_last_menu_update;
static uint32_t g_award_count;

uint64_t menu_wait_deadline(void)
{
    return g_wait_deadline;
}

uint64_t menu_last_menu_update(void)
{
    return g_last_menu_update;
}

void menu_set_last_menu_update(uint64_t ns)
{
    g_last_menu_update = ns;
}

int menu_quit_pending(void)
{
    SDL_PumpEvents();
    return input_quit_requested() || SDL_HasEvent(SDL_QUIT);
}

void menu_save_screenshot(const char *path)
{
    const MainMenuFrontState *front = menu_front_state();
    if (path && front->save_screenshot)
        front->save_screenshot(path);
}

void menu_draw_car_room(MenuHost *host, float dt, int set_color)
{
    Showroom *showroom = menu_front_state()->showroom;
    if (!showroom || !menu_is_page_showing(host, "CarRoot"))
        return;
    video_begin_scene();
    menu_showroom_set_wheel(showroom, nullptr);
    menu_showroom_set_wing(showroom, nullptr);
    menu_showroom_draw(showroom, menu_get_current_car(host), dt);
    if (set_color)
        menu_showroom_set_color(showroom, menu_get_car_face_color(host));
    video_end_scene();
}

/* Seconds as nanoseconds, saturated: a script may ask for any finite
 * wait, and one beyond the clock's range simply lasts until quit. */
static uint64_t menu_wait_ns(float seconds)
{
    double ns = (double)seconds * 1e9;
    if (!(ns > 0))
        return 0;
    if (ns >= 18446744073709551615.0)
        return UINT64_MAX;
    return (uint64_t)ns;
}

static uint64_t menu_add_saturated(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

static void menu_wait_schedule(uint64_t start, float seconds)
{
    uint64_t base = g_wait_deadline;
    if (base == 0 || base + MENU_WAIT_LATE_NS < start || base > start + MENU_WAIT_AHEAD_NS)
        base = start;
    g_wait_deadline = menu_add_saturated(base, menu_wait_ns(seconds));
}

typedef struct MenuPresentTrace {
    int on;
    uint64_t start;
    int shot, late_shot;
} MenuPresentTrace;

static void menu_present_shot(MenuPresentTrace *trace, uint64_t now)
{
    const char *prefix = getenv("KIVO_PRESENT_CAPTURE");
    if (!trace->on || !prefix)
        return;
    char path[MENU_SHOT_PATH_MAX];
    if (!trace->shot && now - trace->start > MENU_PRESENT_SHOT_NS) {
        trace->shot = 1;
        snprintf(path, sizeof path, "%s-%u.png", prefix, g_award_count);
        menu_save_screenshot(path);
    } else if (trace->shot && !trace->late_shot && now - trace->start > MENU_PRESENT_LATE_SHOT_NS) {
        trace->late_shot = 1;
        snprintf(path, sizeof path, "%s-%u-late.png", prefix, g_award_count);
        menu_save_screenshot(path);
    }
}

/* The menu under the frame: not while a loading fade covers the screen
 * or fades in; while it fades out, with the cursor held still. */
static void menu_wait_update(MenuHost *host, float dt)
{
    if (loading_fade_is_leaving()) {
        int32_t frozen = ui_set_cursor_frozen(host->ui, 1);
        menu_update(host, dt < MENU_WAIT_DT_MAX ? dt : MENU_WAIT_DT_MAX);
        ui_set_cursor_frozen(host->ui, frozen);
    } else if (loading_fade_state() == 0) {
        menu_update(host, dt);
    }
}

static void menu_wait_draw(MenuHost *host, float dt, MenuPresentTrace *trace)
{
    MainMenuFrontState *front = menu_front_state();
    if (loading_fade_state() != 0) {
        if (loading_fade_is_leaving())
            menu_draw(host, nullptr, nullptr);
        loading_fade_draw();
        if (front->loading_shot_path && loading_fade_is_covered()) {
            const char *path = front->loading_shot_path;
            front->loading_shot_path = nullptr;
            menu_save_screenshot(path);
        }
        return;
    }
    menu_draw_car_room(host, dt, 1);
    menu_draw(host, nullptr, nullptr);
    menu_present_shot(trace, menu_now_ns());
}

void menu_wait(MenuHost *host, float seconds, void *user)
{
    if (!host)
        return;
    uint64_t start = menu_now_ns();
    MenuPresentTrace trace = {};
    if (getenv("KIVO_PRESENT_TRACE") && seconds >= 1.0f && menu_get_current_page(host) >= 0 &&
        strcmp(menu_current_root_name(host), "PresentRoot") == 0) {
        g_award_count++;
        printf("award Sync %u begin %.3f loading=%d\n", g_award_count, seconds, loading_fade_state());
        fflush(stdout);
        trace.on = 1;
        trace.start = start;
    }
    if (g_last_menu_update == 0)
        g_last_menu_update = start;
    menu_wait_schedule(start, seconds);
    for (;;) {
        if (menu_quit_pending()) {
            ui_start_fade(host->ui, 0, 0, 0);
            break;
        }
        uint64_t now = menu_now_ns();
        float dt = (float)((double)(now - g_last_menu_update) / 1e9);
        if (dt > MENU_WAIT_DT_MAX)
            dt = MENU_WAIT_DT_MAX;
        menu_wait_update(host, dt);
        g_last_menu_update = now;
        menu_update_audio(host);
        video_set_menu_pacing(1);
        video_set_ui_stretch(1);
        video_begin_frame();
        menu_wait_draw(host, dt, &trace);
        video_end_frame();
        menu_sleep_ms(1);
        if (menu_add_saturated(menu_now_ns(), MENU_WAIT_SLACK_NS) < g_wait_deadline)
            continue;
        if (loading_fade_state() == 1 && !loading_fade_is_covered())
            continue;
        break;
    }
    if (trace.on) {
        printf("award Sync %u end\n", g_award_count);
        fflush(stdout);
    }
}

int menu_wait_showroom_car(MenuHost *host, UiWidget *car_face)
{
    Showroom *showroom = menu_front_state()->showroom;
    if (!showroom)
        return 0;
    uint64_t start = menu_now_ns();
    for (;;) {
        int r = menu_showroom_poll_car(showroom, car_face ? car_face->car_code : nullptr);
        if (r != 0)
            return r == 1;
        if (menu_now_ns() - start > MENU_SHOWROOM_WAIT_NS || menu_quit_pending())
            return 0;
        menu_wait(host, 1.0f / 60.0f, nullptr);
    }
}

void menu_package_progress(MenuHost *host)
{
    menu_wait(host, 1.0f / 60.0f, nullptr);
}
