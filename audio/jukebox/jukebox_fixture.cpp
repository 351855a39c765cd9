/*
 * jukebox_fixture.cpp: the jukebox page's screen automations for tests
 * with a hidden window, on the attached host's "MusicRoot" page while no
 * fade runs:
 *
 * - KIVOSTUDIO_JUKEBOX_VIEW (a screenshot prefix): the Library and the
 *   two playlists in turn, a screenshot of each, then Exit; a step every
 *   30th frame;
 * - KIVOSTUDIO_MUSIC_SHOT (a screenshot path): the local song "Som S..."
 *   put into the race and slideshow lists, taken out of the race list and
 *   put back, played, the race list's play mode switched, a screenshot of
 *   the Library, then Exit;
 * - KIVOSTUDIO_FOLDER_SHOT (a screenshot prefix): the song put into the
 *   menu and replay lists through their own buttons, each tooltip they
 *   show printed, screenshots of the Library, the two lists and the
 *   grouped Library, then Exit.
 *
 * The last two step every 20th frame. A screenshot asked for by a step is
 * written at the start of the next one, once the step's result is drawn.
 */
#include "audio/jukebox/jukebox_local.h"

#include "adhoc/adhoc.h"
#include "menu/menu.h"
#include "platform/app/app.h"
#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { VIEW_STEP_FRAMES = 30, SHOT_STEP_FRAMES = 20, LIST_MOVES_MAX = 512 };

/* The local song both shot automations work on. */
static const char SONG_MARK[] = "Som S";

typedef struct FixtureRun {
    int32_t frames, step, done;
    char pending_shot[MUSIC_PATH]; /* written at the next step */
} FixtureRun;

static FixtureRun g_view, g_music, g_folder;

const char *jukebox_find_tooltip_text(const UiWidget *widget)
{
    if (!widget)
        return nullptr;
    if (widget->kind && strcmp(widget->kind, "ToolTipFace") == 0)
        return widget->text ? widget->text : "";
    for (int32_t i = 0; i < widget->child_count; i++) {
        const char *text = jukebox_find_tooltip_text(widget->children[i]);
        if (text)
            return text;
    }
    return nullptr;
}

static UiWidget *fixture_root(MenuHost *host)
{
    return ui_page_root(menu_get_ui_project(host), menu_get_current_page(host));
}

static UiWidget *fixture_widget(MenuHost *host, const char *name)
{
    UiWidget *root = fixture_root(host);
    return root ? ui_find_child(root, name) : nullptr;
}

/* Moves the focus to the page's widget of that name (a hover) and, when
 * asked, activates it. */
static void fixture_focus(MenuHost *host, const char *name, int activate)
{
    UiWidget *widget = fixture_widget(host, name);
    if (!widget)
        return;
    menu_set_focus(host, widget);
    if (activate)
        menu_input(host, MENU_INPUT_ACTIVATE);
}

static void fixture_shot_name(FixtureRun *run, const char *prefix, const char *kind)
{
    int n = kind ? snprintf(run->pending_shot, sizeof run->pending_shot, "%s-%s.png", prefix, kind)
                 : snprintf(run->pending_shot, sizeof run->pending_shot, "%s", prefix);
    if (n < 0 || (size_t)n >= sizeof run->pending_shot)
        run->pending_shot[0] = 0;
}

static void fixture_take_pending_shot(FixtureRun *run)
{
    if (run->pending_shot[0])
        app_save_screenshot(run->pending_shot);
    run->pending_shot[0] = 0;
}

/* The page's list of mode `mode` (-1: its current mode) as the script
 * keeps it: entries whose fourth value is the catalog index. */
static AdhocObject *fixture_page_list(MenuHost *host, int32_t mode)
{
    AdhocContext *vm = menu_get_script_machine(host);
    AdhocObject *page = menu_widget_object(host, fixture_root(host));
    AdhocValue v;
    if (!vm || !page)
        return nullptr;
    if (mode < 0) {
        if (!adhoc_get_member(vm, page, "mode", &v) || !adhoc_is_number(&v))
            return nullptr;
        mode = (int32_t)adhoc_to_double(&v);
    }
    if (!adhoc_get_member(vm, page, "music_list", &v))
        return nullptr;
    AdhocObject *lists = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    if (!lists || mode < 0 || mode >= adhoc_array_length(lists))
        return nullptr;
    adhoc_array_get(&v, lists, mode);
    return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
}

/* The catalog index of a list entry, -1. */
static int32_t fixture_entry_track(AdhocObject *list, int32_t row)
{
    AdhocValue v;
    adhoc_array_get(&v, list, row);
    AdhocObject *entry = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    if (!entry || adhoc_array_length(entry) < 4)
        return -1;
    adhoc_array_get(&v, entry, 3);
    return adhoc_is_number(&v) ? (int32_t)adhoc_to_double(&v) : -1;
}

/* Moves the list's cursor to `row` with the player's up and down inputs
 * and activates the row; 0 when the cursor cannot get there. */
static int fixture_pick_row(MenuHost *host, int32_t row)
{
    UiWidget *list = fixture_widget(host, "List");
    UiWidget *box = list ? ui_find_child(list, "list_box") : nullptr;
    if (!box || row < 0 || row >= box->child_count)
        return 0;
    menu_set_focus(host, box);
    for (int32_t k = 0; k < LIST_MOVES_MAX && box->selection != row; k++)
        menu_input(host, box->selection < row ? MENU_INPUT_DOWN : MENU_INPUT_UP);
    if (box->selection != row)
        return 0;
    menu_input(host, MENU_INPUT_ACTIVATE);
    return 1;
}

/* In the Library: the first row whose track's path holds the song's mark,
 * activated; 0 when the Library has none. */
static int fixture_pick_song(MenuHost *host)
{
    fixture_focus(host, "Library", 1);
    Jukebox *j = jukebox_global();
    const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
    AdhocObject *list = fixture_page_list(host, 0);
    if (!catalog || !list)
        return 0;
    for (int32_t row = 0; row < adhoc_array_length(list); row++) {
        int32_t track = fixture_entry_track(list, row);
        if (track >= 0 && track < catalog->count && strstr(catalog->tracks[track].path, SONG_MARK))
            return fixture_pick_row(host, row);
    }
    return 0;
}

/* The last entry of the current list, activated. */
static void fixture_pick_last(MenuHost *host)
{
    AdhocObject *list = fixture_page_list(host, -1);
    if (list && adhoc_array_length(list) > 0)
        fixture_pick_row(host, adhoc_array_length(list) - 1);
}

static void fixture_song_missing(FixtureRun *run)
{
    fprintf(stderr, "jukebox fixture: local song missing from the Library\n");
    run->done = 1;
}

/* 1 when the run steps on this frame; `running` tells whether it runs at
 * all (its switch set, not done, the jukebox attached to this host). */
static int fixture_due(FixtureRun *run, MenuHost *host, const char *value, int32_t every, int *running)
{
    if (!value || !value[0] || !getenv("KIVO_WINDOW_HIDDEN") || run->done || !jukebox_is_host(host))
        return 0;
    *running = 1;
    const char *page = ui_page_name(menu_get_ui_project(host), menu_get_current_page(host));
    return page && strcmp(page, "MusicRoot") == 0 && loading_fade_state() == 0 && ++run->frames % every == 0;
}

static void fixture_view_step(MenuHost *host, const char *prefix)
{
    static const char *const activations[3] = {"Library", "PlayList1", "PlayList2"};
    static const char *const shots[3] = {"library", "race", "slide"};
    FixtureRun *run = &g_view;
    int32_t step = run->step++;
    fixture_take_pending_shot(run);
    if (step < 3) {
        fixture_focus(host, activations[step], 1);
        fixture_shot_name(run, prefix, shots[step]);
    } else {
        fprintf(stderr, "jukebox: view fixture done\n");
        run->done = 1;
        fixture_focus(host, "Exit", 1);
    }
}

static void fixture_music_step(MenuHost *host, const char *path)
{
    FixtureRun *run = &g_music;
    int32_t step = run->step++;
    fixture_take_pending_shot(run);
    switch (step) {
    case 0:
        fixture_focus(host, "Library", 1);
        break;
    case 1:
    case 7: /* the song, and again once it left the race list */
        if (!fixture_pick_song(host))
            fixture_song_missing(run);
        break;
    case 2:
    case 8:
        fixture_focus(host, "Append1", 1);
        break;
    case 3:
        fixture_focus(host, "Append2", 1);
        break;
    case 4:
    case 9:
        fixture_focus(host, "PlayList1", 1);
        break;
    case 5:
        fixture_pick_last(host);
        break;
    case 6:
        fixture_focus(host, "Trash", 1);
        break;
    case 10:
        fixture_focus(host, "Play", 1);
        break;
    case 11:
        fixture_focus(host, "PlayMode", 1);
        break;
    case 12:
        fixture_focus(host, "Library", 1);
        fixture_pick_last(host);
        fixture_shot_name(run, path, nullptr);
        break;
    default:
        fprintf(stderr, "jukebox: original Library fixture passed, one Jukebox page\n");
        run->done = 1;
        fixture_focus(host, "Exit", 1);
        break;
    }
}

static void fixture_folder_step(MenuHost *host, const char *prefix)
{
    /* label (null: none), widget, 1 activates, shot after the step */
    static const struct {
        const char *label, *widget;
        int activate;
        const char *shot;
    } steps[] = {
        {nullptr, nullptr, 1, "library"},           {"Append3", "Append3", 0, nullptr},
        {"Append4", "Append4", 0, nullptr},         {nullptr, "Append3", 1, nullptr},
        {nullptr, "Append4", 1, nullptr},           {"PlayList1", "PlayList1", 0, nullptr},
        {"PlayList3", "PlayList3", 0, nullptr},     {"PlayList3-click", "PlayList3", 1, "menu"},
        {nullptr, "PlayList4", 1, "replay"},        {nullptr, "Library", 1, nullptr},
        {nullptr, nullptr, 0, "groups"},
    };
    FixtureRun *run = &g_folder;
    int32_t step = run->step++;
    fixture_take_pending_shot(run);
    if (step >= (int32_t)(sizeof steps / sizeof steps[0])) {
        fprintf(stderr, "jukebox: folders fixture passed\n");
        run->done = 1;
        fixture_focus(host, "Exit", 1);
        return;
    }
    if (step == 0) {
        if (!fixture_pick_song(host)) {
            fixture_song_missing(run);
            return;
        }
    } else if (steps[step].widget) {
        fixture_focus(host, steps[step].widget, steps[step].activate);
    } else {
        fixture_pick_last(host);
    }
    /* the tip the step's hover or click put up */
    if (steps[step].label) {
        const char *tip = jukebox_find_tooltip_text(fixture_root(host));
        fprintf(stderr, "jukebox: tip %s=%s\n", steps[step].label, tip ? tip : "");
    }
    if (steps[step].shot)
        fixture_shot_name(run, prefix, steps[step].shot);
}

int jukebox_run_view_fixture(MenuHost *host)
{
    int running = 0;
    const char *view = getenv("KIVOSTUDIO_JUKEBOX_VIEW");
    const char *music = getenv("KIVOSTUDIO_MUSIC_SHOT");
    const char *folder = getenv("KIVOSTUDIO_FOLDER_SHOT");
    if (fixture_due(&g_view, host, view, VIEW_STEP_FRAMES, &running))
        fixture_view_step(host, view);
    else if (fixture_due(&g_music, host, music, SHOT_STEP_FRAMES, &running))
        fixture_music_step(host, music);
    else if (fixture_due(&g_folder, host, folder, SHOT_STEP_FRAMES, &running))
        fixture_folder_step(host, folder);
    return running;
}
