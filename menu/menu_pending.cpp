/*
 * menu_pending.cpp: the host's calls into menu parts that are not built
 * yet, each giving the answer that part gives when it has nothing to do:
 * no options table, no career natives, no playlists, no music, no
 * actors, no CarFace models, no attract demo, no movies. A part that
 * lands removes its entries here and defines them in its own file.
 *
 * The shared nil native serves every script native of those parts in the
 * registration table of menu_environment.cpp.
 */
#include "menu/menu_local.h"

int32_t menu_native_nil(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                        AdhocValue *out)
{
    adhoc_make_nil(out);
    return 0;
}

/* game options */
void menu_apply_game_options(MenuHost *host) {}
void menu_save_game_options(MenuHost *host) {}
void menu_update_option_rows(MenuHost *host, UiWidget *root) {}

/* career natives, mod cars */
void menu_bind_favorites(MenuHost *host) {}
void menu_bind_career_natives(MenuHost *host) {}
void menu_add_mod_cars(MenuHost *host) {}

/* playlists, slideshow, jukebox pages, music */
void menu_load_slide_playlist(MenuHost *host) {}
void menu_load_bgm_playlist(MenuHost *host) {}
void menu_store_slide_playlist(MenuHost *host) {}
void menu_slideshow_tick(MenuHost *host) {}
void menu_forget_slideshow_host(MenuHost *host) {}
void menu_setup_jukebox_page(MenuHost *host, UiWidget *root) {}
void menu_fill_jukebox_lists(MenuHost *host, UiWidget *root) {}
void menu_request_music(MenuHost *host, const char *name) {}

/* data logger, actors */
void menu_logger_tick(MenuHost *host) {}
void menu_step_actors(MenuHost *host, float seconds) {}
void menu_set_logger_data(const MenuLoggerSources *sources) {}

/* storage indicator, menu commands */
void menu_show_storage_busy(MenuHost *host, int on) {}

int menu_is_race_command(MenuHost *host)
{
    return 0;
}

/* the attract demo */
int menu_demo_counting_movies(void)
{
    return 0;
}

void menu_mark_demo_interrupted(void) {}

/* CarFace properties */
int menu_car_face_model(MenuHost *host, UiWidget *widget, AdhocValue *out)
{
    return 0;
}

void menu_car_face_write(MenuHost *host, UiWidget *widget, const char *name, const AdhocValue *value) {}

/* menu music and movies */
void menu_update_audio(MenuHost *host) {}

int menu_draw_background_movie(void *movie_state, const char *name, float x, float y, float w, float h, float alpha,
                               int32_t interlace, int32_t repeat, int32_t audio_track)
{
    return 0;
}

/* host queries */
const char *menu_get_current_car(MenuHost *host)
{
    return nullptr;
}

int32_t menu_get_car_face_color(MenuHost *host)
{
    return host ? host->car_face_color : -1;
}

/* the front actions and the ProgressDialog methods */
int32_t menu_native_front_action(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    adhoc_make_nil(out);
    return 0;
}

int32_t menu_progress_dialog_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    return 0;
}
