/*
 * app_user_folder.cpp: the user root at start-up with its "mods" and
 * "saves" folders, the saves of the products this one replaces, and the
 * folder of replacement images.
 *
 * The earlier products' folders are formed the way the root is, but never
 * created: asking for them must not leave empty folders of products the
 * player never had.
 */
#include "platform/app/config/app_config.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { APP_FOLDER_BYTES = 4200 };

/* "<a><b>" into out; 0 when it does not fit (a shortened path would name
 * some other folder). */
static int app_join(char *out, size_t size, const char *a, const char *b)
{
    int n = snprintf(out, size, "%s%s", a, b);
    return n >= 0 && (size_t)n < size;
}

static void app_make_folder_or_say(const char *path)
{
    if (!plat_make_folders(path))
        fprintf(stderr, "player data: could not create %s (carrying on)\n", path);
}

int app_prepare_user_root(char *root, size_t size)
{
    if (!root || size == 0)
        return 0;
    if (!plat_user_root_env(root, size)) {
        root[0] = 0;
        fprintf(stderr, "player data: no user folder location (APPDATA/HOME unset?)\n");
        return 0;
    }
    /* creates the root and copies the former product's folder into a
     * fresh one */
    free(plat_user_root());
    char mods[APP_FOLDER_BYTES];
    if (app_join(mods, sizeof mods, root, "mods"))
        app_make_folder_or_say(mods);
    else
        fprintf(stderr, "player data: could not create %smods (carrying on)\n", root);
    return 1;
}

void app_adopt_earlier_saves(const char *root)
{
    static const char *const earlier[] = {"Pendra8", "OpenVX8"};
    size_t root_length = root ? strlen(root) : 0;
    if (root_length == 0)
        return;
    char sep = root[root_length - 1];
    char target[APP_FOLDER_BYTES], base[APP_FOLDER_BYTES], source[APP_FOLDER_BYTES];
    if (!app_join(target, sizeof target, root, "saves"))
        return;
    if (plat_user_data_base(base, sizeof base)) {
        for (const char *name : earlier) {
            int n = snprintf(source, sizeof source, "%s%c%s%c%s%csaves", base, sep, name, sep, name, sep);
            if (n < 0 || (size_t)n >= sizeof source)
                continue;
            if (plat_move_folder(source, target))
                fprintf(stderr, "kivoengine: adopted saves from %s\n", source);
        }
    }
    if (!plat_folder_exists(target))
        app_make_folder_or_say(target);
}

void app_choose_ui_hd_folder(char *out, size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    const char *chosen = getenv("KIVO_UI_HD");
    if (chosen) {
        if (strcmp(chosen, "0") != 0 && strlen(chosen) < size)
            memcpy(out, chosen, strlen(chosen) + 1);
        return;
    }
    char base[APP_FOLDER_BYTES], own[APP_FOLDER_BYTES], former[APP_FOLDER_BYTES];
    if (!plat_user_data_base(base, sizeof base))
        return;
    if (!app_join(own, sizeof own, base, "/KivoEngine/ui_hd") ||
        !app_join(former, sizeof former, base, "/OpenVX8/ui_hd"))
        return;
    const char *folder = !plat_folder_exists(own) && plat_folder_exists(former) ? former : own;
    if (strlen(folder) < size)
        memcpy(out, folder, strlen(folder) + 1);
}
