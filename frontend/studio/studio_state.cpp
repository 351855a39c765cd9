/*
 * studio_state.cpp: what the studio keeps between start-up and its run:
 * the pages' table, the header's status lines, launcher.ini's record and
 * video.ini's path, and the running studio the pages talk to: the room's
 * look with its light colours, and the showroom with the view the studio
 * gave it.
 */
#include "frontend/studio/studio_local.h"

#include <stdio.h>
#include <string.h>

// Holds the studio's settings in file statics, so that start-up code can store them before a
// studio exists and the pages can read them later. studio_set_current switches the second half of
// the file between a running studio and none: with one, the calls reach its fields, and without
// one they do nothing, return 0 or use the idle look. The light table is indexed by the look's
// light number, wrapped to its ten rows.
static const struct {
    const char *name;
    float rgb[3];
} studio_lights[10] = {
    {"White", {1, 1, 1}},          {"Warm", {1, 0.85f, 0.65f}},   {"Red", {1, 0.32f, 0.28f}},
    {"Orange", {1, 0.6f, 0.25f}},  {"Yellow", {1, 0.92f, 0.35f}}, {"Green", {0.4f, 1, 0.45f}},
    {"Cyan", {0.35f, 0.95f, 1}},   {"Blue", {0.35f, 0.55f, 1}},   {"Purple", {0.7f, 0.4f, 1}},
    {"Pink", {1, 0.45f, 0.8f}},
};

static StudioPagesHooks studio_pages;
static StudioStatus studio_lines;
static LauncherConfig *studio_launcher;
static int studio_wizard;
static char studio_video_ini[1024];
static Studio *studio_current;

void studio_set_pages_hooks(const StudioPagesHooks *hooks)
{
    // The hooks are copied, so the caller's struct need not outlive the call; null resets them to
    // empty.
    studio_pages = hooks ? *hooks : StudioPagesHooks{};
}

const StudioPagesHooks *studio_pages_hooks(void)
{
    return &studio_pages;
}

/* The line cut to the header's buffer at a whole character. */
static void studio_copy_line(char *out, size_t size, const char *text)
{
    // With size 4, "ab" followed by a two-byte character is 4 bytes long. The cut starts at 3,
    // finds the character's second byte there, steps back to 2 and leaves "ab". The size must be
    // at least 1 for the ending zero.
    size_t length = strlen(text);
    if (length >= size) {
        length = size - 1;
        while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80)
            length--;
    }
    memcpy(out, text, length);
    out[length] = 0;
}

void studio_set_status(const AppStudioStatus *status, const char *options_path)
{
    // Stored before the null check, so a call without a status still sets the path while it clears
    // the lines.
    snprintf(studio_video_ini, sizeof studio_video_ini, "%s", options_path ? options_path : "");
    StudioStatus *s = &studio_lines;
    memset(s, 0, sizeof *s);
    if (!status)
        return;
    s->disc_ready = status->disc_ready;
    studio_copy_line(s->disc, sizeof s->disc, status->disc);
    studio_copy_line(s->save, sizeof s->save, status->save);
    studio_copy_line(s->car, sizeof s->car, status->car);
    studio_copy_line(s->mods, sizeof s->mods, status->mods);
    snprintf(s->wheel, sizeof s->wheel, "%s", status->wheel);
    snprintf(s->wing, sizeof s->wing, "%s", status->wing);
}

// Null stands for no wheel named. The pointer leads into the status record, so its text changes
// with the next studio_set_status.
const char *studio_car_wheel(void)
{
    return studio_lines.wheel[0] ? studio_lines.wheel : nullptr;
}

const char *studio_car_wing(void)
{
    return studio_lines.wing[0] ? studio_lines.wing : nullptr;
}

StudioStatus *studio_status(void)
{
    return &studio_lines;
}

void studio_set_launcher_config(LauncherConfig *config)
{
    // Just the pointer is kept, so the record must live as long as the pages may ask for it.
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

const char *studio_video_ini_path(void)
{
    return studio_video_ini;
}

// Null ends the run for this file. It also changes which pair of look values studio_room_look
// reads and studio_set_room_look writes, without copying one to the other.
void studio_set_current(Studio *st)
{
    studio_current = st;
}

void studio_close_options(void)
{
    if (studio_current)
        studio_current->options_open = 0;
}

int studio_dock_click(float window_x, float window_y)
{
    // The null test comes first and guards the reads of the studio's fields; the result is 0 or 1.
    return studio_current && studio_dock_hit(&studio_current->ui, &studio_current->selection, window_x, window_y);
}

void studio_play_effect(const char *effect)
{
    if (studio_current)
        studio_play(studio_current, effect);
}

/* Between runs the look is kept here, for the next run's pages. */
static int32_t studio_idle_dark, studio_idle_light;

void studio_room_look(int32_t *dark, int32_t *light)
{
    *dark = studio_current ? studio_current->dark : studio_idle_dark;
    *light = studio_current ? studio_current->light : studio_idle_light;
}

// Stores dark as 0 or 1 and wraps the light, so 12 becomes 2 and -1 becomes 9. The showroom's
// backdrop does not change until studio_apply_room_backdrop is called.
void studio_set_room_look(int32_t dark, int32_t light)
{
    int32_t *d = studio_current ? &studio_current->dark : &studio_idle_dark;
    int32_t *l = studio_current ? &studio_current->light : &studio_idle_light;
    *d = dark != 0;
    *l = ((light % 10) + 10) % 10;
}

const char *studio_light_name(int light)
{
    return studio_lights[((light % 10) + 10) % 10].name;
}

void studio_light_rgb(int light, float rgb[3])
{
    memcpy(rgb, studio_lights[((light % 10) + 10) % 10].rgb, 3 * sizeof(float));
}

void studio_apply_room_backdrop(void)
{
    if (!studio_current)
        return;
    float rgb[3];
    studio_light_rgb(studio_current->light, rgb);
    app_showroom_set_backdrop(studio_current->showroom, studio_current->dark, rgb);
}

int studio_showroom_view(StudioShowroomView *out)
{
    if (!studio_current)
        return 0;
    *out = studio_current->view;
    // These two must follow the copy of the whole view, which would otherwise overwrite them.
    // Without a running studio *out is left untouched.
    out->showroom = studio_current->showroom;
    out->car = studio_current->car;
    return 1;
}
