/*
 * The crew and staff scenes: bind skeletons and part lookup on hostile
 * sections, and whole scenes loaded from pit packages with the GL context
 * current (Mesa llvmpipe under Xvfb), all-or-nothing with their messages.
 */
#include "models/crew/crew.h"
#include "tests/models/crew/crew_test.h"
#include "tests/render/render_test_support.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* Captures stderr around one load. */
template <typename F> std::string captured(F load)
{
    // The load runs between the two capture calls, so only its own stderr output is returned. Its
    // result has to leave through a variable that the lambda captures by reference. Captures can't
    // be nested, so a load must not start one itself.
    testing::internal::CaptureStderr();
    load();
    return testing::internal::GetCapturedStderr();
}

TEST(CrewSkeleton, BonesTakeTheirNodesPaletteAndBind)
{
    // The expected palette slot is (7b + 3) mod 20. As 7 and 20 share no factor, the twenty bones
    // get twenty different slots: bone 0 gets 3, bone 14 gets 101 mod 20 = 1. A mix-up between two
    // bones therefore shows.
    std::vector<uint8_t> s = fixture_figure_mdls(crew_figure({}));
    DriverFigure f;
    // The record starts as garbage, so the zero part and skinning counts checked below must have
    // been written by the bind itself.
    memset(&f, 0xAB, sizeof f);
    ASSERT_TRUE(figure_bind_skeleton(s.data(), s.size(), &f));
    EXPECT_EQ(f.bone_count, 20u);
    for (int b = 0; b < FIGURE_BONES; b++) {
        EXPECT_EQ(f.bones[b].present, 1) << b;
        EXPECT_EQ(f.bones[b].palette_index, (b * 7 + 3) % 20) << b;
        EXPECT_EQ(f.bones[b].bind[13], 1.0f + (float)b) << b;
        EXPECT_EQ(f.bones[b].bind[12], 0.01f * (float)b) << b;
        EXPECT_EQ(f.bones[b].part_count, 0) << b;
    }
    EXPECT_EQ(f.skinning_count, 0);
}

TEST(CrewSkeleton, ANameGivenTwiceKeepsTheLaterNodeAndLeavesItsBoneAbsent)
{
    FixtureFigure f = crew_figure({});
    /* nodes run in reverse bone order: node 5 is bone 14, node 6 bone 13 */
    f.nodes[5].name = f.nodes[6].name;
    // Only the name changes, so node 5 keeps bone 14's slot 1 and height 15 while claiming to be
    // bone 13. Node 6 comes later and wins with slot 94 mod 20 = 14 and height 14. No node is left
    // to name bone 14, yet the bind still succeeds.
    std::vector<uint8_t> s = fixture_figure_mdls(f);
    DriverFigure out;
    ASSERT_TRUE(figure_bind_skeleton(s.data(), s.size(), &out));
    EXPECT_EQ(out.bones[14].present, 0);
    EXPECT_EQ(out.bones[13].present, 1);
    EXPECT_EQ(out.bones[13].palette_index, (13 * 7 + 3) % 20);
    EXPECT_EQ(out.bones[13].bind[13], 14.0f);
}

TEST(CrewSkeleton, BadSkeletonsFailAndLeaveTheRecord)
{
    struct Case {
        const char *what;
        // Each spoiler is called twice, first with an empty byte vector to change the figure, then
        // with the section built from it. The ones that patch bytes return at once on the first
        // call.
        void (*spoil)(FixtureFigure &f, std::vector<uint8_t> &bytes); /* bytes empty: the figure's turn */
    };
    const Case cases[] = {
        {"19 nodes", [](FixtureFigure &f, std::vector<uint8_t> &b) { if (b.empty()) f.nodes.pop_back(); }},
        {"21 nodes", [](FixtureFigure &f, std::vector<uint8_t> &b) { if (b.empty()) f.nodes.push_back(f.nodes[0]); }},
        {"repeated palette", [](FixtureFigure &f, std::vector<uint8_t> &) { f.nodes[4].palette = f.nodes[9].palette; }},
        {"palette 20", [](FixtureFigure &f, std::vector<uint8_t> &) { f.nodes[2].palette = 20; }},
        {"palette 2^32-1", [](FixtureFigure &f, std::vector<uint8_t> &) { f.nodes[2].palette = 0xFFFFFFFFu; }},
        {"unknown name", [](FixtureFigure &f, std::vector<uint8_t> &) { f.nodes[5].name = "TAIL_BONE"; }},
        {"node table past the end",
         [](FixtureFigure &, std::vector<uint8_t> &b) {
             if (b.empty())
                 return;
             // Twenty nodes of 80 bytes take 1600 bytes, so size - 1600 is the last start that
             // fits. One more puts just the final byte of the table outside the section.
             uint32_t t = (uint32_t)b.size() - 20 * 80 + 1;
             memcpy(&b[72], &t, 4);
         }},
        {"node table offset wraps",
         [](FixtureFigure &, std::vector<uint8_t> &b) {
             if (b.empty())
                 return;
             // In 32 bits 0xFFFFFFF0 + 1600 wraps to 1584, which looks like an end inside the
             // section. A bounds check has to be done without that wrap to refuse it.
             uint32_t t = 0xFFFFFFF0u;
             memcpy(&b[72], &t, 4);
         }},
        {"name offset wraps",
         [](FixtureFigure &, std::vector<uint8_t> &b) {
             if (b.empty())
                 return;
             // The name offset is the word at 68 of a node, here node 3. The table's place is read
             // from the header word at 72, so the patch follows wherever the fixture puts the
             // table.
             uint32_t table, wild = 0xFFFFFFFFu;
             memcpy(&table, &b[72], 4);
             memcpy(&b[table + 3 * 80 + 68], &wild, 4);
         }},
        {"unterminated name",
         [](FixtureFigure &, std::vector<uint8_t> &b) {
             if (b.empty())
                 return;
             // The name starts on the section's last byte, which is overwritten with a letter. No
             // terminator follows before the end, so a plain string compare would read past the
             // buffer.
             uint32_t table, last = (uint32_t)b.size() - 1;
             memcpy(&table, &b[72], 4);
             b[last] = 'X';
             memcpy(&b[table + 3 * 80 + 68], &last, 4);
         }},
        {"header cut", [](FixtureFigure &, std::vector<uint8_t> &b) { b.resize(b.empty() ? 0 : 91); }},
    };
    for (const Case &c : cases) {
        FixtureFigure f = crew_figure({});
        std::vector<uint8_t> none;
        c.spoil(f, none);
        std::vector<uint8_t> s = fixture_figure_mdls(f);
        // The section is already built here, so a spoiler that changes the figure again on this
        // second call has no effect on the bytes under test.
        c.spoil(f, s);
        DriverFigure out;
        memset(&out, 0x5C, sizeof out);
        // The copy is compared byte for byte after the failed bind, so even a partly filled
        // skeleton counts as a failure. A caller's record must stay as it was.
        DriverFigure before = out;
        EXPECT_FALSE(figure_bind_skeleton(s.data(), s.size(), &out)) << c.what;
        EXPECT_EQ(memcmp(&out, &before, sizeof out), 0) << c.what;
    }
}

TEST(CrewParts, NamesResolveToTheirFirstEntry)
{
    // The skin is part 20 and the props follow from 21 in the order given, which fixes the indices
    // expected below.
    FixtureFigure f = crew_figure({"gun", "fuel"});
    f.part_names.push_back({"gun", 3});       /* a second "gun" loses to the first */
    f.part_names.push_back({"ghost", 999});   /* beyond the part count */
    std::vector<uint8_t> s = fixture_figure_mdls(f);
    // The lookup returns the part index, or -1 for a name that is absent, differs in case or
    // points beyond the part count.
    EXPECT_EQ(figure_find_part(s.data(), s.size(), "SKINNING"), 20);
    EXPECT_EQ(figure_find_part(s.data(), s.size(), "gun"), 21);
    EXPECT_EQ(figure_find_part(s.data(), s.size(), "fuel"), 22);
    EXPECT_EQ(figure_find_part(s.data(), s.size(), "ghost"), -1);
    EXPECT_EQ(figure_find_part(s.data(), s.size(), "LoliPop"), -1);
    EXPECT_EQ(figure_find_part(s.data(), s.size(), "Gun"), -1);

    /* a bad entry before the name ends the search; one after it does not */
    uint32_t table, wild = 0xFFFFFFFFu;
    // The header word at 88 locates the name table, whose entries are 8 bytes with the name's
    // offset first. The search reads entries in order and stops at the first match, so a broken
    // last entry is not reached when looking for "gun".
    memcpy(&table, &s[88], 4);
    std::vector<uint8_t> early = s, late = s;
    memcpy(&early[table + 0 * 8], &wild, 4);
    memcpy(&late[table + (f.part_names.size() - 1) * 8], &wild, 4);
    EXPECT_EQ(figure_find_part(early.data(), early.size(), "gun"), -1);
    EXPECT_EQ(figure_find_part(late.data(), late.size(), "gun"), 21);
    std::vector<uint8_t> wrapped = s;
    // Adding one 8-byte entry to 0xFFFFFFF8 gives exactly 2^32, which wraps to 0 in 32 bits and
    // would pass a careless end check.
    uint32_t far = 0xFFFFFFF8u;
    memcpy(&wrapped[88], &far, 4);
    EXPECT_EQ(figure_find_part(wrapped.data(), wrapped.size(), "gun"), -1);
}

// Loading a scene uploads models, so these tests need a context. A skip in SetUp also keeps the
// test body from running, whereas the skeleton and part tests above run without one.
class CrewScenes : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!RenderWindowEnvironment::open())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
    }
};

TEST_F(CrewScenes, PitCrewLoadsEveryModel)
{
    // Section 0 holds the figure with its props and section 1 the plain figure that gives the
    // shadow skeleton and skin.
    std::vector<uint8_t> p = package(crew_figure(kPitProps), crew_figure({}));
    MotionSet *set = pit_crew_motion_open(p.data(), p.size());
    ASSERT_NE(set, nullptr);
    CrewScene *s = nullptr;
    std::string log = captured([&] { s = figure_load_pit_crew(set); });
    ASSERT_NE(s, nullptr) << log;
    EXPECT_EQ(log, "");
    EXPECT_EQ(s->motion, set);
    EXPECT_EQ(s->skeleton.bone_count, 20u);
    EXPECT_EQ(s->shadow_skeleton.bone_count, 20u);
    EXPECT_EQ(s->skeleton.bones[FIGURE_CRANIUM].palette_index, (FIGURE_CRANIUM * 7 + 3) % 20);
    // All models cut from section 0 share the skin's texture references. The shadow skin comes
    // from section 1 and must have its own.
    GpuModel *shared[] = {s->head,     s->gun,     s->fuel,    s->lollipop, s->baked[0], s->baked[1], s->baked[2],
                          s->baked[3], s->walk[0], s->walk[1], s->walk[2],  s->walk[3],  s->squat};
    ASSERT_NE(s->skin, nullptr);
    for (GpuModel *m : shared) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->texture_refs, s->skin->texture_refs);
    }
    ASSERT_NE(s->shadow_skin, nullptr);
    EXPECT_NE(s->shadow_skin->texture_refs, s->skin->texture_refs);
    EXPECT_EQ(s->pen, nullptr);
    EXPECT_EQ(s->board, nullptr);
    EXPECT_EQ(s->walk_length, kWalkLength);
    EXPECT_EQ(s->squat_length, kSquatLength);
    /* each walk frame draws its one quad */
    for (int k = 0; k < CREW_WALK_FRAMES; k++)
        EXPECT_EQ(s->walk[k]->vertex_count, 6) << k;
    /* the hose takes its 276 points every frame */
    ASSERT_NE(s->hose, nullptr);
    EXPECT_EQ(s->hose->vertex_count, 3 * CREW_HOSE_TRIANGLES);
    EXPECT_EQ(s->hose->texture_count, 0);
    // A point is three floats, so 276 points need 828 floats, while the count passed to the update
    // is in points.
    std::vector<float> points(3 * 3 * CREW_HOSE_TRIANGLES, 0.25f);
    EXPECT_TRUE(render_update_model_points(s->hose, points.data(), 3 * CREW_HOSE_TRIANGLES, 0.8f));
    // Freeing a null scene is allowed, so callers can free without checking whether the load
    // succeeded.
    figure_free_scene(s);
    figure_free_scene(nullptr);
    /* the motion set outlives the scene */
    uint64_t size = 0;
    // The scene only borrows the motion set: a section must still be readable after the scene is
    // freed, and the test destroys the set itself.
    EXPECT_NE(cam_motion_get_section(set, 0, &size), nullptr);
    cam_motion_destroy(set);
}

TEST_F(CrewScenes, LicenceStaffLoadsAndLogs)
{
    std::vector<uint8_t> p = package(crew_figure(kStaffProps), crew_figure({}));
    MotionSet *set = cam_motion_open_package(p.data(), p.size());
    ASSERT_NE(set, nullptr);
    CrewScene *s = nullptr;
    std::string log = captured([&] { s = figure_load_licence_staff(set); });
    ASSERT_NE(s, nullptr) << log;
    // The whole text is compared, so the order counts: the shadow line comes before the staff
    // line.
    EXPECT_EQ(log, "licence scene: resident pitman01 shadow, 20 bind slots\n"
                   "licence scene: resident staff skin/head/pen/board, 20 bind slots\n");
    ASSERT_NE(s->pen, nullptr);
    ASSERT_NE(s->board, nullptr);
    ASSERT_NE(s->head, nullptr);
    EXPECT_EQ(s->pen->texture_refs, s->skin->texture_refs);
    EXPECT_EQ(s->hose, nullptr);
    EXPECT_EQ(s->gun, nullptr);
    figure_free_scene(s);

    cam_motion_destroy(set);

    /* the mesh log adds one line per part and nothing else; the pen draws
     * the quad at x 10: its y runs over the quad's, 0 to 1 */
    FixtureFigure staff = crew_figure(kStaffProps);
    // Every part without a program of its own gets a single zero byte and draws nothing, hence the
    // zero triangles and zero heights expected for all models but the pen.
    staff.model.programs.resize(staff.part_count, std::vector<uint8_t>{0});
    FixtureProgramWriter pen;
    pen.draw(1);
    pen.end();
    // Part 21 is the first prop after the skin at 20. Its one quad makes the two triangles in the
    // expected line.
    staff.model.programs[21] = pen.buf.bytes;
    p = package(staff, crew_figure({}));
    set = cam_motion_open_package(p.data(), p.size());
    ASSERT_NE(set, nullptr);
    fixture_set_env("KIVO_LICENSE_SCENE_LOG", "1");
    log = captured([&] { s = figure_load_licence_staff(set); });
    // The switch is cleared before the assertions, since a failed ASSERT leaves the test at once
    // and would leave the mesh log on for later tests that compare stderr exactly.
    fixture_set_env("KIVO_LICENSE_SCENE_LOG", nullptr);
    ASSERT_NE(s, nullptr) << log;
    EXPECT_EQ(log, "licence mesh: model 20 skin 0 triangles 0 y 0.000000..0.000000\n"
                   "licence mesh: model 14 skin 0 triangles 0 y 0.000000..0.000000\n"
                   "licence mesh: model 21 skin 0 triangles 2 y 0.000000..1.000000\n"
                   "licence mesh: model 22 skin 0 triangles 0 y 0.000000..0.000000\n"
                   "licence mesh: model 20 skin 0 triangles 0 y 0.000000..0.000000\n"
                   "licence scene: resident pitman01 shadow, 20 bind slots\n"
                   "licence scene: resident staff skin/head/pen/board, 20 bind slots\n");
    figure_free_scene(s);
    cam_motion_destroy(set);
}

TEST_F(CrewScenes, AMissingOrBadModelGivesNoSceneAndOneMessage)
{
    // The list is taken by value, so the shared prop list stays whole. The name must be in it,
    // because erasing the end iterator is undefined.
    auto without = [](std::vector<std::string> props, const char *name) {
        props.erase(std::find(props.begin(), props.end(), name));
        return crew_figure(props);
    };
    FixtureFigure nineteen = crew_figure(kPitProps);
    nineteen.nodes.pop_back();
    FixtureFigure shadow_bad = crew_figure({});
    shadow_bad.nodes[1].palette = shadow_bad.nodes[0].palette;
    // Only the part name changes. The part count, the other indices and the node names stay the
    // same, so the skeleton still binds and the failure comes from the part lookup alone.
    auto renamed = [](FixtureFigure f, const char *name) {
        for (FixtureFigurePart &part : f.part_names)
            if (part.name == name)
                part.name += "2";
        return f;
    };
    FixtureFigure no_head = renamed(crew_figure(kPitProps), "CRANIUM");
    struct Case {
        const char *what;
        FixtureFigure section0, section1;
        bool staff;
    };
    const Case cases[] = {
        {"19 nodes", nineteen, crew_figure({}), false},
        {"no BC_SQUAT", without(kPitProps, "BC_SQUAT"), crew_figure({}), false},
        {"no BAKE_GUN2", without(kPitProps, "BAKE_GUN2"), crew_figure({}), false},
        {"no LoliPop", without(kPitProps, "LoliPop"), crew_figure({}), false},
        {"no head", no_head, crew_figure({}), false},
        {"bad shadow skeleton", crew_figure(kPitProps), shadow_bad, false},
        {"no shadow skin", crew_figure(kPitProps), renamed(crew_figure({}), "SKINNING"), false},
        {"no skin", renamed(crew_figure(kPitProps), "SKINNING"), crew_figure({}), false},
        {"staff: no pen", without(kStaffProps, "pen"), crew_figure({}), true},
        {"staff: 19 nodes", nineteen, crew_figure({}), true},
        {"staff: bad shadow skeleton", crew_figure(kStaffProps), shadow_bad, true},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> p = package(c.section0, c.section1);
        MotionSet *set = c.staff ? cam_motion_open_package(p.data(), p.size()) : pit_crew_motion_open(p.data(), p.size());
        // Opening must succeed even for a spoiled figure, so that the failure is the scene load's
        // and not the package's.
        ASSERT_NE(set, nullptr) << c.what;
        CrewScene *s = nullptr;
        std::string log = captured([&] { s = c.staff ? figure_load_licence_staff(set) : figure_load_pit_crew(set); });
        EXPECT_EQ(s, nullptr) << c.what;
        // An exact match proves one message per failed load, whichever model was at fault, and no
        // success line printed before the failure was found.
        EXPECT_EQ(log, c.staff ? "licence scene: staff MDLS decode failed\n" : "pit crew MDLS decode failed\n")
            << c.what;
        // The pointer is null when the test passes. The call matters only if a load wrongly
        // returned a scene, which is then released before its motion set.
        figure_free_scene(s);
        cam_motion_destroy(set);
    }

    /* no motion set, no scene and no message */
    std::string log = captured([] {
        EXPECT_EQ(figure_load_pit_crew(nullptr), nullptr);
        EXPECT_EQ(figure_load_licence_staff(nullptr), nullptr);
    });
    EXPECT_EQ(log, "");
}

} // namespace
