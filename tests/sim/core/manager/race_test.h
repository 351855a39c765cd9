/*
 * race_test.h: the oval race of the manager's tests: six (or another
 * number of) computer cars of the plausible test car on the oval's grid,
 * three laps, started as the race session starts a race.
 */
#ifndef KIVO_TESTS_SIM_CORE_MANAGER_RACE_TEST_H
#define KIVO_TESTS_SIM_CORE_MANAGER_RACE_TEST_H

#include <cstdint>

#include "sim/ai/course/ai_hooks.h"
#include "sim/car/car.h"
#include "sim/car/car_params_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_car.h"
#include "tools/fixture/fixture_guest_race.h"

/* The cars on the grid, not started yet. paint_seed 0 leaves every car's
 * colour as the car's own; another seed paints each car a colour the
 * seed chooses. */
struct OvalCars {
    GuestWorld world;
    FixtureCarRows rows;
    FakeSpecDb db;

    explicit OvalCars(int cars = 6, uint32_t paint_seed = 0) : world(cars)
    {
        sim_test_load_oval(world, sim_test_write_oval());
        fixture_car_plausible(rows, 1, world.entry(0) + GUEST_ENTRY_SETUP);
        rows.fill(db);
        uint32_t paint = paint_seed;
        for (int i = 0; i < world.cars; i++) {
            uint32_t slot = world.entry(i) + GUEST_ENTRY_SETUP;
            if (i > 0) {
                uint8_t bytes[GUEST_CAR_SETUP_SIZE];
                guest_copy_out(bytes, world.entry(0) + GUEST_ENTRY_SETUP, sizeof(bytes));
                guest_copy_in(slot, bytes, sizeof(bytes));
            }
            if (paint_seed != 0) {
                paint = paint * 1103515245u + 12345u;
                guest_set(slot, SLOT_COLOUR, (uint8_t)((paint >> 16) % 8));
            }
            world.set_computer_driver(i);
            guest_write_i32(world.entry(i) + GUEST_ENTRY_FOLLOW_INDEX, i);
        }
        guest_write_i32(world.context + GUEST_CONTEXT_LAPS, 3);
        sim_race_install_hooks();
    }
    ~OvalCars()
    {
        sim_car_set_hooks(nullptr);
        sim_ai_set_hooks(nullptr);
    }
    OvalCars(const OvalCars &) = delete;
    OvalCars &operator=(const OvalCars &) = delete;

    /* The race's start as the race session makes it, with the world's
     * recording hooks. */
    void start(bool nf)
    {
        guest_write_u32(SIM_CAR_RANDOM_STATE, 0xBA8350BDu); /* the race session's seed at race creation */
        world.record_hooks();
        sim_race_reset_lap_records(world.context);
        (nf ? sim_race_init_nf : sim_race_init)(world.race, 0, db.ops(), GUEST_RACE_STACK);
        sim_race_reset_context(world.context);
        sim_race_attach_cars(world.context, world.race);
    }
};

/* The race started, in one of the two builds. */
struct StepRace : OvalCars {
    explicit StepRace(bool nf, uint32_t paint_seed = 0, int cars = 6) : OvalCars(cars, paint_seed) { start(nf); }
};

#endif
