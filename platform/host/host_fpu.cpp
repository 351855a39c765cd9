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

int plat_fpu_round_zero_checked(int *saved_mode)
{
    int saved = fegetround();
    if (!saved_mode || saved < 0)
        return 0;
    if (saved != FE_TOWARDZERO && (fesetround(FE_TOWARDZERO) != 0 || fegetround() != FE_TOWARDZERO)) {
        fesetround(saved);
        return 0;
    }
    *saved_mode = saved;
    return 1;
}

int plat_fpu_restore_checked(int saved_mode)
{
    if (fegetround() == saved_mode)
        return 1;
    return fesetround(saved_mode) == 0 && fegetround() == saved_mode;
}
