/*
 * presence_status.cpp: what presence shows, named once a second from what
 * the caller is doing: the mode (the menu project, "Launcher", or the
 * caller's race kind), the course and the car's name, from the menus or,
 * outside them, from the disc's own spec tables. presence.log is written
 * here too.
 */
#include "frontend/integrations/integrations_testing.h"

#include "disc/data/disc_data.h"
#include "disc/fs/disc_fs.h"
#include "frontend/options/options.h"
#include "menu/menu.h"
#include "platform/app/app.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Gathers the mode, course and car names, logs them when they change, and hands them to
// presence_poll. presence_update does this at most once per PRESENCE_UPDATE_MS and keeps what it
// last logged in one static record. Car names come from the menu host if there is one, otherwise
// from three disc tables loaded on first need and kept in the same record. After polling it also
// logs a change of the link.
enum { PRESENCE_UPDATE_MS = 1000, PRESENCE_CAR_ROW = 16, PRESENCE_PROJECTS = 22 };

static int presence_program_allows(void)
{
    return app_presence_allowed();
}

int (*presence_allowed)(void) = presence_program_allows;

/* presence_update's own memory. */
typedef struct PresenceShown {
    uint64_t next_ms;
    // Until this is set, presence_update ignores `next_ms` and logs whatever it finds.
    int logged;
    char mode[64], course[256], car[256];
    // Starts at -1, which equals neither link state, so the first update logs the link either way.
    int link;
    /* the disc's car names, loaded once */
    int tables_tried;
    uint8_t *index, *names, *strings;
    uint64_t index_size, names_size, strings_size;
} PresenceShown;

static PresenceShown presence_shown = {0, 0, "", "", "", -1, 0, nullptr, nullptr, nullptr, 0, 0, 0};

// Drops the car tables too, so the next lookup opens the disc again. The link must go back to -1,
// as the memset's 0 would pass for an already logged "not connected".
void presence_update_reset(void)
{
    free(presence_shown.index);
    free(presence_shown.names);
    free(presence_shown.strings);
    memset(&presence_shown, 0, sizeof presence_shown);
    presence_shown.link = -1;
}

void presence_log_write(const char *text)
{
    if (text)
        options_log_line("presence.log", "%s", text);
}

/* 1 when `text` differs from what was kept of it in `size` bytes. */
static int presence_kept_differs(const char *kept, size_t size, const char *text)
{
    // A text that was cut when kept would differ from its full form on every update and be logged
    // each time. So a 70-byte mode is compared by its first 63 bytes only, the part that 64 bytes
    // can keep.
    return strlen(text) >= size ? strncmp(kept, text, size - 1) != 0 : strcmp(kept, text) != 0;
}

static void presence_load_car_tables(PresenceShown *s, const char *image)
{
    if (s->tables_tried || !image || !image[0])
        return;
    // Set before opening, so a disc that fails is not tried again on later updates. A missing
    // image path returns earlier and does not use up the try.
    s->tables_tried = 1;
    DiscVolume *volume = disc_open_volume(image, nullptr);
    if (!volume)
        return;
    s->index = (uint8_t *)disc_read_file(volume, "/specdb/VX8_US2560/GENERIC_CAR.idi", &s->index_size);
    s->names = (uint8_t *)disc_read_file(volume, "/specdb/VX8_US2560/CAR_NAME_american.dbt", &s->names_size);
    s->strings = (uint8_t *)disc_read_file(volume, "/specdb/VX8_US2560/american_StrDB.sdb", &s->strings_size);
    disc_close_volume(volume);
}

// Goes from the code to an id, from the id to a row, and from the row's first four bytes,
// little-endian, to a string index. Returns null if any table or step fails, and the caller then
// shows the code itself.
const char *presence_disc_car_name(const char *image, const char *code)
{
    PresenceShown *s = &presence_shown;
    presence_load_car_tables(s, image);
    uint32_t id = 0;
    if (!s->index || !s->names || !s->strings || !db_label_to_id(s->index, s->index_size, code, &id))
        return nullptr;
    uint8_t row[PRESENCE_CAR_ROW];
    if (db_row_by_id(s->names, s->names_size, id, row, sizeof row) != PRESENCE_CAR_ROW)
        return nullptr;
    const char *name = db_string_by_index(s->strings, s->strings_size, plat_read_u32le(row));
    return name && name[0] ? name : nullptr;
}

void presence_update(const char *mode, const char *course, MenuHost *host, const char *car, int32_t driving,
                     int32_t project)
{
    PresenceShown *s = &presence_shown;
    uint64_t now = presence_clock_ms();
    if (!presence_allowed() || (s->logged && now < s->next_ms))
        return;
    s->next_ms = now + PRESENCE_UPDATE_MS;

    const char *shown_course = course && course[0] ? course : nullptr;
    const char *shown_mode = mode ? mode : "";
    char capital[64];
    // A given course keeps the caller's mode and car. Without one, a menu host supplies the car,
    // and the mode too while a page is open and the project is in range. With neither, the mode is
    // "Launcher" unless it is "Settings".
    if (!shown_course && host) {
        const char *current = menu_get_current_car(host);
        // Replaces the caller's car even when the menu has none, so no car is shown then.
        car = current && current[0] ? current : nullptr;
        if (menu_get_current_page(host) >= 0 && project >= 0 && project < PRESENCE_PROJECTS) {
            // Copied so that its first letter can be raised: "arcade" becomes "Arcade".
            snprintf(capital, sizeof capital, "%s", app_project_name(project));
            if (capital[0] >= 'a' && capital[0] <= 'z')
                capital[0] = (char)(capital[0] - 'a' + 'A');
            shown_mode = capital;
        }
    } else if (!shown_course && strcmp(shown_mode, "Settings") != 0) {
        /* the studio keeps its own mode while it shows a comparison course */
        shown_mode = "Launcher";
    }

    const char *car_name = nullptr;
    if (car && car[0]) {
        car_name = host ? menu_get_car_name(host, car) : presence_disc_car_name(app_image_path(), car);
        if (!car_name || !car_name[0])
            car_name = car;
    }

    // The dash stands for a missing text in the log and the kept copies only; the status below
    // passes null instead.
    const char *course_text = shown_course ? shown_course : "-";
    const char *car_text = car_name ? car_name : "-";
    if (!s->logged || presence_kept_differs(s->mode, sizeof s->mode, shown_mode) ||
        presence_kept_differs(s->course, sizeof s->course, course_text) ||
        presence_kept_differs(s->car, sizeof s->car, car_text)) {
        s->logged = 1;
        snprintf(s->mode, sizeof s->mode, "%s", shown_mode);
        snprintf(s->course, sizeof s->course, "%s", course_text);
        snprintf(s->car, sizeof s->car, "%s", car_text);
        char line[PRESENCE_LOG_BYTES];
        snprintf(line, sizeof line, "discord presence: driving=%d mode=%s course=%s car=%s", (int)driving, shown_mode,
                 course_text, car_text);
        presence_log_status(line);
    }

    PresenceStatus status = {shown_course, shown_mode, car_name};
    // Polled even when nothing changed, since polling also connects, reads replies and answers
    // pings. The status points at local and borrowed text and is good for this call only.
    presence_poll(&status);

    int link = presence_is_ready();
    if (link != s->link) {
        s->link = link;
        char line[PRESENCE_LOG_BYTES];
        snprintf(line, sizeof line, "discord presence: link %s", link ? "ready" : "not connected");
        presence_log_status(line);
    }
}
