/*
 * present_local.h: what the presentation's registration files share.
 */
#ifndef KIVO_PRESENT_PRESENT_LOCAL_H
#define KIVO_PRESENT_PRESENT_LOCAL_H

#include "present/present.h"

/* The race view's particle members: the smoke set's quads and blend mode,
 * the flake set's quads with their kind as the integer the view reads. */
void present_fill_view_particle_hooks(ViewPresentHooks *hooks);

#endif
