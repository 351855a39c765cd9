/*
 * menu_project_loader.cpp: the native `load` of a project module and of
 * "project loader" objects, which runs one of the game's car-list scripts
 * in the object it is called on. Only the two catalogue names the game
 * uses are accepted, so a script cannot make the host read other files.
 */
#include "menu/menu_local.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MENU_USED_CAR_PREFIX "usedcar/us_used"

/* The disc path of an accepted catalogue name into `path`, or 0. */
static int menu_catalog_path(const char *name, char *path, size_t size)
{
    if (strcmp(name, "us_carlist") == 0 || strcmp(name, "/projects/arcade/us_carlist") == 0) {
        snprintf(path, size, "/projects/arcade/US_carlist.adc");
        return 1;
    }
    size_t prefix = strlen(MENU_USED_CAR_PREFIX);
    if (strlen(name) != prefix + 4 || strncmp(name, MENU_USED_CAR_PREFIX, prefix) != 0)
        return 0;
    for (size_t i = prefix; i < prefix + 4; i++)
        if (!isdigit((unsigned char)name[i]))
            return 0;
    snprintf(path, size, "/usedcar/US_used%.4s.adc", name + prefix);
    return 1;
}

int32_t menu_native_load(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                         AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *name = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
    char path[64];
    if (!name)
        return adhoc_error(ctx, "unsupported project script: %s", "");
    if (!menu_catalog_path(name, path, sizeof path))
        return adhoc_error(ctx, "unsupported project script: %s", name);
    uint64_t size = 0;
    void *bytes = disc_read_file(host->disc, path, &size);
    if (!bytes)
        return adhoc_error(ctx, "missing US car catalog script");
    char message[256];
    AdhocCodeUnit *unit = adhoc_load_script(bytes, (size_t)size, message, sizeof message);
    free(bytes);
    if (!unit)
        return adhoc_error(ctx, "car catalog: %s", message);
    adhoc_make_nil(out);
    return adhoc_run_script_in(ctx, unit, self ? self : host->project_module);
}
