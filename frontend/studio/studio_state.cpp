/*
 * studio_state.cpp: what the studio keeps between start-up and its run:
 * the pages' table, the header's status lines and launcher.ini's record.
 */
#include "frontend/studio/studio_local.h"

#include <stdio.h>
#include <string.h>

static StudioPagesHooks studio_pages;
static StudioStatus studio_lines;
static LauncherConfig *studio_launcher;
static int studio_wizard;

void studio_set_pages_hooks(const StudioPagesHooks *hooks)
{
    studio_pages = hooks ? *hooks : StudioPagesHooks{};
}

const StudioPagesHooks *studio_pages_hooks(void)
{
    return &studio_pages;
}

/* The line cut to the header's buffer at a whole character. */
static void studio_copy_line(char *out, size_t size, const char *text)
{
    size_t length = strlen(text);
    if (length >= size) {
        length = size - 1;
        while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80)
            length--;
    }
    memcpy(out, text, length);
    out[length] = 0;
}

void studio_set_status(const AppStudioStatus *status, const char *)
{
    StudioStatus *s = &studio_lines;
    memset(s, 0, sizeof *s);
    if (!status)
        return;
    s->disc_ready = status->disc_ready;
    studio_copy_line(s->disc, sizeof s->disc, status->disc);
    studio_copy_line(s->save, sizeof s->save, status->save);
    studio_copy_line(s->car, sizeof s->car, status->car);
    studio_copy_line(s->mods, sizeof s->mods, status->mods);
}

StudioStatus *studio_status(void)
{
    return &studio_lines;
}

void studio_set_launcher_config(LauncherConfig *config)
{
    studio_launcher = config;
}

LauncherConfig *studio_launcher_config(void)
{
    return studio_launcher;
}

void studio_note_wizard_ran(void)
{
    studio_wizard = 1;
}

int studio_wizard_ran(void)
{
    return studio_wizard;
}
