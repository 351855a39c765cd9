/*
 * crew_test.h: the crew tests' figure sections: the driver's 20 bones
 * under shuffled palette slots, named props and the bystanders' baked
 * clips, and pit packages made of two such sections.
 */
#ifndef KIVO_TESTS_MODELS_CREW_TEST_H
#define KIVO_TESTS_MODELS_CREW_TEST_H

#include "tools/fixture/fixture_figure.h"
#include "tools/fixture/fixture_pit_motion.h"

#include <string>
#include <vector>

/* A baked clip's record: frame Z draws object Z (four frames). */
inline std::vector<uint8_t> clip_program()
{
    FixtureProgramWriter p;
    p.buf.raw(std::vector<uint8_t>{76, 9, 0});
    size_t table = p.switch_table(77, 4, 4);
    for (uint32_t k = 0; k < 4; k++) {
        p.set_case(table, k, p.pos());
        p.draw(k);
        p.end();
    }
    return p.buf.bytes;
}

inline const float kWalkLength = 2.5f, kSquatLength = 1.25f;

/* The driver's 20 bones with their nodes in reverse order and palette
 * slots that are neither the node order nor the bone order, the bone's
 * bind matrix marked by its bone index; then the named props, "BC_WALK"
 * and "BC_SQUAT" as baked clips of four frames. */
inline FixtureFigure crew_figure(const std::vector<std::string> &props)
{
    FixtureFigure f = fixture_figure_driver();
    std::vector<FixtureFigureNode> reversed(f.nodes.rbegin(), f.nodes.rend());
    for (size_t n = 0; n < reversed.size(); n++) {
        uint32_t bone = (uint32_t)(reversed.size() - 1 - n);
        reversed[n].palette = (bone * 7 + 3) % 20;
        reversed[n].matrix[13] = 1.0f + (float)bone;
    }
    f.nodes = reversed;
    FixtureMdls &m = f.model;
    m.objects = {fixture_two_pose_quad(0), fixture_two_pose_quad(10), fixture_two_pose_quad(20),
                 fixture_two_pose_quad(30)};
    m.nodes = {{"hips", 0}, {"time", 3}};
    m.id_bound = 16;
    m.figure_area = fixture_figure_program(0, kWalkLength, 4, 9);
    m.figure_area.resize(40);
    std::vector<uint8_t> squat = fixture_figure_program(0, kSquatLength, 4, 9);
    m.figure_area.insert(m.figure_area.end(), squat.begin(), squat.end());
    for (const std::string &name : props) {
        uint16_t part = f.part_count++;
        f.part_names.push_back({name, part});
        if (name == "BC_WALK" || name == "BC_SQUAT") {
            m.programs.resize(part + 1, std::vector<uint8_t>{0});
            m.figure_offsets.resize(part + 1, 0xFFFFFFFFu);
            m.programs[part] = clip_program();
            m.figure_offsets[part] = name == "BC_WALK" ? 0 : 40;
        }
    }
    return f;
}

inline const std::vector<std::string> kPitProps = {"gun",       "fuel",     "LoliPop", "BAKE_FUEL", "BAKE_LOLI",
                                            "BAKE_GUN",  "BAKE_GUN2", "BC_WALK", "BC_SQUAT"};
inline const std::vector<std::string> kStaffProps = {"pen", "board"};

inline std::vector<uint8_t> package(const FixtureFigure &section0, const FixtureFigure &section1)
{
    return fixture_pit_package_write_sections(FixturePitBlock{}, FixturePitBlock{}, fixture_figure_mdls(section0),
                                              fixture_figure_mdls(section1));
}

#endif
