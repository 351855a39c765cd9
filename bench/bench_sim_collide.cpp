/*
 * bench_sim_collide.cpp: one frame of the full collision pass for six
 * cars in a pack on a walled straight, in both builds, against the frame
 * it stands for (1/60 s; a reference that takes exactly that long).
 * Goals: the exact build at least 200 times faster than real time
 * (ratio at most 0.005), the native-float build 2,000 times (0.0005).
 */
#include "bench/bench_ratio.h"
#include "sim/ai/collide/collide.h"
#include "sim/ai/collide/collide_layout.h"
#include "sim/ai/course/course.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_rnw4.h"

#include <cstring>
#include <vector>

namespace {

struct Pack {
    GuestWorld world{6};
    std::vector<uint8_t> contacts;
    Pack()
    {
        FixtureRnw4 r;
        fixture_rnw4_add_square(r, -20, -400, 20, 400, 0);
        /* walls along both sides, facing the road */
        fixture_rnw4_add_wall(r, {{-3.5f, 400}, {-3.5f, -400}}, false);
        fixture_rnw4_add_wall(r, {{3.5f, -400}, {3.5f, 400}}, false);
        fixture_rnw4_list_walls(r, 1.0f);
        r.depth = 4;
        world.load_course(fixture_course({}, {}, r));
        for (int i = 0; i < 6; i++) {
            uint32_t car = world.car(i), spec = guest_car_spec(car);
            guest_set(spec, SPEC_FRONT_EXTENT, 2.2f);
            guest_set(spec, SPEC_REAR_EXTENT, 2.0f);
            guest_set(spec, SPEC_BODY_WIDTH, 1.8f);
            guest_set(spec, SPEC_MASS, 1200.0f);
            guest_set(spec, SPEC_PITCH_INERTIA, 150.0f);
            guest_set(car, CAR_STEP, 1.0f / 60.0f);
            guest_set(car, CAR_CONTROL_KIND, (uint8_t)1);
        }
        place();
        /* each car's ground word, as its wheel contacts leave it */
        for (int i = 0; i < 6; i++) {
            uint32_t car = world.car(i);
            float at[3] = {guest_get(car, CAR_POSITION, 0), 0.0f, -guest_get(car, CAR_POSITION, 1)};
            guest_set(car, CAR_GROUND_WORD, sim_course_surface_below(world.course, at));
        }
        sim_collide_init(world.race);
        contacts.resize(GUEST_CONTACT_SIZE * 6);
        guest_load(contacts.data(), collide_contact(world.race, 0), contacts.size());
    }
    /* three abreast, two rows, closing on each other and the walls */
    void place()
    {
        for (int i = 0; i < 6; i++) {
            uint32_t car = world.car(i);
            float x = -2.05f + 2.05f * (float)(i % 3), y = 4.4f * (float)(i / 3);
            guest_set(car, CAR_POSITION, 0, x);
            guest_set(car, CAR_POSITION, 1, y);
            guest_set(car, CAR_POSITION, 2, 0.0f);
            guest_set(car, CAR_VELOCITY, 0, (i % 3 == 1) ? 0.0f : (i % 3 == 0 ? -3.0f : 3.0f));
            guest_set(car, CAR_VELOCITY, 1, 40.0f - 6.0f * (float)(i / 3) + (float)i);
            guest_set(car, CAR_HEADING, 0.02f * (float)(i - 3));
            guest_set(car, CAR_YAW_RATE, 0.1f);
        }
    }
    void reset()
    {
        place();
        guest_store(collide_contact(world.race, 0), contacts.data(), contacts.size());
    }
};

/* How many 1/60 s frames one second of this work would keep up with. */
void times_real_time(benchmark::State &state)
{
    state.counters["x_real_time"] = benchmark::Counter((double)state.iterations() / 60.0, benchmark::Counter::kIsRate);
}

void BM_ResolveExact(benchmark::State &state)
{
    Pack pack;
    HostRoundToZero rz;
    for (auto _ : state) {
        pack.reset();
        sim_collide_resolve(pack.world.race);
    }
    times_real_time(state);
}

void BM_ResolveNativeFloat(benchmark::State &state)
{
    Pack pack;
    HostRoundToZero rz;
    for (auto _ : state) {
        pack.reset();
        sim_collide_resolve_nf(pack.world.race);
    }
    times_real_time(state);
}

/* The reset alone, to read the pass's own share. */
void BM_ResetOnly(benchmark::State &state)
{
    Pack pack;
    for (auto _ : state)
        pack.reset();
}

void BM_Frame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

} // namespace

BENCHMARK(BM_ResolveExact);
BENCHMARK(BM_ResolveNativeFloat);
BENCHMARK(BM_ResetOnly);
BENCHMARK(BM_Frame)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_ResolveExact", "BM_Frame/iterations:10/manual_time"},
                                   {"BM_ResolveNativeFloat", "BM_Frame/iterations:10/manual_time"}});
}
