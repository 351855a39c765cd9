/*
 * menu_hooks.cpp: the hook tables of the subsystems above the menu host
 * (game state, race session, renderer, showroom, audio, front end). Each
 * owner registers its table from the process entry; until then, and for
 * every member it leaves null, the wrappers here give the nothing-answer.
 */
#include "menu/menu_local.h"

static MenuGameHooks g_game;
static MenuRaceHooks g_race;
static MenuRenderHooks g_render;
static MenuShowroomHooks g_showroom;
static MenuAudioHooks g_audio;
static MenuFrontendHooks g_frontend;

void menu_set_game_hooks(const MenuGameHooks *hooks)
{
    g_game = hooks ? *hooks : MenuGameHooks{};
}

void menu_set_race_hooks(const MenuRaceHooks *hooks)
{
    g_race = hooks ? *hooks : MenuRaceHooks{};
}

void menu_set_render_hooks(const MenuRenderHooks *hooks)
{
    g_render = hooks ? *hooks : MenuRenderHooks{};
}

void menu_set_showroom_hooks(const MenuShowroomHooks *hooks)
{
    g_showroom = hooks ? *hooks : MenuShowroomHooks{};
}

void menu_set_audio_hooks(const MenuAudioHooks *hooks)
{
    g_audio = hooks ? *hooks : MenuAudioHooks{};
}

void menu_set_frontend_hooks(const MenuFrontendHooks *hooks)
{
    g_frontend = hooks ? *hooks : MenuFrontendHooks{};
}

/* --- game state --- */

int32_t menu_game_current_slot(void)
{
    return g_game.current_slot ? g_game.current_slot(g_game.user) : 0;
}

void menu_game_push_to_vm(AdhocContext *vm, AdhocObject *game)
{
    if (g_game.push_game_to_vm)
        g_game.push_game_to_vm(g_game.user, vm, game);
}

int menu_game_pull_from_vm(AdhocContext *vm, AdhocObject *game, int32_t flags)
{
    return g_game.pull_game_from_vm ? g_game.pull_game_from_vm(g_game.user, vm, game, flags) : 0;
}

int menu_game_auto_save_enabled(void)
{
    return g_game.auto_save_enabled ? g_game.auto_save_enabled(g_game.user) : 0;
}

int menu_game_has_unsaved_changes(void)
{
    return g_game.has_unsaved_changes ? g_game.has_unsaved_changes(g_game.user) : 0;
}

void menu_game_mark_unsaved_changes(void)
{
    if (g_game.mark_unsaved_changes)
        g_game.mark_unsaved_changes(g_game.user);
}

const char *menu_game_status_text(void)
{
    const char *text = g_game.status_text ? g_game.status_text(g_game.user) : nullptr;
    return text ? text : "";
}

void menu_game_register_pad_natives(AdhocContext *vm, AdhocObject *option)
{
    if (g_game.register_pad_natives)
        g_game.register_pad_natives(g_game.user, vm, option);
}

int menu_game_write_now(void)
{
    return g_game.write_now ? g_game.write_now(g_game.user) : 0;
}

ProfileScreen *menu_game_build_profile_screen(MenuHost *host)
{
    return g_game.build_profile_screen ? g_game.build_profile_screen(g_game.user, host) : nullptr;
}

void menu_game_set_compact_buttons(ProfileScreen *screen, int32_t compact)
{
    if (g_game.set_compact_buttons)
        g_game.set_compact_buttons(g_game.user, screen, compact);
}

/* --- showroom and Photo Outing --- */

int menu_showroom_read_photo_params(DiscVolume *disc, float out[MENU_PHOTO_PARAM_COUNT])
{
    return g_showroom.read_photo_params ? g_showroom.read_photo_params(g_showroom.user, disc, out) : 0;
}

/* --- audio --- */

MenuSound *menu_audio_sound_create(DiscVolume *disc)
{
    return g_audio.sound_create ? g_audio.sound_create(g_audio.user, disc) : nullptr;
}

void menu_audio_sound_destroy(MenuSound *sound)
{
    if (sound && g_audio.sound_destroy)
        g_audio.sound_destroy(g_audio.user, sound);
}

void menu_audio_jukebox_attach(MenuHost *host)
{
    if (g_audio.jukebox_attach)
        g_audio.jukebox_attach(g_audio.user, host);
}

void menu_audio_sound_set_volume(MenuSound *sound, float volume)
{
    if (sound && g_audio.sound_set_volume)
        g_audio.sound_set_volume(g_audio.user, sound, volume);
}

int menu_audio_sound_play(MenuSound *sound, const char *effect)
{
    return sound && g_audio.sound_play ? g_audio.sound_play(g_audio.user, sound, effect) : 0;
}

/* --- front end --- */

void menu_frontend_options_build_screen(const AppSettings *settings, MenuHost *host)
{
    if (g_frontend.options_build_screen)
        g_frontend.options_build_screen(g_frontend.user, settings, host);
}
