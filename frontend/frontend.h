/*
 * frontend.h: the front end's place in the program: the options system,
 * the launcher, the studio and the integrations registered with the
 * layers below, and the studio's reading of the active save.
 *
 * Main thread only.
 */
#ifndef KIVO_FRONTEND_H
#define KIVO_FRONTEND_H

#include <stdint.h>

#include "disc/fs/disc_fs.h"
#include "platform/app/config/app_hooks.h"

/* Every front-end member of the platform's and the menu host's tables,
 * registered once by the process entry. */
void frontend_register_hooks(void);
/* The platform table with every member the front end serves. */
void frontend_fill_app_hooks(AppFrontendHooks *hooks);

/* The active save's riding car for the studio (code, colour, wheel and
 * wing from the disc's spec database when `disc` is given) and the
 * header's save line; 1 when the save has a riding car. The wheel and
 * wing are cleared first; the line is written only for a save with a
 * player's name or a car. */
int studio_save_summary(DiscVolume *disc, AppStudioSummary *summary);
/* The same over a game object already in a script machine. */
int studio_summarize_game(AdhocContext *ctx, AdhocObject *game, DiscVolume *disc, AppStudioSummary *summary);

#endif
