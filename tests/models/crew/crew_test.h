/*
 * crew_test.h: the crew tests' figure sections: the driver's 20 bones
 * under shuffled palette slots, named props and the bystanders' baked
 * clips, and pit packages made of two such sections.
 */
#ifndef KIVO_TESTS_MODELS_CREW_TEST_H
#define KIVO_TESTS_MODELS_CREW_TEST_H

#include "tools/fixture/fixture_pit_crew.h"

#include <string>
#include <vector>

inline const std::vector<std::string> kStaffProps = {"pen", "board"};

inline std::vector<uint8_t> package(const FixtureFigure &section0, const FixtureFigure &section1)
{
    return fixture_pit_package_write_sections(FixturePitBlock{}, FixturePitBlock{}, fixture_figure_mdls(section0),
                                              fixture_figure_mdls(section1));
}

#endif
