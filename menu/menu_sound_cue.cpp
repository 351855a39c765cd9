/*
 * menu_sound_cue.cpp: the short sounds of menu navigation ("cursor",
 * "select", "cancel", "param", "disable", a page's own navigate sound),
 * played through the audio subsystem's menu sound bank at the player's
 * menu effect volume. A silent host plays nothing.
 */
#include "menu/menu_local.h"

/* menu_se_volume_raw runs to 120 at full volume. */
#define MENU_SE_VOLUME_FULL 120.0

void menu_sound_cue(MenuHost *host, const char *name)
{
    if (!host || !name || host->silent)
        return;
    if (!host->menu_sound)
        host->menu_sound = menu_audio_sound_create(host->disc);
    double volume = menu_get_option_number(host, "menu_se_volume_raw", MENU_SE_VOLUME_FULL) / MENU_SE_VOLUME_FULL;
    menu_audio_sound_set_volume(host->menu_sound, menu_number_to_float(volume));
    if (!menu_audio_sound_play(host->menu_sound, name))
        adhoc_report(host->vm, "unsupported sound: %s", name);
}

void menu_navigate_sound(MenuHost *host)
{
    UiWidget *root = menu_page_root(host, menu_get_current_page(host));
    const char *sound = root ? ui_node_string(root->node, "navigate_sound") : nullptr;
    menu_sound_cue(host, sound && sound[0] ? sound : "cursor");
}
