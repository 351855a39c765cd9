/*
 * app_hooks_race.cpp: the table through which start-up and the shutdown
 * reach the race session (its context, the car rating service and the
 * car evaluator), and one wrapper per member that gives the
 * nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

/* The field of a race when no race session says otherwise: the game's
 * own six cars. */
enum { APP_RACE_FIELD = 6 };

static AppRaceHooks app_race;

void app_set_race_hooks(const AppRaceHooks *hooks)
{
    app_race = hooks ? *hooks : AppRaceHooks{};
}

RaceContext *app_race_context_create(const char *image_path)
{
    return app_race.context_create ? app_race.context_create(app_race.user, image_path) : nullptr;
}

void app_race_context_destroy(RaceContext *context)
{
    if (context && app_race.context_destroy)
        app_race.context_destroy(app_race.user, context);
}

void *app_race_rating_create(const char *image_path)
{
    return app_race.rating_create ? app_race.rating_create(app_race.user, image_path) : nullptr;
}

void app_race_rating_destroy(void *rating)
{
    if (rating && app_race.rating_destroy)
        app_race.rating_destroy(app_race.user, rating);
}

void *app_race_eval_create(const char *image_path)
{
    return app_race.eval_create ? app_race.eval_create(app_race.user, image_path) : nullptr;
}

void app_race_eval_destroy(void *evaluator)
{
    if (evaluator && app_race.eval_destroy)
        app_race.eval_destroy(app_race.user, evaluator);
}

void app_race_eval_install(void *evaluator)
{
    if (evaluator && app_race.eval_install)
        app_race.eval_install(app_race.user, evaluator);
}

int32_t app_race_read_field_size(void)
{
    return app_race.read_field_size ? app_race.read_field_size(app_race.user) : APP_RACE_FIELD;
}
