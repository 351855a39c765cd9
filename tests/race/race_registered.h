/*
 * race_registered.h: the race's registration for a test's lifetime, with
 * the menus reading the main loop's front state; the tables put back
 * after.
 */
#ifndef KIVO_TESTS_RACE_RACE_REGISTERED_H
#define KIVO_TESTS_RACE_RACE_REGISTERED_H

#include "game/game.h"
#include "menu/menu.h"
#include "platform/app/app.h"
#include "platform/app/config/app_hooks.h"
#include "platform/video.h"
#include "race/race.h"

struct RaceRegistered {
    RaceRegistered()
    {
        race_register_hooks();
        menu_set_front_state(app_front_state());
    }
    ~RaceRegistered()
    {
        app_front_state()->logger_race_context = nullptr;
        menu_set_front_state(nullptr);
        app_set_race_hooks(nullptr);
        menu_set_race_hooks(nullptr);
        game_set_race_hooks(nullptr);
        video_set_grade_hooks(nullptr);
    }
    RaceRegistered(const RaceRegistered &) = delete;
    RaceRegistered &operator=(const RaceRegistered &) = delete;
};

#endif
