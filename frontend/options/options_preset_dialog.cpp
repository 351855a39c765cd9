/*
 * options_preset_dialog.cpp: the file dialog of the personal presets,
 * started in the "presets" folder beside the settings file. A test run
 * with a hidden window names its file in KIVO_TEST_PRESET_PATH instead.
 */
#include "frontend/options/options_local.h"

#include "platform/app/config/app_config.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

static const char preset_extension[] = ".kivopreset";

/* The "presets" folder in the settings file's folder, made when missing;
 * "" when the settings path has no folder part. */
static void preset_start_folder(const OptionsFrontend *front, char *out, size_t size)
{
    out[0] = 0;
    const char *path = front->settings_path;
    const char *end = nullptr;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            end = p;
    if (!end)
        return;
    int n = snprintf(out, size, "%.*spresets", (int)(end - path + 1), path);
    if (n < 0 || (size_t)n >= size || !plat_make_folders(out))
        out[0] = 0;
}

/* 1 when the texts match without regard to ASCII case. */
static int preset_same_letters(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a, y = *b >= 'A' && *b <= 'Z' ? (char)(*b + 32) : *b;
        if (x != y)
            return 0;
    }
    return *a == *b;
}

/* The chosen file's name without its folder and a ".kivopreset" ending
 * (in any case). */
static void preset_name_of(const char *path, char *out, size_t size)
{
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    size_t n = strlen(name), e = sizeof preset_extension - 1;
    if (n >= e && preset_same_letters(name + n - e, preset_extension))
        n -= e;
    if (n >= size) {
        out[0] = 0;
        return;
    }
    memcpy(out, name, n);
    out[n] = 0;
}

int preset_choose_file(AppSettings *settings, int do_export, int snapshot)
{
    OptionsFrontend *front = options_frontend(settings);
    if (!front)
        return 0;
    front->message[0] = 0;
    const char *fixture = getenv("KIVO_TEST_PRESET_PATH");
    const char *hidden = getenv("KIVO_WINDOW_HIDDEN");
    if (fixture && hidden && strcmp(hidden, "1") == 0)
        return do_export ? preset_export(settings, fixture, "Fixture preset", snapshot)
                         : preset_apply_file(settings, fixture, snapshot);

    char folder[OPTIONS_PATH_BYTES + 16];
    preset_start_folder(front, folder, sizeof folder);
    AppFileDialog dialog = {};
    dialog.save = do_export;
    dialog.title = do_export ? "Save personal preset - name, duplicate or export"
                             : "Load personal preset - preview before applying";
    dialog.filter_name = "Kivo Engine preset";
    dialog.pattern = "*.kivopreset";
    dialog.default_extension = "kivopreset";
    dialog.folder = folder;
    if (do_export)
        dialog.file_name = front->personal_name[0] ? front->personal_name : "My preset";
    char path[OPTIONS_PATH_BYTES];
    int chosen = app_choose_file(&dialog, path, sizeof path);
    if (chosen < 0)
        options_copy_text(front->message, sizeof front->message,
                          "No file dialog here: install zenity or kdialog to choose preset files.");
    if (chosen != 1)
        return 0;
    if (!do_export)
        return preset_apply_file(settings, path, snapshot);
    char name[OPTIONS_PRESET_BYTES + 1];
    preset_name_of(path, name, sizeof name);
    if (!name[0] || strlen(name) > 63) {
        options_copy_text(front->message, sizeof front->message, "Use a preset name shorter than 64 bytes.");
        return 0;
    }
    return preset_export(settings, path, name, snapshot);
}
