/*
 * race_context_test.h: a race context on the race session's test disc,
 * whose label index names the harness's car "testcar" and two further
 * cars for phantoms, with the race manager's hooks for its lifetime.
 */
#ifndef KIVO_TESTS_RACE_CONTEXT_RACE_CONTEXT_TEST_H
#define KIVO_TESTS_RACE_CONTEXT_RACE_CONTEXT_TEST_H

#include <cstring>
#include <string>
#include <vector>

#include "platform/app/config/app_hooks.h"
#include "race/race.h"
#include "tests/race/lifted/race_session_test.h"

#define RACE_TEST_CAR "testcar"

struct RaceFlowDisc {
    RaceHooks hooks;
    RaceDisc disc;
    std::string path;
    explicit RaceFlowDisc(bool phantom_labels = true)
    {
        std::vector<FixtureLabel> labels = {{RACE_TEST_CAR, disc.car}};
        if (phantom_labels) {
            labels.push_back({"phantom_a", disc.car + 20});
            labels.push_back({"phantom_b", disc.car + 21});
        }
        disc.extra.push_back({std::string(DB_SPEC_DEFAULT_ROOT) + "/GENERIC_CAR.idi", fixture_vxid(labels)});
        path = disc.write();
    }
};

/* The disc with the test car and `phantoms` phantom cars ("phantom_0"
 * and on) in its label index; the image's path. */
inline std::string race_disc_with_phantoms(RaceDisc &disc, uint32_t phantoms)
{
    std::vector<FixtureLabel> labels = {{RACE_TEST_CAR, disc.car}};
    for (uint32_t i = 0; i < phantoms; i++)
        labels.push_back({"phantom_" + std::to_string(i), disc.car + 20 + i});
    disc.extra.push_back({std::string(DB_SPEC_DEFAULT_ROOT) + "/GENERIC_CAR.idi", fixture_vxid(labels)});
    return disc.write();
}

/* A context destroyed with the object; the next field size put back. */
struct RaceContextPtr {
    RaceContext *c;
    explicit RaceContextPtr(const std::string &path) : c(race_context_create(path.c_str())) {}
    ~RaceContextPtr()
    {
        race_context_destroy(c);
        race_set_next_field_size(0);
    }
    RaceContextPtr(const RaceContextPtr &) = delete;
    RaceContextPtr &operator=(const RaceContextPtr &) = delete;
};

/* An arcade race of the test car against n of itself. */
inline int start_arcade(RaceContext *c, int opponents, std::string *msg)
{
    const char *names[8];
    for (auto &n : names)
        n = RACE_TEST_CAR;
    char buffer[256];
    int ok = race_start_arcade(c, RACE_TEST_COURSE, RACE_TEST_CAR, 0, names, nullptr, opponents, buffer, sizeof buffer);
    if (msg)
        *msg = buffer;
    return ok;
}

/* A one-car, one-lap licence test of the test car on the oval, its RACE
 * row in `row`. */
inline RaceRequest licence_request(const RaceFlowDisc &disc, uint8_t row[RACE_ROW_SIZE], const char *label)
{
    RaceRequest request = disc.disc.request(1);
    memset(row, 0, RACE_ROW_SIZE);
    row[0x3E] = 1; /* one official car */
    row[0x43] = 1; /* one lap */
    request.race_row = row;
    request.exam_kind = 1;
    request.spectator = 0;
    request.laps = 1;
    snprintf(request.exam_label, sizeof request.exam_label, "%s", label);
    return request;
}

/* The options store with race.phantoms on. */
struct PhantomsOn {
    PhantomsOn()
    {
        AppFrontendHooks h = {};
        h.options_get_int = [](void *, const char *key, int32_t fallback, int32_t, int32_t) {
            return strcmp(key, "race.phantoms") == 0 ? 1 : fallback;
        };
        app_set_frontend_hooks(&h);
    }
    ~PhantomsOn() { app_set_frontend_hooks(nullptr); }
};

/* An environment switch set for the object's lifetime. */
struct EnvSwitch {
    std::string name;
    EnvSwitch(const char *n, const char *value) : name(n) { fixture_set_env(n, value); }
    ~EnvSwitch() { fixture_set_env(name.c_str(), nullptr); }
    EnvSwitch(const EnvSwitch &) = delete;
    EnvSwitch &operator=(const EnvSwitch &) = delete;
};

/* A race view that has loaded as soon as it starts and draws every
 * frame, with a camera mount (zeroed) for every car and `course` as its
 * course file; the view is the course's address. */
inline void race_test_drawing_view(RaceViewHooks *v, const std::vector<uint8_t> *course)
{
    v->user = (void *)course;
    v->view_create = [](void *user, const char *) { return (RaceView *)user; };
    v->view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
    v->view_poll_loader = [](void *, RaceView *, int) { return 1; };
    v->view_draw = [](void *, RaceView *) { return 1; };
    v->view_get_car_mount = [](void *, const RaceView *, int32_t, int32_t, uint8_t out[32]) {
        memset(out, 0, 32);
        return 1;
    };
    v->view_get_course_bytes = [](void *user, const RaceView *, const uint8_t **bytes, size_t *size) {
        const std::vector<uint8_t> *file = (const std::vector<uint8_t> *)user;
        *bytes = file->data();
        *size = file->size();
        return 1;
    };
}

#endif
