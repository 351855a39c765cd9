/*
 * The car spec evaluator's figure build over a car record from the input:
 * its active setup and oil state built into parameters and a spec by the
 * lifted car code on the test image (the plausible car's rows in the
 * spec database), then the engine peaks, the power bonus, the summary's
 * flags and the installed-part bits. The image goes back to its start
 * between inputs.
 */
#include "fuzz/fuzz_guest_image.h"
#include "race/lifted/race_eval.h"
#include "race/lifted/race_eval_local.h"
#include "tools/fixture/fixture_guest_car.h"
#include "tools/fixture/fixture_guest_race.h"

namespace {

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
    const CarSetupSlot *slot = race_eval_active_slot(&car);
    if (!slot)
        return 0;
    GuestRuntime saved = *guest_runtime();
    guest_runtime()->base = t->image.base;
    guest_runtime()->spec_ops = t->db.ops();
    RaceFpuScope fpu;
    fpu.enter();
    race_eval_put_setup(slot, &car);
    race_eval_build_params(t->db.ops(), EVAL_SETUP, size > 0 && (data[0] & 1));
    race_eval_build_spec(EVAL_OIL);
    float power = 0, torque = 0;
    race_eval_engine_peaks(EVAL_ENGINE, EVAL_OIL, &power, &torque);
    race_eval_power_bonus(EVAL_SPEC);
    uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {}, row[24] = {};
    race_eval_unit_flags(t->db.ops(), EVAL_SETUP, EVAL_OIL, unit, row);
    guest_copy_in(EVAL_RECORD, &car, sizeof car);
    race_eval_part_bits(t->db.ops(), EVAL_RECORD, EVAL_RECORD + 1164u);
    fpu.restore();
    *guest_runtime() = saved;
    fuzz_guest_image_reset(&t->image);
    return 0;
}
