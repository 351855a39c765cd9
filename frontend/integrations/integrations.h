/*
 * integrations.h: the program's two links to the outside: chat presence
 * (what the player is doing, shown by the locally running Discord client
 * through its local pipe) and the self-update (the project's latest
 * release checked, downloaded, verified and staged next to the program,
 * installed when the program ends normally).
 *
 * Presence runs on the main thread only and never waits on the pipe for
 * more than about a millisecond. The update check runs on a thread of its
 * own that nobody waits for; the main thread only reads its state word.
 */
#ifndef KIVO_FRONTEND_INTEGRATIONS_H
#define KIVO_FRONTEND_INTEGRATIONS_H

#include <stddef.h>
#include <stdint.h>

typedef struct MenuHost MenuHost;

/* ------------------------------------------------------------------ */
/* Chat presence                                                        */

/* What one poll shows: course (null none), mode, car name (null none). */
typedef struct PresenceStatus {
    const char *course;
    const char *mode;
    const char *car;
} PresenceStatus;

/* Where presence's own status lines go (null: standard error). */
typedef void (*PresenceLogFn)(const char *text);
void presence_set_log_hook(PresenceLogFn hook);
/* The presence.log writer the program installs as the hook. */
void presence_log_write(const char *text);

/* Starts over: closes the pipe, clears the state, stamps the start time
 * and keeps the application id (its first 127 bytes). 1 when presence is
 * on; asked on with an empty id it logs that once and answers 0. */
int presence_configure(int enabled, const char *app_id);
/* Once a frame from the main loop, the wizard, the studio and the car
 * preview: at most once a second, while the program allows presence,
 * names the mode, course and car and takes one step of the protocol.
 * `driving` only goes into the log line; `project` is the menu project
 * index (-1 none). */
void presence_update(const char *mode, const char *course, MenuHost *host, const char *car, int32_t driving,
                     int32_t project);
/* One step of the pipe protocol; null asks to clear the activity. */
void presence_poll(const PresenceStatus *status);
/* 1 when enabled, connected and the client said READY. */
int presence_is_ready(void);
/* At the end of the program: the activity cleared when the client is
 * ready, the pipe closed, presence off. */
void presence_shutdown(void);

/* ------------------------------------------------------------------ */
/* Self-update                                                          */

enum {
    UPDATE_IDLE = 0,        /* no check this run */
    UPDATE_CHECKING = 1,
    UPDATE_DOWNLOADING = 2,
    UPDATE_STAGED = 3,      /* installs when the program ends */
    UPDATE_FAILED = 4,      /* a newer release exists; its download, check or unpacking failed */
    UPDATE_NOTHING = 5      /* no newer release, or the check failed */
};

enum { UPDATE_CLEAN_UP = -1, UPDATE_DISCARD = 0, UPDATE_INSTALL = 1 };

/* Once after the settings are loaded: finds the program folder, finishes
 * or cleans up an earlier update and, with `auto_check`, starts the check
 * on its own thread. The feed's hosts and owner come from the settings
 * (updates.api_host, updates.web_host, updates.owner); the test switches
 * KIVO_UPDATE_HOST (host:port for both hosts) and KIVO_UPDATE_CA (one more
 * trusted certificate, PEM) are read here. */
void update_start(int auto_check);
/* Registered to run when the program ends normally: installs staged
 * files (state 3) and stops a check still running from touching
 * anything. */
void update_install_at_exit(void);
/* The state word (UPDATE_*). */
int update_state(void);
/* "Downloading update %s", "Update %s installs when you quit" or "Update
 * %s available on GitHub" in states 2 to 4, in one buffer that the next
 * call overwrites; null in the other states. */
const char *update_status_text(void);
/* The staged files: clean-up at start (-1), discard (0), install (1). */
void update_apply(int mode);

#endif
