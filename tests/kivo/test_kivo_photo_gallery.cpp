/* The launcher's gallery run of the program "kivo" on the test disc: it
 * opens the disc's photo project and Photo Outing, and stops at the first
 * photo scene, which the test disc does not carry: exit code 1, no photo
 * written, no line of a saved one, sanitizer-clean. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ProgramPhotoGallery, AMissingSceneEndsTheRunWithOne)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 60;
    std::string out = dir.file("gallery");
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--launcher-gallery", out}, o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("launcher photograph: scene ss_brooklyn did not load"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("launcher photograph: "), std::string::npos) << r.out;
    std::error_code ec;
    EXPECT_TRUE(!std::filesystem::exists(out + "/photos", ec) || std::filesystem::is_empty(out + "/photos", ec));
}
