/*
 * race_eval_disc.h: the evaluator's test disc (the race session's, with
 * the GENERIC_CAR labels, the game's part handlers and used distances)
 * and the plausible car's record.
 */
#ifndef KIVO_TESTS_RACE_LIFTED_RACE_EVAL_DISC_H
#define KIVO_TESTS_RACE_LIFTED_RACE_EVAL_DISC_H

#include <cstring>
#include <string>

#include "race/lifted/race_eval.h"
#include "tests/race/lifted/race_session_test.h"

#define EVAL_TEST_CAR "testcar"

struct EvalDisc : RaceDisc {
    std::string path;
    CarSetupSlot slot = {};
    EvalDisc()
    {
        GuestRuntime saved = *guest_runtime();
        std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
        guest_runtime()->base = image.data();
        FixtureCarRows scratch;
        fixture_car_plausible(scratch, 1, 0x100000u);
        guest_copy_out(slot.bytes, 0x100000u, sizeof slot.bytes);
        *guest_runtime() = saved;
        /* the game's part handlers: kind k the (k - 1)th, the last for
         * kinds 25 and above; used distances of model year 1990 + y:
         * {10 + y, 20 + 2 y} millions */
        FixtureCore c = sim_test_race_core();
        for (uint32_t k = 1; k <= 31; k++)
            c.put_u32(0x6A678Cu + 4 * k, 0x43F298u + 8 * (k - 1 < 24 ? k - 1 : 24));
        for (uint32_t y = 0; y < 15; y++) {
            c.put_u32(0x6A6910u + 8 * y, 10 + y);
            c.put_u32(0x6A6914u + 8 * y, 20 + 2 * y);
        }
        core = c.file();
    }
    const std::string &write()
    {
        extra.push_back({std::string(DB_SPEC_DEFAULT_ROOT) + "/GENERIC_CAR.idi",
                         fixture_vxid({{EVAL_TEST_CAR, car}})});
        path = RaceDisc::write();
        extra.pop_back();
        return path;
    }
    /* The car in all three slots, `active` the active one, a fresh oil
     * state. */
    FullCarRecord record(uint32_t active = 0) const
    {
        FullCarRecord r;
        std::memset(&r, 0, sizeof r);
        for (auto &s : r.setups)
            s = slot;
        uint8_t *b = (uint8_t *)&r;
        std::memcpy(b + FULL_CAR_ACTIVE_SETUP, &active, 4);
        return r;
    }
};

struct EvalPtr {
    CarEvaluator *e;
    explicit EvalPtr(const std::string &path) : e(race_eval_create(path.c_str())) {}
    ~EvalPtr() { race_eval_destroy(e); }
    EvalPtr(const EvalPtr &) = delete;
    EvalPtr &operator=(const EvalPtr &) = delete;
};

#endif
