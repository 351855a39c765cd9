/*
 * race_later.cpp: what the race frame calls of the parts of the race
 * that are not part of this build yet; each answers nothing until its
 * own code replaces it here.
 */
#include "race/context/race_context_local.h"

/* The V-Uvid driver: nothing to store */
int race_store_vuvid_stats(RaceContext *, MenuHost *) { return 1; }
