/*
 * ui_hooks_null.cpp: the menu host's hooks as the toolkit sees them
 * before the menu host exists: models load as nothing and the host-drawn
 * faces report that they drew nothing. The menu host's own definitions
 * replace these.
 */
#include "ui/ui.h"

void *menu_load_face_model(const uint8_t *bytes, uint64_t size)
{
    return nullptr;
}

void menu_draw_face_model(void *model, const UiLayoutNode *node, const float rotate[3], float x, float y, float w,
                          float h, const UiImage *environment)
{
}

void menu_free_face_model(void *model)
{
}

void menu_draw_car_face(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
}

void menu_draw_arcade_car_face(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
}

int menu_draw_movie_face(void *user, const char *movie, float x, float y, float w, float h, float opacity,
                         int32_t interlace, int32_t repeat, int32_t audio_track)
{
    return 0;
}

int menu_draw_scene_view(void *user, float x, float y, float w, float h, float opacity)
{
    return 0;
}

int menu_draw_slideshow_face(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    return 0;
}

int menu_draw_logger_face(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    return 0;
}
