/*
 * The car spec evaluator's figure build over a car record from the input:
 * its active setup and oil state placed where the evaluator puts them,
 * built into parameters and a spec by the lifted car code on the test
 * image (the plausible car's rows in the spec database) with the engine
 * peaks, the summary's flags, and the installed-part bits of the record.
 * The image goes back to its start between inputs.
 */
#include <fenv.h>

#include "fuzz/fuzz_guest_image.h"
#include "race/lifted/race_eval.h"
#include "tools/fixture/fixture_guest_car.h"
#include "tools/fixture/fixture_guest_race.h"

namespace {

/* The evaluator's places for the setup, the oil state and a record. */
const uint32_t kSetup = 0x1E00000u;
const uint32_t kOil = 0x1E004A0u;
const uint32_t kRecord = 0x1E00008u;

struct Target {
    FuzzGuestImage image;
    FakeSpecDb db;
    Target()
    {
        std::vector<uint8_t> start(GUEST_IMAGE_SIZE);
        GuestRuntime saved = *guest_runtime();
        guest_runtime()->base = start.data();
        sim_test_write_profile();
        FixtureCarRows rows;
        fixture_car_plausible(rows, 1, 0x100000u);
        rows.fill(db);
        *guest_runtime() = saved;
        image = fuzz_guest_image_create(start.data());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Target *t = new Target;
    FullCarRecord car;
    memset(&car, 0xFF, sizeof car);
    memcpy(&car, data, size < sizeof car ? size : sizeof car);
    uint32_t active;
    memcpy(&active, (const uint8_t *)&car + FULL_CAR_ACTIVE_SETUP, 4);
    if (active >= 3)
        return 0;
    GuestRuntime saved = *guest_runtime();
    guest_runtime()->base = t->image.base;
    guest_runtime()->spec_ops = t->db.ops();
    fenv_t env;
    fegetenv(&env);
    guest_fpu_round_to_zero();
    guest_copy_in(kSetup, car.setups[active].bytes, CAR_SETUP_SLOT_SIZE);
    guest_copy_in(kOil, (const uint8_t *)&car + GAME_OIL_STATE_OFFSET, GAME_OIL_STATE_SIZE);
    uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {}, row[24] = {};
    race_eval_unit_flags(t->db.ops(), kSetup, kOil, unit, row);
    float power = 0, torque = 0;
    race_eval_engine_peaks(0x1E01734u, kOil, &power, &torque);
    guest_copy_in(kRecord, &car, sizeof car);
    race_eval_part_bits(t->db.ops(), kRecord, kRecord + 1164u);
    fesetenv(&env);
    *guest_runtime() = saved;
    fuzz_guest_image_reset(&t->image);
    return 0;
}
