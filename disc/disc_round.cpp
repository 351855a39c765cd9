/*
 * disc_round.cpp: the round-toward-zero region of console-matching
 * arithmetic (motion curves here, font abbreviation in the UI).
 *
 * Kept out of line in a file of its own so that the compiler sees an
 * opaque call at both ends of the region and cannot move loads feeding
 * the region's arithmetic before it.
 */
#include "disc/disc_asset.h"

#include <fenv.h>

int asset_round_toward_zero_begin(void)
{
    int saved = fegetround();
    fesetround(FE_TOWARDZERO);
    return saved;
}

void asset_round_restore(int saved_mode)
{
    fesetround(saved_mode);
}
