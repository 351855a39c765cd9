/*
 * game_condition.cpp: the engine condition (oil state) of a car the shop
 * builds, from its used distance and the game's condition table. Built
 * with the rounding flags: the float sums follow the caller's rounding
 * mode, as the game's own code does under round toward zero.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <string.h>

/* The nine condition bytes B0..B8 of the oil table (guest 0x620DA8). */
enum { OIL_CONDITION_BYTES = 244 };

void game_init_car_condition(uint8_t oil[GAME_OIL_STATE_SIZE], int64_t distance, int race_car,
                             const CoreOilTable *tables)
{
    /* a race car keeps the cleared record, whose factors are all 1 */
    if (!oil || !tables || race_car)
        return;
    const uint8_t *b = tables->bytes + OIL_CONDITION_BYTES;
    int32_t m = distance < 0 ? 0 : distance > INT32_MAX ? INT32_MAX : (int32_t)distance;
    /* the products fit 25 bits, so their conversions are exact */
    float t0 = -(float)(b[0] * 100000);
    float t5 = -(float)(b[5] * 100000) * 0.5f;
    float metres = (float)m;
    float first = t0 + metres;
    float second = t5 + metres;
    float third = metres;
    memset(oil, 0, GAME_OIL_STATE_SIZE);
    plat_write_u32le(oil, (uint32_t)m);
    memcpy(oil + 4, &first, 4);
    memcpy(oil + 8, &second, 4);
    memcpy(oil + 16, &third, 4);
}
