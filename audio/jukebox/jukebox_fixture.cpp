/*
 * jukebox_fixture.cpp: the jukebox page's screen automation for tests
 * with a hidden window: KIVOSTUDIO_JUKEBOX_VIEW (a screenshot prefix)
 * opens the Library and the two playlists in turn, writes a screenshot of
 * each and leaves the page by its Exit button. A step runs every 30th
 * frame on the attached host's "MusicRoot" page while no fade runs.
 */
#include "audio/jukebox/jukebox_local.h"

#include "menu/menu.h"
#include "platform/app/app.h"
#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { VIEW_STEP_FRAMES = 30 };

static int32_t g_view_frames, g_view_step, g_view_done;

/* Moves the focus to the page's widget of that name and activates it. */
static void jukebox_fixture_activate(MenuHost *host, const char *name)
{
    UiWidget *root = ui_page_root(menu_get_ui_project(host), menu_get_current_page(host));
    UiWidget *widget = root ? ui_find_child(root, name) : nullptr;
    if (!widget)
        return;
    menu_set_focus(host, widget);
    menu_input(host, MENU_INPUT_ACTIVATE);
}

static void jukebox_fixture_shot(const char *prefix, const char *kind)
{
    char path[MUSIC_PATH];
    int n = snprintf(path, sizeof path, "%s-%s.png", prefix, kind);
    if (n > 0 && (size_t)n < sizeof path)
        app_save_screenshot(path);
}

int jukebox_run_view_fixture(MenuHost *host)
{
    const char *prefix = getenv("KIVOSTUDIO_JUKEBOX_VIEW");
    if (!prefix || !prefix[0] || !getenv("KIVO_WINDOW_HIDDEN") || g_view_done || !jukebox_is_host(host))
        return 0;
    const char *page = ui_page_name(menu_get_ui_project(host), menu_get_current_page(host));
    if (!page || strcmp(page, "MusicRoot") != 0 || loading_fade_state() != 0 || ++g_view_frames % VIEW_STEP_FRAMES)
        return 1;
    static const char *const activations[3] = {"Library", "PlayList1", "PlayList2"};
    static const char *const shots[3] = {"library", "race", "slide"};
    int32_t step = g_view_step++;
    if (step < 6 && step % 2 == 0) {
        jukebox_fixture_activate(host, activations[step / 2]);
    } else if (step < 6) {
        jukebox_fixture_shot(prefix, shots[step / 2]);
    } else {
        fprintf(stderr, "jukebox: view fixture done\n");
        g_view_done = 1;
        jukebox_fixture_activate(host, "Exit");
    }
    return 1;
}
