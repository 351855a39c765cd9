/*
 * race_session_test.h: the race session's test disc: an ISO image with the
 * harness's game image as CORE.VX8 and a game volume with the oval as
 * "/crs/oval" and "/crs/oval.ad", the plausible test car's spec rows and
 * the course index; and a request for a race of it, every car driven by
 * the computer (car 0 as the spectator's).
 */
#ifndef KIVO_TESTS_RACE_LIFTED_RACE_SESSION_TEST_H
#define KIVO_TESTS_RACE_LIFTED_RACE_SESSION_TEST_H

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "race/lifted/race_session.h"
#include "sim/ai/course/ai_hooks.h"
#include "sim/car/car.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_guest_car.h"
#include "tools/fixture/fixture_guest_race.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#define RACE_TEST_COURSE "oval"
#define RACE_TEST_COURSE_ID 7u

struct RaceDisc {
    FixtureTempDir dir;
    FixtureCarRows rows;
    uint32_t car = 0;                  /* the plausible car's GENERIC_CAR id */
    std::vector<uint8_t> core;         /* CORE.VX8; empty leaves it off the disc */
    std::vector<uint8_t> course_file;  /* "/crs/oval"; empty leaves it off */
    std::vector<uint8_t> line_file;    /* "/crs/oval.ad" */
    std::vector<FixtureLabel> courses = {{RACE_TEST_COURSE, RACE_TEST_COURSE_ID}};
    /* further files of the volume by path (the race flow's label index) */
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;
    SimTestOval oval = sim_test_write_oval();

    RaceDisc()
    {
        /* the car's rows and its code, from a setup slot written into an
         * image of our own */
        GuestRuntime saved = *guest_runtime();
        std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
        guest_runtime()->base = image.data();
        fixture_car_plausible(rows, 1, 0x100000u);
        car = (uint32_t)fixture_car_code(0x100000u);
        *guest_runtime() = saved;
        core = sim_test_race_core().file();
        course_file = oval.file;
        line_file = sim_test_oval_line_file(oval);
    }

    /* The image's path; later calls write it again. */
    std::string write() const
    {
        FixtureVolume volume;
        rows.add_to(volume);
        if (!courses.empty())
            volume.add_path(std::string(DB_SPEC_DEFAULT_ROOT) + "/COURSE.idi", fixture_vxid(courses), false);
        if (!course_file.empty())
            volume.add_path("/crs/" RACE_TEST_COURSE, course_file, false);
        if (!line_file.empty())
            volume.add_path("/crs/" RACE_TEST_COURSE ".ad", line_file, false);
        for (const auto &file : extra)
            volume.add_path(file.first, file.second, false);
        std::vector<FixtureIsoFile> files;
        if (!core.empty())
            files.push_back({"CORE.VX8;1", core});
        files.push_back({"VX8.VOL;1", volume.build()});
        return dir.write("race.iso", fixture_iso_layer(files));
    }

    /* Six (or n) computer-driven cars of the test car, two laps. */
    RaceRequest request(int n = 6) const
    {
        RaceRequest r;
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.course, sizeof r.course, "%s", RACE_TEST_COURSE);
        r.official_count = n;
        for (int i = 0; i < n && i < RACE_OFFICIAL_MAX; i++)
            r.car_code[i] = car;
        r.spectator = 1;
        r.ordinary_race = 1;
        return r;
    }
};

/* The race manager's hooks for the test's lifetime, the player's input
 * as the race flow gives it (natively, no pad pressed), and the guest runtime
 * put back after it. */
struct RaceHooks {
    GuestRuntime saved = *guest_runtime();
    SimHooks saved_hooks = *sim_hooks();
    RaceHooks()
    {
        sim_race_install_hooks();
        SimHooks h = {};
        h.driver_input = [](void *, uint32_t, uint8_t *, const uint8_t *) { return 1; };
        h.native_input_check = [](void *, uint32_t, int16_t *, int32_t) { return 1; };
        h.rumble = [](void *, uint32_t, uint8_t *, uint8_t *) { return 1; };
        sim_set_hooks(&h);
    }
    ~RaceHooks()
    {
        sim_car_set_hooks(nullptr);
        sim_ai_set_hooks(nullptr);
        sim_set_hooks(&saved_hooks);
        *guest_runtime() = saved;
    }
    RaceHooks(const RaceHooks &) = delete;
    RaceHooks &operator=(const RaceHooks &) = delete;
};

/* A session that is destroyed with the object. */
struct RaceSessionPtr {
    RaceSession *s = nullptr;
    char msg[256] = {};
    RaceSessionPtr(const std::string &disc, const RaceRequest &r) { s = race_session_create(disc.c_str(), &r, msg, sizeof msg); }
    ~RaceSessionPtr() { race_session_destroy(s); }
    RaceSessionPtr(const RaceSessionPtr &) = delete;
    RaceSessionPtr &operator=(const RaceSessionPtr &) = delete;
};

#endif
