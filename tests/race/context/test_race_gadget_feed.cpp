/*
 * The course gadgets the race view draws, fed from the race each frame:
 * on the oval with one gadget, a fake view with its own copy of the
 * course's gadgets is told the player's layout variant and gets the
 * session's records over its own, its kind reference kept; a view whose
 * list is another size, or that has none, is left alone.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "sim/ai/course/course_layout.h"
#include "sim/core/guest_car_layout.h"
#include "tests/race/context/race_context_start.h"
#include "tools/fixture/fixture_gadget_course.h"

namespace {

struct GadgetView {
    GadgetDef kind = {};               /* the view's own kind record */
    std::vector<CourseGadget> records; /* the view's placements */
    CourseGadgets set = {};
    bool has_set = true;
    std::vector<int32_t> variants; /* each frame's variant */
};
GadgetView gadget_view;

struct GadgetViewHooks {
    explicit GadgetViewHooks(size_t count, bool has_set = true)
    {
        gadget_view = GadgetView{};
        gadget_view.has_set = has_set;
        gadget_view.records.resize(count);
        for (CourseGadget &g : gadget_view.records) {
            memset(&g, 0, sizeof g);
            g.pos[1] = 99.0f;
            g.def = &gadget_view.kind;
        }
        gadget_view.set.list.instances = gadget_view.records.data();
        gadget_view.set.list.instance_count = (int32_t)count;
        RaceViewHooks h = {};
        h.user = &gadget_view;
        h.view_create = [](void *u, const char *) { return (RaceView *)u; };
        h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        h.view_set_gadget_set = [](void *u, RaceView *, int32_t index) {
            GadgetView *v = (GadgetView *)u;
            v->variants.push_back(index);
            return v->has_set ? &v->set : (CourseGadgets *)nullptr;
        };
        race_set_view_hooks(&h);
    }
    ~GadgetViewHooks() { race_set_view_hooks(nullptr); }
    GadgetViewHooks(const GadgetViewHooks &) = delete;
    GadgetViewHooks &operator=(const GadgetViewHooks &) = delete;
};

/* The test disc with the gadget oval as its course. */
std::string gadget_disc(RaceDisc &disc)
{
    disc.course_file = sim_test_gadget_oval_view_file(disc.oval);
    return race_disc_with_phantoms(disc, 0);
}

/* The player's course record in the session's guest image. */
uint32_t player_course(RaceContext *c)
{
    return guest_get(race_session_car_address(race_session_of(c), 0), CAR_COURSE);
}

TEST(RaceGadgetFeed, TheViewDrawsTheSessionsGadgetsWithItsOwnKinds)
{
    RaceHooks race_hooks;
    RaceDisc disc;
    std::string path = gadget_disc(disc);
    GadgetViewHooks hooks(1);
    RaceContextPtr c(path);
    start_race(c);
    const CourseGadgetList *moved = race_session_gadget_list(race_session_of(c.c));
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->instance_count, 1);
    const struct {
        int32_t variant;
        const char *what;
    } cases[] = {{-1, "the course's own gadgets only"}, {0, "layout variant 0"}, {3, "layout variant 3"}};
    for (const auto &k : cases) {
        guest_set(player_course(c.c), COURSE_VARIANT, k.variant);
        gadget_view.variants.clear();
        race_step(c.c, 1.0 / 60.0);
        ASSERT_FALSE(gadget_view.variants.empty()) << k.what;
        EXPECT_EQ(gadget_view.variants.back(), k.variant) << k.what;
        /* the session's record, byte for byte, but for the view's kind */
        const CourseGadget &shown = gadget_view.records[0];
        EXPECT_EQ(shown.def, &gadget_view.kind) << k.what;
        CourseGadget want = moved->instances[0];
        want.def = shown.def;
        EXPECT_EQ(memcmp(&shown, &want, sizeof want), 0) << k.what;
        EXPECT_NE(shown.pos[1], 99.0f) << k.what;
    }
    /* the slab where the course file puts it */
    const float *start = disc.oval.surface.points.at(0).data();
    float h = start[3];
    EXPECT_NEAR(gadget_view.records[0].pos[0],
                start[0] + FIXTURE_GADGET_AHEAD * std::sin(h) + FIXTURE_GADGET_SIDE * std::cos(h), 1e-3);
    EXPECT_NEAR(gadget_view.records[0].pos[1], FIXTURE_GADGET_HEIGHT, 1e-3);
}

TEST(RaceGadgetFeed, AViewOfOtherGadgetsIsLeftAlone)
{
    RaceHooks race_hooks;
    RaceDisc disc;
    std::string path = gadget_disc(disc);
    const struct {
        size_t count;
        bool has_set;
        const char *what;
    } cases[] = {{2, true, "two gadgets in the view, one in the race"},
                 {0, true, "no gadgets in the view"},
                 {0, false, "no gadget set"}};
    for (const auto &k : cases) {
        GadgetViewHooks hooks(k.count, k.has_set);
        RaceContextPtr c(path);
        start_race(c);
        for (int i = 0; i < 3; i++)
            race_step(c.c, 1.0 / 60.0);
        EXPECT_FALSE(gadget_view.variants.empty()) << k.what;
        for (const CourseGadget &g : gadget_view.records) {
            EXPECT_EQ(g.pos[1], 99.0f) << k.what;
            EXPECT_EQ(g.def, &gadget_view.kind) << k.what;
        }
    }
    /* the oval without gadgets: the view keeps its own */
    RaceDisc plain;
    std::string plain_path = race_disc_with_phantoms(plain, 0);
    GadgetViewHooks hooks(1);
    RaceContextPtr c(plain_path);
    start_race(c);
    EXPECT_EQ(race_session_gadget_list(race_session_of(c.c)), nullptr);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(gadget_view.records[0].pos[1], 99.0f);
}

} // namespace
