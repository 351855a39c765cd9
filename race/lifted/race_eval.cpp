/*
 * race_eval.cpp: the car spec evaluator's figure build, shared with the
 * car ratings.
 */
#include "race/lifted/race_eval_local.h"

namespace {

const uint32_t kSpecDrive = 564u;
const uint32_t kSpecDriveB = 583u;
const uint32_t kHybridBytes = 0x62045Au;

} // namespace

float race_eval_power_bonus(uint32_t spec)
{
    if (guest_read_u8(spec + kSpecDrive) == 7) {
        float b0 = (float)guest_read_u8(kHybridBytes), b1 = (float)guest_read_u8(kHybridBytes + 1);
        return race_fdiv(race_fadd(race_fadd(b0, b0), b1), std::bit_cast<float>(0x3F3C49BAu));
    }
    if (guest_read_u8(spec + kSpecDriveB) == 4)
        return std::bit_cast<float>(0x41598A02u);
    return 0.0f;
}
