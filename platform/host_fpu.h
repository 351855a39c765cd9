/*
 * host_fpu.h: the host float unit's rounding mode.
 *
 * Console-matching computations (motion curves, course vision lookups,
 * font abbreviation, the lifted helpers) run with round toward zero and
 * put the previous mode back afterwards. Files that compute under it are
 * built with -frounding-math so that the compiler neither folds nor moves
 * float arithmetic across the switch.
 */
#ifndef KIVO_PLATFORM_HOST_FPU_H
#define KIVO_PLATFORM_HOST_FPU_H

/* Sets round toward zero; returns the mode to hand back to plat_fpu_restore. */
int plat_fpu_round_zero(void);
void plat_fpu_restore(int saved_mode);

#endif
