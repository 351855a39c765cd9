/* A photo film's gadget states and environment block: refused whole with
 * nothing changed when malformed, each frame from the course's own
 * placements, and the film's block read in place of the course's. */
#include "render/view/view_testing.h"
#include "sim/ai/collide/collide.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// Feeds hand-built byte blocks to view_apply_film_gadgets and view_set_environment and reads the
// outcome straight from the view, its scene and the placements. SetUp wires these together without
// a course loader, giving each placement values that are easy to recognise later. The static
// helpers build a gadget block from the inside out: put_f32 and moved make an entry, cat joins
// entries and states puts the head in front. An accepted block edits the fixture's placements in
// place, so the tests compare against the SetUp values.
class ViewFilm : public ::testing::Test {
  protected:
    void SetUp() override
    {
        view = view_create("");
        // Zeroed memory matters here: the environment test relies on env_override_on, sun_on and
        // night_mode starting at 0.
        scene = (CourseScene *)calloc(1, sizeof(CourseScene));
        for (int i = 0; i < 2; i++) {
            CourseGadget &g = placements[i];
            g.pos[0] = 10.0f * (float)(i + 1);
            // The diagonal of a 3x3 matrix, so each gadget starts unturned.
            g.rot[0] = g.rot[4] = g.rot[8] = 1.0f;
            g.vel[1] = 3.0f;
            g.spin[2] = 1.0f;
            g.active = 1;
        }
        gadgets.list.instances = placements;
        gadgets.list.instance_count = 2;
        scene->gadgets = &gadgets;
        view->scene = scene;
    }
    void TearDown() override
    {
        // Detached before view_destroy because the fixture owns the scene and frees it below; its
        // gadgets point at members of this object, not at heap memory.
        view->scene = nullptr;
        view_destroy(view);
        free(scene);
    }

    static void put_f32(std::vector<uint8_t> &b, float f)
    {
        uint8_t w[4];
        memcpy(w, &f, 4);
        b.insert(b.end(), w, w + 4);
    }
    /* the head and one moved entry per given state, then `rest` */
    static std::vector<uint8_t> states(uint16_t count, const std::vector<uint8_t> &entries)
    {
        // Version 0, then the count with its low byte first: a count of 2 gives 0, 2, 0.
        std::vector<uint8_t> b = {0, (uint8_t)(count & 0xff), (uint8_t)(count >> 8)};
        b.insert(b.end(), entries.begin(), entries.end());
        return b;
    }
    static std::vector<uint8_t> moved(uint8_t blink, int8_t ax, int8_t ay, int8_t az, float x, float y, float z)
    {
        // Active, moved, blink, then three signed angle bytes; -128 is stored as 0x80. With three
        // floats the entry is 18 bytes, against two for a kept gadget {1, 0} and one for a
        // switched-off gadget {0}.
        std::vector<uint8_t> e = {1, 1, blink, (uint8_t)ax, (uint8_t)ay, (uint8_t)az};
        put_f32(e, x);
        put_f32(e, y);
        put_f32(e, z);
        return e;
    }
    static std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    RaceView *view = nullptr;
    CourseScene *scene = nullptr;
    CourseGadgets gadgets = {};
    CourseGadget placements[2] = {};
};

} // namespace

TEST_F(ViewFilm, MalformedGadgetStatesChangeNothing)
{
    CourseGadget before[2];
    // A bytewise copy carries any padding too, so the memcmp below can compare whole structs.
    memcpy(before, placements, sizeof before);
    const std::vector<uint8_t> good = moved(1, 0, 0, 0, 1, 2, 3), kept = {1, 0};
    std::vector<uint8_t> wrong_version = states(2, cat(good, kept));
    wrong_version[0] = 1;
    // The moved entry comes first, so a reader that applied entries as it went would already have
    // changed gadget 0 on reaching the extra byte.
    std::vector<uint8_t> trailing = states(2, cat(good, kept));
    trailing.push_back(0);
    // The moved entry goes last here, so the dropped byte cuts into its z float.
    std::vector<uint8_t> short_state = states(2, cat(kept, good));
    short_state.pop_back();
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"one entry too many", states(3, cat(cat(good, kept), kept))},
                 {"one too few", states(1, good)},
                 {"NaN position", states(2, cat(moved(1, 0, 0, 0, 1, NAN, 3), kept))},
                 {"infinite position", states(2, cat(kept, moved(1, 0, 0, 0, INFINITY, 0, 3)))},
                 {"version 1", wrong_version},
                 {"trailing byte", trailing},
                 {"short state", short_state},
                 {"missing moved byte", states(2, {1, 0, 1})},
                 {"head only", {0, 2}}};
    for (const Case &c : cases) {
        EXPECT_EQ(view_apply_film_gadgets(view, c.bytes.data(), c.bytes.size()), 0) << c.what;
        EXPECT_EQ(memcmp(placements, before, sizeof before), 0) << c.what;
        // A refused block must not even leave a backup of the placements behind.
        EXPECT_EQ(view->gadget_backup, nullptr) << c.what;
    }
    EXPECT_EQ(view_apply_film_gadgets(view, nullptr, 3), 0);
    CourseScene *s = view->scene;
    view->scene = nullptr;
    std::vector<uint8_t> ok = states(2, cat(good, kept));
    EXPECT_EQ(view_apply_film_gadgets(view, ok.data(), ok.size()), 0) << "no scene";
    view->scene = s;
}

TEST_F(ViewFilm, EachFrameStartsFromTheCoursePlacements)
{
    /* frame 1: gadget 0 moved and turned, gadget 1 switched off */
    std::vector<uint8_t> first = states(2, cat(moved(9, 64, -128, 32, 1.5f, 2.0f, -3.0f), {0}));
    ASSERT_EQ(view_apply_film_gadgets(view, first.data(), first.size()), 1);
    const CourseGadget &g = placements[0];
    // A signed angle byte spans half a turn each way in steps of pi/128: 64 is a quarter turn,
    // -128 is minus half a turn.
    const float unit = 3.1415925f * 0.0078125f;
    EXPECT_EQ(g.timer, 9);
    EXPECT_FLOAT_EQ(g.angles[0], 64 * unit);
    EXPECT_FLOAT_EQ(g.angles[1], -128 * unit);
    EXPECT_FLOAT_EQ(g.angles[2], 32 * unit);
    EXPECT_EQ(g.pos[0], 1.5f);
    EXPECT_EQ(g.pos[1], 2.0f);
    EXPECT_EQ(g.pos[2], -3.0f);
    float rot[9];
    race_euler_to_matrix(g.angles[0], g.angles[1], g.angles[2], rot);
    // An exact match is fair because the matrix is rebuilt from the stored angles by
    // race_euler_to_matrix.
    EXPECT_EQ(memcmp(rot, g.rot, sizeof rot), 0);
    // A moved gadget loses the course's velocity of 3 and spin of 1, so it holds the pose the film
    // gave it.
    EXPECT_EQ(g.vel[1], 0.0f);
    EXPECT_EQ(g.spin[2], 0.0f);
    EXPECT_EQ(placements[1].active, 0);
    EXPECT_EQ(placements[1].pos[0], 20.0f) << "switched off where it was";

    /* frame 2 keeps both: the course's own positions, not frame 1's */
    std::vector<uint8_t> second = states(2, {1, 0, 1, 0});
    ASSERT_EQ(view_apply_film_gadgets(view, second.data(), second.size()), 1);
    EXPECT_EQ(placements[0].pos[0], 10.0f);
    EXPECT_EQ(placements[0].vel[1], 3.0f);
    EXPECT_EQ(placements[0].rot[0], 1.0f);
    EXPECT_EQ(placements[1].active, 1);
    EXPECT_EQ(view->gadget_backup_count, 2);

    /* a course without gadgets takes only a count of 0 */
    scene->gadgets = nullptr;
    // The second block is well formed, one kept entry under a count of 1, so only the mismatch
    // with the course can refuse it.
    const uint8_t none[3] = {0, 0, 0}, one[5] = {0, 1, 0, 1, 0};
    EXPECT_EQ(view_apply_film_gadgets(view, none, sizeof none), 1);
    EXPECT_EQ(view_apply_film_gadgets(view, one, sizeof one), 0);
    scene->gadgets = &gadgets;
}

TEST_F(ViewFilm, TheFilmsEnvironmentBlockReplacesTheCourses)
{
    // One spare byte keeps the 6133-byte call inside the buffer, so that block is wrong only in
    // its length.
    std::vector<uint8_t> block(6132 + 1, 0);
    memcpy(block.data(), "Env0", 4);
    const float level = 1.0f;
    memcpy(&block[ENV_LEVEL_L], &level, 4);
    const uint32_t night = 1u << 15;
    memcpy(&block[ENV_FLAGS], &night, 4);
    // Set by hand so that a refusal can be seen to leave it alone and an accepted block to clear
    // it.
    view->reflection_ready = 1;
    EXPECT_EQ(view_set_environment(view, block.data(), 6131), 0);
    EXPECT_EQ(view_set_environment(view, block.data(), 6133), 0);
    std::vector<uint8_t> other = block;
    other[3] = '1';
    EXPECT_EQ(view_set_environment(view, other.data(), 6132), 0);
    EXPECT_EQ(scene->env_override_on, 0);
    EXPECT_EQ(scene->sun_on, 0);
    EXPECT_EQ(view->reflection_ready, 1);

    ASSERT_EQ(view_set_environment(view, block.data(), 6132), 1);
    EXPECT_EQ(scene->env_override_on, 1);
    EXPECT_EQ(memcmp(scene->env_override, block.data(), 6132), 0);
    EXPECT_EQ(scene->sun_on, 1) << "the sun read from the film's block";
    EXPECT_EQ(scene->night_mode, 0) << "a loader-only value";
    EXPECT_EQ(view->reflection_ready, 0) << "the reflections are rebuilt";
}
