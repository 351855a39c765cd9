/*
 * launcher_mode.cpp: how this run starts. A command line that names its
 * own disc runs the game as given; no arguments, or a first argument
 * "--launcher" or "--launcher-v2", take the launcher path: launcher.ini
 * is read, the front door runs when it was chosen, and the command line
 * becomes one fixed form (the program, the disc, "--save-dir", the saves
 * folder, "--config-file", the video settings), so that the rest of
 * start-up reads one command line whichever way the program was started.
 *
 * Every refusal comes before the command line is touched; nothing is
 * printed here (the program entry ends with exit code 1).
 */
#include "frontend/launcher/launcher_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A launcher.ini path leaves room for ".video.ini" after it. */
enum { LAUNCHER_INI_PATH_MAX = 992 };

static LauncherLaunch launcher_record;

const LauncherLaunch *launcher_launch(void)
{
    return &launcher_record;
}

static int launcher_copy(char *out, size_t size, const char *text)
{
    size_t n = strlen(text);
    if (n >= size)
        return 0;
    memcpy(out, text, n + 1);
    return 1;
}

int launcher_scan_arguments(int argc, char **argv, LauncherLaunch *launch, const char **ini, const char **disc)
{
    memset(launch, 0, sizeof *launch);
    *ini = *disc = nullptr;
    /* "--launcher-v2" alone means the front door too */
    launch->front_door = argc > 1 && argv[1] && strcmp(argv[1], "--launcher-v2") == 0;
    for (int i = 2; i < argc; i++) {
        const char *a = argv[i];
        if (!a)
            return 0;
        int takes_value = strcmp(a, "--launcher-config") == 0 || strcmp(a, "--launcher-page") == 0 ||
                          strcmp(a, "--launcher-shot") == 0;
        if (takes_value && (i + 1 >= argc || !argv[i + 1]))
            return 0;
        if (strcmp(a, "--launcher-config") == 0) {
            *ini = argv[++i];
        } else if (strcmp(a, "--launcher-v2") == 0) {
            launch->front_door = 1;
        } else if (strcmp(a, "--launcher-v1") == 0) {
            launch->front_door = 0;
        } else if (strcmp(a, "--launcher-page") == 0) {
            snprintf(launch->page, sizeof launch->page, "%s", argv[++i]);
        } else if (strcmp(a, "--launcher-shot") == 0) {
            if (!launcher_copy(launch->shot, sizeof launch->shot, argv[++i]))
                return 0;
        } else if (strcmp(a, "--launcher-install") == 0) {
            launch->install = 1;
        } else if (a[0] == '-' || *disc) {
            return 0;
        } else {
            *disc = a;
        }
    }
    return 1;
}

/* launcher.ini into the record, with the saves folder and the video
 * settings path it implies. */
static int launcher_read_config(LauncherConfig *config, const char *ini, const char *root)
{
    char path[LAUNCHER_PATH_BYTES];
    int n = ini ? snprintf(path, sizeof path, "%s", ini) : snprintf(path, sizeof path, "%slauncher.ini", root);
    if (n < 0 || (size_t)n >= sizeof path)
        return 0;
    settings_read_launcher_ini(config, path);
    n = ini ? snprintf(launcher_record.video_settings, sizeof launcher_record.video_settings, "%s.video.ini", ini)
            : snprintf(launcher_record.video_settings, sizeof launcher_record.video_settings, "%svideo.ini", root);
    if (n < 0 || (size_t)n >= sizeof launcher_record.video_settings)
        return 0;
    if (!config->saves[0]) {
        n = snprintf(config->saves, sizeof config->saves, "%ssaves", root);
        if (n < 0 || (size_t)n >= sizeof config->saves)
            return 0;
    }
    return 1;
}

int launcher_prepare(int *argc, char ***argv, LauncherConfig *config)
{
    if (!argc || !argv || !*argv || !config || *argc < 1)
        return -1;
    char **in = *argv;
    if (*argc > 1 && (!in[1] || (strcmp(in[1], "--launcher") != 0 && strcmp(in[1], "--launcher-v2") != 0)))
        return 1;
    launcher_keep_arguments(*argc, in);

    LauncherLaunch scanned;
    const char *ini, *disc;
    if (!launcher_scan_arguments(*argc, in, &scanned, &ini, &disc))
        return -1;
    if (ini && strlen(ini) >= LAUNCHER_INI_PATH_MAX)
        return -1;
    if (disc && (strlen(disc) >= sizeof config->disc || strpbrk(disc, "\r\n")))
        return -1;
    char *root = plat_user_root();
    if (!root)
        return -1;
    launcher_record = scanned;
    int read = launcher_read_config(config, ini, root);
    free(root);
    if (!read)
        return -1;
    if (disc)
        snprintf(config->disc, sizeof config->disc, "%s", disc);

    if (launcher_record.front_door) {
        int result = frontdoor_run(config);
        if (result != 1)
            return result;
    }
    launcher_record.argv[0] = in[0];
    launcher_record.argv[1] = config->disc;
    launcher_record.argv[2] = (char *)"--save-dir";
    launcher_record.argv[3] = config->saves;
    launcher_record.argv[4] = (char *)"--config-file";
    launcher_record.argv[5] = launcher_record.video_settings;
    launcher_record.argv[6] = nullptr;
    *argc = LAUNCHER_ARGUMENTS;
    *argv = launcher_record.argv;
    return launcher_record.front_door ? 1 : 2;
}
