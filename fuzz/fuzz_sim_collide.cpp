/* fuzz_sim_collide.cpp: collision frames and gadget steps over cars,
 * walls and gadgets from the input, in both builds: any motion bits
 * (NaN and exponent-255 patterns included), shapes, masses and inertias
 * down to zero, car counts from -128 to 127, wall points with any links
 * and flags, a triangle whose wall list claims 255 entries, and gadget
 * kinds and instances as the input gives them. Nothing may fault or hang.
 * Each input starts from an empty guest image (fuzz_guest_image.h). */
#include "sim/ai/collide/collide.h"
#include "sim/ai/collide/collide_layout.h"
#include "fuzz/fuzz_guest_image.h"
#include "fuzz/fuzz_options.h"
#include "sim/ai/course/course.h"
#include "tools/fixture/fixture_rnw4.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const uint32_t kRace = 0x1C00000u, kCourse = 0x1D00000u, kCourseData = 0x1D00100u, kSurface = 0x1D01000u;

struct Input {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; k++)
            v |= (uint32_t)byte() << (8 * k);
        return v;
    }
    float number()
    {
        uint32_t b = word();
        float f;
        memcpy(&f, &b, 4);
        return f;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_use_plain_schedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    fuzz_guest_image_reset(&image);
    guest_runtime()->base = image.base;
    Input in{data, size};

    /* the course: flat ground and the input's wall points */
    FixtureRnw4 r;
    fixture_rnw4_add_square(r, -100, -100, 100, 100, 0);
    int walls = in.byte() & 31;
    for (int i = 0; i < walls; i++) {
        FixtureWallPoint w;
        w.x = (float)(int8_t)in.byte();
        w.z = (float)(int8_t)in.byte();
        w.link = (int16_t)(int8_t)in.byte();
        w.flags = in.byte() & 3;
        r.walls.push_back(w);
    }
    fixture_rnw4_list_walls(r, 2.0f);
    r.depth = 1;
    std::vector<uint8_t> block = fixture_rnw4(r);
    if (block.size() > 0x100000)
        return 0;
    guest_copy_in(kSurface, block.data(), block.size());
    sim_course_on_load(kSurface);
    guest_set(kCourseData, COURSE_DATA_SURFACE, kSurface);
    guest_set(kCourse, COURSE_DATA, kCourseData);
    guest_set(kCourse, COURSE_VARIANT, (int32_t)(int8_t)in.byte());
    if (in.byte() & 1) {
        /* a wall list that claims 255 entries */
        uint32_t triangle = guest_get(kSurface, SURFACE_TRIANGLES);
        guest_set(triangle, TRIANGLE_WALLS, 0xFF000000u | (in.byte() & 7u));
    }
    guest_set(kRace, RACE_COURSE, kCourse);

    /* the cars */
    int32_t count = (int8_t)in.byte();
    guest_set(kRace, RACE_CAR_COUNT, count);
    for (int i = 0; i < 6; i++) {
        uint32_t car = guest_race_car(kRace, i), spec = guest_race_spec(kRace, i);
        guest_set(car, CAR_SPEC, spec);
        guest_set(car, CAR_RACE, kRace);
        for (uint32_t a = 0; a < 3; a++) {
            guest_set(car, CAR_POSITION, a, in.number());
            guest_set(car, CAR_VELOCITY, a, in.number());
        }
        guest_set(car, CAR_HEADING, in.number());
        guest_set(car, CAR_YAW_RATE, in.number());
        guest_set(car, CAR_STEP, 1.0f / 60.0f);
        guest_set(car, CAR_GROUND_WORD, in.word());
        guest_set(car, CAR_TAKES_NO_PART, in.byte());
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)(in.byte() & 1));
        guest_set(spec, SPEC_FRONT_EXTENT, in.number());
        guest_set(spec, SPEC_REAR_EXTENT, in.number());
        guest_set(spec, SPEC_BODY_WIDTH, in.number());
        guest_set(spec, SPEC_MASS, in.number());
        guest_set(spec, SPEC_PITCH_INERTIA, in.number());
        guest_set(spec, SPEC_CATEGORY, in.byte());
    }

    /* the gadgets: one kind from the input, up to four instances */
    GadgetDef def{};
    for (int i = 0; i < GADGET_DEF_SIZE; i++)
        def.bytes[i] = in.byte();
    CourseGadget gadgets[4] = {};
    for (CourseGadget &g : gadgets) {
        g.def = &def;
        for (int a = 0; a < 3; a++) {
            g.pos[a] = in.number();
            g.angles[a] = in.number();
            g.vel[a] = in.number();
            g.spin[a] = in.number();
        }
        race_euler_to_matrix(g.angles[0], g.angles[1], g.angles[2], g.rot);
        for (uint8_t &s : g.point_state)
            s = in.byte() & 3;
        g.timer = in.byte();
        g.active = 1;
        g.hint = (int32_t)in.word();
        g.ground[1] = 1.0f;
    }
    int32_t first[3] = {0, 2, 3}, sizes[3] = {2, 1, 1};
    CourseGadgetList list{2, 4, gadgets, first, sizes};

    sim_collide_init(kRace);
    sim_collide_init_nf(kRace);
    sim_course_settle_gadgets(&list, kCourse);
    for (int frame = 0; frame < 4; frame++) {
        switch (in.byte() & 3) {
        case 0: sim_collide_resolve(kRace); break;
        case 1: sim_collide_step(kRace, in.byte() & 1); break;
        case 2: sim_collide_resolve_nf(kRace); break;
        default: sim_collide_step_nf(kRace, 0); break;
        }
        if (frame & 1)
            sim_course_update_gadgets(&list, kRace, 1.0f / 60.0f);
        else
            sim_course_update_gadgets_nf(&list, kRace, 1.0f / 60.0f);
    }
    return 0;
}
