/*
 * app_published.cpp: the run's record and what start-up publishes from it
 * for the rest of the run.
 */
#include "platform/app/app_local.h"

// Holds the single AppRun record and hands out its fields through small accessors. app_main clears
// the record and app_shutdown releases its objects through the same pointer, so the object
// accessors can return null before start-up has made an object and after shutdown, and a pointer
// kept by a caller does not outlive that.
static AppRun app_the_run;

AppRun *app_run(void)
{
    return &app_the_run;
}

const char *app_image_path(void)
{
    // A missing path becomes an empty string, so callers never get null.
    return app_the_run.image_path ? app_the_run.image_path : "";
}

const char *app_settings_path(void)
{
    return app_the_run.settings_path;
}

DiscVolume *app_game_volume(void)
{
    return app_the_run.volume;
}

RaceContext *app_race_context(void)
{
    return app_the_run.race;
}

Showroom *app_showroom(void)
{
    return app_the_run.showroom;
}

PhotoOuting *app_photo_outing(void)
{
    return app_the_run.photo;
}

RaceView *app_race_view(void)
{
    return app_the_run.view;
}

void *app_car_rating(void)
{
    return app_the_run.rating;
}

UiProject *app_dialog_project(void)
{
    return app_the_run.dialog;
}

MainMenuFrontState *app_front_state(void)
{
    return &app_the_run.front;
}

const CommandLineOptions *app_command_line(void)
{
    return &app_the_run.options;
}

const AppStudioSwitches *app_studio_switches(void)
{
    return &app_the_run.studio;
}

int app_presence_allowed(void)
{
    return app_the_run.presence_allowed;
}
