/* host_fpu.cpp: switching the float unit to round toward zero and back. */
#include "platform/host/host.h"

#include <fenv.h>

int plat_fpu_round_zero(void)
{
    int saved = fegetround();
    fesetround(FE_TOWARDZERO);
    return saved;
}

void plat_fpu_restore(int saved_mode) { fesetround(saved_mode); }
