/*
 * race.h: the race subsystem as the process entry sees it.
 */
#ifndef KIVO_RACE_RACE_H
#define KIVO_RACE_RACE_H

/* Registers the race subsystem's tables with the layers below it (the
 * menu host's race hooks); the process entry calls it once, after the
 * race manager's hooks are installed. */
void race_register_hooks(void);

#endif
