/* host_fpu.cpp: switching the float unit to round toward zero and back. */
#include "platform/host/host.h"

#include <fenv.h>

#if defined(__x86_64__)
/* On x86-64 both units are switched here directly: the C library's
 * fesetround is a call into the system's runtime on Windows that costs
 * far more than the two control-register writes, and the switch runs
 * several times a frame. The modes are the fenv.h values, which on x86
 * are the x87 control word's rounding bits (the SSE ones sit three bits
 * higher). */
static_assert(FE_TONEAREST == 0 && FE_DOWNWARD == 0x400 && FE_UPWARD == 0x800 && FE_TOWARDZERO == 0xc00,
              "x86 rounding modes");

static int fpu_mode(void)
{
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control & 0xc00;
}

static void fpu_set_mode(int mode)
{
    unsigned short control;
    unsigned int sse;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = (unsigned short)((control & ~0xc00) | (mode & 0xc00));
    __asm__ volatile("fldcw %0" : : "m"(control) : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(sse));
    sse = (sse & ~0x6000u) | ((unsigned int)(mode & 0xc00) << 3);
    __asm__ volatile("ldmxcsr %0" : : "m"(sse) : "memory");
}

int plat_fpu_round_zero(void)
{
    int saved = fpu_mode();
    fpu_set_mode(FE_TOWARDZERO);
    return saved;
}

void plat_fpu_restore(int saved_mode) { fpu_set_mode(saved_mode); }
#else
int plat_fpu_round_zero(void)
{
    int saved = fegetround();
    fesetround(FE_TOWARDZERO);
    return saved;
}

void plat_fpu_restore(int saved_mode) { fesetround(saved_mode); }
#endif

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
