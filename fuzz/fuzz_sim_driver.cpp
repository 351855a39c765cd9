/* fuzz_sim_driver.cpp: six computer drivers' race start over hostile game
 * data, in both builds: the AI settings from tuning bytes, driver
 * parameters from a course record, the skill block and class tuning, the
 * first line, start placement, a lap of line samples, the pair routines
 * over every pair and the mode changes, then a few frames of every car's
 * line follower and the pair pass.
 *
 * Input, in order: 256 tuning bytes, 64 bytes of the course's AI record,
 * 64 bytes of the skill block, 48 bytes of line alternatives, three int32
 * start kinds, an int32 car count, per car 16 bytes (control kind, AI
 * mode, class, no-part byte, pit flags, event kind, two padding bytes, x,
 * v as floats), the course length as a float, then the line data: per
 * line kind 0 ... 7 a presence byte, and the rest as the lines' bytes,
 * each line at its own 16 KiB window (count word first, 64-byte points).
 * Each input starts from an empty guest image (fuzz_guest_image.h). */
#include "sim/ai/driver/driver.h"
#include "sim/ai/driver/driver_layout.h"
#include "fuzz/fuzz_guest_image.h"
#include "fuzz/fuzz_options.h"
#include "sim/core/guest_runtime.h"

#include <cfenv>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const uint32_t kRace = 0x1C00000u, kContext = 0x1C11000u, kCourse = 0xBCD180u, kCourseData = 0xCCD600u,
                      kSurface = 0xCCD700u, kBlock = 0x1A00000u, kSet = 0x1A00100u, kLines = 0x1A01000u,
                      kRecord = 0x1AE1000u, kSpecs = kRace + 152u, kOut = 0x1AF0000u;

/* The event kind each car's mode change is given. */
static uint8_t event_kind[GUEST_RACE_CARS_MAX];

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
};

static void run(int nf)
{
    auto init_settings = nf ? sim_ai_init_settings_nf : sim_ai_init_settings;
    auto init_params = nf ? sim_ai_init_car_params_nf : sim_ai_init_car_params;
    auto init_tuning = nf ? sim_ai_init_class_tuning_nf : sim_ai_init_class_tuning;
    auto init_driver = nf ? sim_ai_init_driver_nf : sim_ai_init_driver;
    auto apply_skill = nf ? sim_ai_apply_driver_skill_nf : sim_ai_apply_driver_skill;
    int cars = GUEST_RACE_CARS_MAX;
    for (int i = 0; i < cars; i++) {
        uint32_t car = guest_race_car(kRace, i), driver = guest_car_ai_driver(car);
        init_settings(GUEST_AI_SETTINGS, GUEST_AI_TUNING);
        init_params(driver, guest_get(guest_car_spec(car), SPEC_DRIVE_CLASS), guest_get(kRace, RACE_KIND));
        if (guest_get(car, CAR_CONTROL_KIND) == 2)
            init_tuning(driver, guest_get(guest_car_spec(car), SPEC_DRIVE_CLASS));
        init_driver(driver, i & 1 ? -1 : (int32_t)guest_get(car, CAR_AI_MODE));
    }
    apply_skill(kRace);
    LineSample samples[64];
    int32_t used;
    (nf ? sim_course_sample_line_nf : sim_course_sample_line)(guest_race_line_holder(kRace), -1, samples, 64, &used);
    for (int i = 0; i < cars; i++) {
        uint32_t car = guest_race_car(kRace, i), driver = guest_car_ai_driver(car);
        (nf ? sim_ai_start_position_on_line_nf : sim_ai_start_position_on_line)(
            guest_race_line_holder(kRace), guest_get(driver, DRIVER_LINE_KIND), kOut, kOut + 4, kOut + 8, kOut + 12,
            kOut + 16, i & 1, guest_get(car, CAR_POSITION, 0));
        (nf ? sim_ai_last_corner_entry_nf : sim_ai_last_corner_entry)(guest_race_line_holder(kRace), -400.0f, 350.0f);
        float x, v, h;
        (nf ? sim_ai_line_heading_at_nf : sim_ai_line_heading_at)(guest_race_line_holder(kRace),
                                                                    guest_get(driver, DRIVER_LINE_KIND),
                                                                    guest_get(driver, DRIVER_SEGMENT), &x, &v, &h,
                                                                    guest_get(car, CAR_DISTANCE));
        for (int j = 0; j < cars; j++) {
            if (j == i)
                continue;
            uint32_t other = guest_race_car(kRace, j);
            CarPairOffsets o;
            if (!(nf ? sim_ai_pair_geometry_nf : sim_ai_pair_geometry)(&o, car, other))
                continue;
            (nf ? sim_ai_note_neighbour_nf : sim_ai_note_neighbour)(driver, o.distance, o.forward_ab, o.side_ab, 4.0f,
                                                                  4.0f, 1.8f);
            (nf ? sim_ai_pair_sector_code_nf : sim_ai_pair_sector_code)(o.distance, o.forward_ab, o.side_ab, 4.0f,
                                                                      4.0f, 1.8f);
            float gap, speed;
            if ((nf ? sim_ai_gap_ahead_nf : sim_ai_gap_ahead)(car, other, o.side_ab, &gap, &speed))
                (nf ? sim_ai_note_car_ahead_nf : sim_ai_note_car_ahead)(car, other, gap, speed);
            (nf ? sim_ai_wake_share_nf : sim_ai_wake_share)(other, o.forward_ba, o.side_ba);
        }
        /* the shared driving routines over whatever the records hold */
        (nf ? sim_ai_reset_outputs_nf : sim_ai_reset_outputs)(driver);
        float target = (nf ? sim_ai_corner_speed_nf : sim_ai_corner_speed)(driver, guest_get(driver, DRIVER_SEGMENT));
        (nf ? sim_ai_drive_to_speed_nf : sim_ai_drive_to_speed)(driver, target, -1.0f);
        (nf ? sim_ai_throttle_for_speed_nf : sim_ai_throttle_for_speed)(car, target);
        (nf ? sim_ai_steer_toward_nf : sim_ai_steer_toward)(driver, guest_get(car, CAR_HEADING));
        (nf ? sim_ai_consider_line_change_nf : sim_ai_consider_line_change)(driver);
        if (i & 1)
            (nf ? sim_ai_stop_car_nf : sim_ai_stop_car)(driver, 0.0f);
        (nf ? sim_ai_select_line_nf : sim_ai_select_line)(driver, guest_read_u8(driver + 26) ^ 6u, i & 1);
        (nf ? sim_ai_set_mode_for_event_nf : sim_ai_set_mode_for_event)(car, event_kind[i]);
        (nf ? sim_ai_resume_line_nf : sim_ai_resume_line)(car);
        sim_engine_rev_limit(car);
        (nf ? sim_engine_gear_for_speed_nf : sim_engine_gear_for_speed)(car, guest_get(car, CAR_FORWARD_SPEED));
        (nf ? sim_ai_update_gear_limit_nf : sim_ai_update_gear_limit)(driver);
    }
    (nf ? sim_ai_update_pairs_nf : sim_ai_update_pairs)(kRace);
    for (int frame = 0; frame < 3; frame++) {
        for (int i = 0; i < cars; i++)
            (nf ? sim_ai_follow_line_nf : sim_ai_follow_line)(guest_car_ai_driver(guest_race_car(kRace, i)));
        (nf ? sim_ai_update_pairs_nf : sim_ai_update_pairs)(kRace);
    }
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_use_plain_schedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    if (size > (1u << 18))
        return 0;
    fuzz_guest_image_reset(&image);
    GuestRuntime *rt = guest_runtime();
    rt->base = image.base;
    Reader in{data, size};
    uint8_t buf[256];
    in.take(buf, 256);
    guest_copy_in(GUEST_AI_TUNING, buf, 256);
    in.take(buf, 64);
    guest_copy_in(kRecord, buf, 64);
    in.take(buf, 64);
    guest_copy_in(kContext + 32, buf, 64);
    in.take(buf, 48);
    guest_copy_in(GUEST_LINE_ALTERNATIVES, buf, 48);
    in.take(buf, 12);
    guest_copy_in(GUEST_START_LINE_KINDS, buf, 12);
    int32_t count;
    in.take(&count, 4);
    guest_set(kRace, RACE_CAR_COUNT, count);
    /* the race, its course and line holder, and the six cars linked as the
     * race start links them */
    guest_set(kRace, RACE_CONTEXT, kContext);
    guest_set(kRace, RACE_COURSE, kCourse);
    guest_write_u32(kCourse + 4, kCourseData);
    guest_write_u32(kCourse + 156, kBlock);
    guest_write_u32(kCourseData + 220, kSurface);
    for (uint32_t c = 0; c < 4; c++)
        guest_write_u32(kCourse + 160 + 4 * c, c & 1 ? kRecord : 0);
    guest_write_u8(GUEST_SKILL_ENABLED, 1);
    uint32_t holder = guest_race_line_holder(kRace);
    guest_write_u32(holder, kCourse);
    guest_write_u32(holder + 8, kSet);
    guest_write_u32(kBlock, 0x4E4C4441u);
    for (int i = 0; i < GUEST_RACE_CARS_MAX; i++) {
        uint32_t car = guest_race_car(kRace, i), spec = kSpecs + GUEST_CAR_SPEC_SIZE * (uint32_t)i;
        uint32_t driver = guest_car_ai_driver(car);
        uint8_t b[8];
        float xv[2];
        in.take(b, 8);
        in.take(xv, 8);
        guest_write_u32(car + 4, kRace);
        guest_write_u32(car + 16, spec);
        guest_set(driver, DRIVER_RACE, kRace);
        guest_set(driver, DRIVER_CAR, car);
        guest_set(driver, DRIVER_HOLDER, holder);
        guest_write_u8(car + 1348, (uint8_t)i);
        guest_write_u8(car + 1386, b[0]);
        guest_write_u8(car + 1387, b[1]);
        guest_write_u8(spec + 49, b[2]);
        guest_write_u8(car + 1349, b[3]);
        guest_write_u8(car + 1461, b[4]);
        event_kind[i] = b[5];
        guest_set(car, CAR_POSITION, 0, xv[0]);
        guest_set(car, CAR_POSITION, 1, xv[1]);
        guest_set(car, CAR_DISTANCE, xv[0]);
        guest_set(car, CAR_FORWARD_SPEED, xv[1]);
        guest_set(car, CAR_BODY_AXIS_0, 1, 1.0f);
        guest_set(car, CAR_BODY_AXIS_1, 0, 1.0f);
        guest_set(car, CAR_STEP, 1.0f / 60.0f);
        guest_set(car, CAR_INV_STEP, 60.0f);
        guest_set(car, CAR_HEADING, xv[0]);
        guest_set(kRace, RACE_DRIVER_PARAMS_ADDR, (uint32_t)i, kRace + RACE_DRIVER_PARAMS_AT + 212u * (uint32_t)i);
    }
    float length;
    in.take(&length, 4);
    guest_write_f32(kSurface + 20, length);
    uint8_t present[8];
    in.take(present, 8);
    for (uint32_t k = 0; k < 8; k++)
        guest_write_u32(kSet + 4 * k, present[k] & 1 ? kLines + 0x4000u * k : 0);
    /* the rest: the lines' bytes, dealt out window by window */
    for (uint32_t k = 0; k < 8 && in.n; k++) {
        size_t m = in.n < 0x4000 ? in.n : 0x4000;
        guest_copy_in(kLines + 0x4000u * k, in.p, m);
        in.p += m;
        in.n -= m;
    }

    int saved = fegetround();
    run(0);
    fesetround(FE_TOWARDZERO);
    run(1);
    fesetround(saved);
    return 0;
}
