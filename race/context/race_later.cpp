/*
 * race_later.cpp: what the race frame calls of the licence
 * demonstrations, which are not part of this build yet; each
 * answers nothing until its own code replaces it here.
 */
#include "race/context/race_context_local.h"

int race_end_demonstration(RaceContext *, char *msg, size_t size)
{
    race_message(msg, size, "no demonstration is running");
    return 0;
}

/* The V-Uvid driver: nothing to store */
int race_store_vuvid_stats(RaceContext *, MenuHost *) { return 1; }
