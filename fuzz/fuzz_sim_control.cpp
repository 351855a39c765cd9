/* fuzz_sim_control.cpp: who drives each car, over hostile control data, in
 * both builds: the control settings turned into constants and curves,
 * then frames of two cars' driver updates and force feedback, race
 * signals and the pit-menu exchange.
 *
 * Input, in order: 216 control-setting bytes (0x622114 to the end of the
 * third device record), an 84-byte wheel-layout row, 16 tyre-class bytes,
 * the race's kind and type bytes,
 * 48 mailbox bytes, the result word every game routine answers, then per
 * car: 32 bytes of its DriverControls as its driver object fills them,
 * its driver object's slots 32, 40 and 48 (24 bytes) and the object's
 * words +456 and +460, 576 bytes of its control block (+1348 on), 944
 * bytes of its wheels (+356 on), 240 bytes of its computer driver (+20
 * on), and its spec's first 620 and last 200 bytes. Each input starts
 * from an empty guest image (fuzz_guest_image.h). */
#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"
#include "fuzz/fuzz_guest_image.h"
#include "sim/core/guest_runtime.h"

#include <cfenv>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const uint32_t kRace = 0x1C00000u, kContext = 0x1C11000u, kPlayer = 0x1C12000u, kObjects = 0x1C13000u,
                      kTables = 0x1C14000u, kScratch = 0x1C20000u, kSpecs = kRace + 152u;
static const int kCars = 2;

static uint8_t controls_of[kCars][32];
static uint32_t answer;

struct Reader {
    const uint8_t *p;
    size_t n;
    void take(void *out, size_t k)
    {
        memset(out, 0, k);
        size_t m = k < n ? k : n;
        memcpy(out, p, m);
        p += m;
        n -= m;
    }
    void into(uint32_t at, size_t k)
    {
        uint8_t buf[1024];
        take(buf, k);
        guest_copy_in(at, buf, k);
    }
};

/* Every game routine answers the input's word; a car's slot 40 fills its
 * controls from the input. */
static float unlifted(uint32_t fn, uint32_t self, uint32_t a0, float, float)
{
    for (int i = 0; i < kCars; i++)
        if (self == kObjects + 0x400u * (uint32_t)i && fn == guest_read_u32(kTables + 0x100u * (uint32_t)i + 44))
            guest_copy_in(a0, controls_of[i], 32);
    guest_runtime()->result = answer;
    return 0.0f;
}

static void run(int nf)
{
    (nf ? sim_ai_load_control_constants_nf : sim_ai_load_control_constants)(kRace);
    for (int frame = 0; frame < 3; frame++)
        for (int i = 0; i < kCars; i++) {
            uint32_t car = guest_race_car(kRace, i);
            (nf ? sim_ai_update_driver_nf : sim_ai_update_driver)(car, kScratch);
            (nf ? sim_car_update_force_feedback_nf : sim_car_update_force_feedback)(car);
            uint8_t type = controls_of[i][20], value = controls_of[i][21];
            (nf ? sim_ai_apply_race_signal_nf : sim_ai_apply_race_signal)(car, type, value);
            sim_ai_request_race_signal(kRace, (int8_t)controls_of[i][22], type, value);
            if (sim_ai_take_pit_menu_request(car))
                sim_ai_stop_pit_menu_timeout(car);
            sim_ai_post_pit_answer(car, controls_of[i][17], controls_of[i][18], controls_of[i][19], value & 1);
            sim_ai_pit_menu_done(car);
            sim_race_controller_method_is(car, 48, GUEST_FN_PLAYER_SLOT_48);
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    if (size > (1u << 16))
        return 0;
    fuzz_guest_image_reset(&image);
    GuestRuntime *rt = guest_runtime();
    *rt = GuestRuntime{};
    rt->base = image.base;
    rt->work_area = GUEST_RACE_WORK_AREA;
    rt->unlifted_call = unlifted;
    Reader in{data, size};
    in.into(CTL_SET_PEDAL_OFFSET, CTL_DEVICE_SETTINGS + 3 * CTL_DEVICE_SETTINGS_SIZE - CTL_SET_PEDAL_OFFSET);
    in.into(GUEST_WHEEL_LAYOUTS, 84);
    in.into(CTL_TYRE_CLASSES, 16);
    in.into(kRace + RACE_KIND.offset, 2);
    in.into(kRace + RACE_SIGNALS_AT, 48);
    in.take(&answer, 4);
    guest_set(kRace, RACE_CAR_COUNT, kCars);
    guest_set(kRace, RACE_CONTEXT, kContext);
    guest_write_u32(kContext + GUEST_CONTEXT_MODE_OBJECT, kPlayer);
    guest_write_u32(kPlayer + VTABLE_PLAYER, kTables + 0x800u);
    for (int i = 0; i < kCars; i++) {
        uint32_t car = guest_race_car(kRace, i), spec = kSpecs + GUEST_CAR_SPEC_SIZE * (uint32_t)i;
        uint32_t object = kObjects + 0x400u * (uint32_t)i, table = kTables + 0x100u * (uint32_t)i;
        in.take(controls_of[i], 32);
        in.into(table + SLOT_FEEDBACK, 24);
        in.into(object + DRIVER_OBJECT_OFF, 8);
        in.into(car + 1348, 576);
        in.into(car + 356, 944);
        in.into(car + 20, 240);
        in.into(spec, 620);
        in.into(spec + GUEST_CAR_SPEC_SIZE - 200, 200);
        guest_write_u32(object + VTABLE_DRIVER, table);
        guest_set(car, CAR_CONTEXT, kContext);
        guest_set(car, CAR_RACE, kRace);
        guest_set(car, CAR_DRIVER_OBJECT, object);
        guest_set(car, CAR_SPEC, spec);
        guest_set(guest_car_ai_driver(car), DRIVER_CAR, car);
        guest_set(car, CAR_SLOT, (uint8_t)i);
    }
    SimHooks saved = *sim_hooks();
    sim_set_hooks(nullptr);

    int saved_round = fegetround();
    fesetround(FE_TOWARDZERO);
    run(0);
    run(1);
    fesetround(saved_round);
    sim_set_hooks(&saved);
    return 0;
}
