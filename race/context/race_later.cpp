/*
 * race_later.cpp: what the race frame calls of the race screens, the
 * cameras and the race view's car poses, which are not part of this
 * build yet; each answers nothing until its own code replaces it here.
 */
#include "race/context/race_context_local.h"

void race_poll_pads(RaceContext *) {}

void race_update_cameras(RaceContext *, double) {}

void race_update_view_poses(RaceContext *) {}
