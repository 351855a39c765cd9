/*
 * race_eval_test.h: the evaluator's test disc (the race session's, with
 * the GENERIC_CAR labels), the plausible car's record, and the caller's
 * state an evaluation must leave as it was.
 */
#ifndef KIVO_TESTS_RACE_LIFTED_RACE_EVAL_TEST_H
#define KIVO_TESTS_RACE_LIFTED_RACE_EVAL_TEST_H

#include <cfenv>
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

/* A caller's runtime with a marker image, a missing-function record and
 * upward rounding. */
struct EvalCaller {
    std::vector<uint8_t> image = std::vector<uint8_t>(64, 0xAB);
    GuestRuntime before;
    EvalCaller()
    {
        GuestRuntime *rt = guest_runtime();
        std::memset(rt, 0, sizeof *rt);
        rt->base = image.data();
        rt->work_area = 0x4321;
        rt->a4 = 21;
        rt->a5 = 22;
        before = *rt;
        race_session_restore_missing_function(0x00400456u);
        std::fesetround(FE_UPWARD);
    }
    ~EvalCaller()
    {
        std::fesetround(FE_TONEAREST);
        race_session_clear_missing_function();
        std::memset(guest_runtime(), 0, sizeof(GuestRuntime));
    }
    void expect_kept() const
    {
        EXPECT_EQ(std::memcmp(guest_runtime(), &before, sizeof before), 0);
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
        EXPECT_EQ(race_session_missing_function(), 0x00400456u);
    }
};

#endif
