/*
 * control_test.h: what the tests of the driver update, the human controls
 * and the force feedback share: both builds side by side, a world whose
 * cars have four wheels (two steered) on a flat course, and an
 * unlifted-call hook that records every call with its argument cells and
 * can answer or write guest memory per function.
 */
#ifndef KIVO_TESTS_SIM_AI_CONTROL_TEST_H
#define KIVO_TESTS_SIM_AI_CONTROL_TEST_H

#include <functional>
#include <map>
#include <vector>

#include "driver_test.h"
#include "sim/ai/course/ai_hooks.h"
#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"

/* Lets one test body drive two builds of the same routines and watch what they do to guest memory.
   A test loops over kControlBuilds and calls through ControlBuild's pointers, so the exact and the
   _nf functions meet the same checks. ControlWorld has to exist before the call: its constructor
   installs the hook through which unlifted guest calls are logged in calls and answered from
   on_call. MessageRecorder does the same for race messages that go through SimAiHooks. Both are
   scoped objects, and their destructors undo the link to them. */
struct ControlBuild {
    const char *name;
    decltype(&sim_ai_load_control_constants) load_control_constants;
    decltype(&sim_ai_build_curve) build_curve;
    decltype(&sim_ai_eval_curve) eval_curve;
    decltype(&sim_ai_safe_divide) safe_divide;
    decltype(&sim_car_update_force_feedback) update_force_feedback;
    decltype(&sim_ai_build_feedback_sets) build_feedback_sets;
    decltype(&sim_ai_update_driver) update_driver;
    decltype(&sim_ai_note_control_levels) note_control_levels;
    decltype(&sim_ai_apply_human_pedals) apply_human_pedals;
    decltype(&sim_ai_update_auto_clutch) update_auto_clutch;
    decltype(&sim_ai_update_creep_clutch) update_creep_clutch;
    decltype(&sim_ai_pedal_offset) pedal_offset;
    decltype(&sim_ai_rate_limit) rate_limit;
    decltype(&sim_ai_apply_human_steering) apply_human_steering;
    decltype(&sim_ai_move_steer_angle) move_steer_angle;
    decltype(&sim_ai_drive_mode) drive_mode;
    decltype(&sim_ai_write_pedals) write_pedals;
    decltype(&sim_ai_grid_throttle) grid_throttle;
    decltype(&sim_ai_apply_race_signal) apply_race_signal;
    /* a + b and a x b as the build works them */
    float (*add)(float, float);
    float (*mul)(float, float);
};

/* guest_fadd works on bit patterns. The cast to uint32_t is needed because std::bit_cast accepts
   only a source of the same size as float. */
inline float control_exact_add(float a, float b)
{
    return std::bit_cast<float>((uint32_t)guest_fadd(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
inline float control_exact_mul(float a, float b)
{
    return std::bit_cast<float>((uint32_t)guest_fmul(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
/* The host versions follow the current rounding mode, so a test that compares with them needs a
   HostRoundToZero in scope. */
inline float control_host_add(float a, float b) { return a + b; }
inline float control_host_mul(float a, float b) { return a * b; }

/* The initialiser is positional: its order must stay that of ControlBuild's members. Two swapped
   functions of equal signature would still compile and be tested under each other's name. */
#define CONTROL_BUILD(suffix, label, add, mul)                                                                   \
    ControlBuild                                                                                                 \
    {                                                                                                            \
        label, sim_ai_load_control_constants##suffix, sim_ai_build_curve##suffix, sim_ai_eval_curve##suffix,     \
            sim_ai_safe_divide##suffix, sim_car_update_force_feedback##suffix,                                   \
            sim_ai_build_feedback_sets##suffix, sim_ai_update_driver##suffix,                                    \
            sim_ai_note_control_levels##suffix, sim_ai_apply_human_pedals##suffix,                               \
            sim_ai_update_auto_clutch##suffix, sim_ai_update_creep_clutch##suffix, sim_ai_pedal_offset##suffix,  \
            sim_ai_rate_limit##suffix, sim_ai_apply_human_steering##suffix, sim_ai_move_steer_angle##suffix,     \
            sim_ai_drive_mode##suffix, sim_ai_write_pedals##suffix, sim_ai_grid_throttle##suffix,                \
            sim_ai_apply_race_signal##suffix, add, mul                                                           \
    }

inline const ControlBuild kControlBuilds[2] = {
    CONTROL_BUILD(, "exact", control_exact_add, control_exact_mul),
    CONTROL_BUILD(_nf, "native-float", control_host_add, control_host_mul)};

/* Where the tests put the frame's records and the objects' tables. */
#define CONTROL_SCRATCH 0x1D00000u     /* DriverControls, the mailbox behind */
/* Table 9, the player object's, lies at 0x1D19000. Index 16 would already land on CONTROL_PLAYER. */
#define CONTROL_TABLES 0x1D10000u      /* a virtual table per object at + 0x1000 */
#define CONTROL_PLAYER 0x1D20000u      /* the player object */

/* Only one world may be alive at a time, because the static hook finds it through a single pointer
   that either destructor would clear. */
struct ControlWorld : DriverWorld {
    struct Call {
        /* The names are shifted against the hook's parameters: self holds its a0, a0 holds its a1,
           and a2 comes from the runtime's cell. */
        uint32_t fn, self, a0, a2;
    };
    std::vector<Call> calls;
    std::map<uint32_t, std::function<uint32_t(const Call &)>> on_call; /* fn -> the result cell */

    explicit ControlWorld(int cars = 1) : DriverWorld(2000.0f, cars)
    {
        current() = this;
        guest_runtime()->unlifted_call = hook;
        uint32_t layout = guest_layout_row(0);
        /* Wheels 0 and 1 are at the steered end (1), wheels 2 and 3 at the other (-1). */
        const int8_t ends[4] = {1, 1, -1, -1};
        for (uint32_t w = 0; w < 4; w++)
            guest_set(layout, LAYOUT_WHEEL_END, w, ends[w]);
        guest_write_u32(world.context + GUEST_CONTEXT_MODE_OBJECT, CONTROL_PLAYER);
        guest_write_u32(CONTROL_PLAYER + VTABLE_PLAYER, table(9));
        for (int i = 0; i < cars; i++)
            guest_write_u32(world.driver(i) + VTABLE_DRIVER, table(i));
    }
    ~ControlWorld() { current() = nullptr; }

    static uint32_t table(int i) { return CONTROL_TABLES + 0x1000u * (uint32_t)i; }
    /* Slot `slot` of object i's table (9: the player object's). */
    static void set_slot(int i, uint32_t slot, uint32_t fn, int16_t adjust = 0)
    {
        /* An entry is a 16-bit adjustment at +0 and the function address at +4; the two bytes
           between stay as they were. */
        guest_write_i16(table(i) + slot, adjust);
        guest_write_u32(table(i) + slot + 4, fn);
    }
    /* Returns copies in call order, so the result stays valid after calls is cleared. */
    std::vector<Call> calls_of(uint32_t fn) const
    {
        std::vector<Call> out;
        for (const Call &c : calls)
            if (c.fn == fn)
                out.push_back(c);
        return out;
    }

  private:
    static ControlWorld *&current()
    {
        static ControlWorld *w = nullptr;
        return w;
    }
    static float hook(uint32_t fn, uint32_t a0, uint32_t a1, float, float)
    {
        ControlWorld *w = current();
        Call c{fn, a0, a1, guest_runtime()->a2};
        /* The call is logged before it is answered, so a handler already finds its own call in the
           list. */
        w->calls.push_back(c);
        auto it = w->on_call.find(fn);
        /* Without a handler the result cell keeps its old value. The handler gets the local c, not
           the vector's element, so calls made inside it may grow the vector. */
        if (it != w->on_call.end())
            guest_runtime()->result = it->second(c);
        return 0.0f;
    }
};

/* Race messages through SimAiHooks, recorded. */
struct MessageRecorder {
    struct Message {
        uint32_t race;
        int32_t id;
        uint32_t car;
        int32_t i0;
    };
    std::vector<Message> messages;
    /* Every message gets the same answer and every car the same finished value until the test
       changes them. */
    int32_t answer = 0;
    int32_t finished = 0;
    MessageRecorder()
    {
        SimAiHooks h = {};
        /* The hooks keep this object's address, so a recorder must stay where it was built while
           it is installed. */
        h.user = this;
        h.race_message = record;
        h.race_message_nf = record;
        h.car_finished = [](void *u, uint32_t) { return static_cast<MessageRecorder *>(u)->finished; };
        sim_ai_set_hooks(&h);
    }
    /* Removes the hooks altogether; ones set before the recorder are not put back. */
    ~MessageRecorder() { sim_ai_set_hooks(nullptr); }
    static int32_t record(void *u, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t, int32_t, int32_t,
                          int32_t, float *)
    {
        auto *m = static_cast<MessageRecorder *>(u);
        m->messages.push_back({race, id, car, i0});
        return m->answer;
    }
};

#endif
