/*
 * integrations_testing.h: presence and the self-update as their tests and
 * fuzz targets see them: the internals, the clock and the gates the tests
 * drive, and the update run in the test's own thread on a folder of the
 * test's own. Nothing else includes this.
 */
#ifndef KIVO_FRONTEND_INTEGRATIONS_TESTING_H
#define KIVO_FRONTEND_INTEGRATIONS_TESTING_H

#include "frontend/integrations/integrations_local.h"

/* Whether the program allows presence this run (the program's own
 * answer unless a test sets another). */
extern int (*presence_allowed)(void);
/* presence_update's own memory forgotten: the next call is a first one. */
void presence_update_reset(void);

/* Called after each move of an install; a non-zero answer stops the
 * install there, as a program killed at that moment would. */
extern int (*update_after_move)(void);
/* The state idle, the exit not begun, and this program folder (with its
 * trailing separator) and program file name. */
void update_testing_reset(const char *folder, const char *name);
/* The check as the thread runs it, on the calling thread. */
void update_testing_check(void);

#endif
