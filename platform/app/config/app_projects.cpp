/*
 * app_projects.cpp: the front-end project table (the program's handle of
 * a menu project is its index here), its quick and race-menu sets, and
 * the choice of the project and page the menus start in.
 */
#include "platform/app/config/app_config.h"

#include <string.h>

static const char *const app_projects[APP_PROJECT_COUNT] = {
    "arcade",         "vxmode",      "boot",           "option",        "setting",        "event",
    "quick",          "save",        "quick-arcade",   "quick-tt",      "quick-event",    "quick-championship",
    "labomode",       "quick-license", "photo_shoot",  "quick-mission", "logger",         "slide",
    "quick-freerun",  "quick-practice", "quick-mt",    "photo_save",
};

const char *app_project_name(int32_t index)
{
    return index >= 0 && index < APP_PROJECT_COUNT ? app_projects[index] : "?";
}

int32_t app_project_index(const char *name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < APP_PROJECT_COUNT; i++)
        if (strcmp(app_projects[i], name) == 0)
            return i;
    return -1;
}

int app_is_quick_project(int32_t index)
{
    switch (index) {
    case 8: case 9: case 10: case 11: case 13: case 15: case 18: case 19: case 20:
        return 1;
    default:
        return 0;
    }
}

int app_is_race_menu_project(int32_t index)
{
    return app_is_quick_project(index) || index == 12 || index == 16;
}

/* The intro plays unless a direct race is asked for; "--intro" forces it;
 * otherwise it needs a plain start (only the image, or the launcher's own
 * disc) without any automation option, and no "--skip-intro". */
static int app_intro_plays(const AppFirstProjectInput *in)
{
    const CommandLineOptions *o = in->options;
    if (o->direct)
        return 0;
    if (o->intro == 1)
        return 1;
    if (o->intro == 0)
        return 0;
    int plain = o->positional == 2 || in->launcher_has_disc;
    return plain && !o->shot && !o->input && o->select < 0 && !o->preview_courses;
}

void app_choose_first_project(const AppFirstProjectInput *in, AppFirstProject *out)
{
    const CommandLineOptions *o = in->options;
    memset(out, 0, sizeof *out);
    out->intro = app_intro_plays(in);
    out->project = out->intro ? APP_PROJECT_BOOT : APP_PROJECT_ARCADE;
    int32_t named = app_project_index(in->project_argument);
    if (named >= 0)
        out->project = named;
    out->show_opening = (o->intro == 1 || in->opening_after_autoload != 0) && !in->skip_intro;
    if (out->intro)
        out->project = out->show_opening ? APP_PROJECT_BOOT : APP_PROJECT_ARCADE;
    if (o->first_run || (out->intro && !in->profile_loaded && in->active_slot == 0)) {
        out->project = APP_PROJECT_SAVE;
        out->welcome = 1;
        out->intro = 0;
    }
    if (in->skip_intro && out->intro) {
        out->intro = 0;
        out->project = APP_PROJECT_ARCADE;
    }
    if (o->video_settings) {
        out->project = APP_PROJECT_OPTION;
        out->video_settings = 1;
        out->intro = 0;
        out->welcome = 0;
    }
}

/* The last page of that name, -1 when none. */
static int32_t app_find_page(const AppFirstPageInput *in, const char *name)
{
    int32_t found = -1;
    for (int32_t page = 0; page < in->page_count; page++) {
        const char *page_name = in->page_name ? in->page_name(in->user, page) : nullptr;
        if (page_name && strcmp(page_name, name) == 0)
            found = page;
    }
    return found;
}

int32_t app_choose_first_page(const AppFirstPageInput *in)
{
    const AppFirstProject *first = in->first;
    int32_t page = -1;
    if (first->intro && first->show_opening) {
        page = app_find_page(in, "MovieRoot");
        if (page < 0)
            page = 0;
    }
    if (first->project == APP_PROJECT_SAVE && in->profile_page >= 0)
        page = in->profile_page;
    if (!first->intro && in->page_argument) {
        int32_t named = app_find_page(in, in->page_argument);
        if (named >= 0)
            page = named;
    }
    if (first->video_settings) {
        int32_t screen = app_find_page(in, "ScreenRoot");
        if (screen >= 0)
            page = screen;
    }
    if (page >= in->page_count)
        page = -1;
    return page;
}
