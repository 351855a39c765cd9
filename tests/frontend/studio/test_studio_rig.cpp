/*
 * studio-rig.txt: the reader over tables of files (complete, partial,
 * hostile), the file written in one step and read back, and the orbit
 * against its formulas in double.
 */
#include "frontend/studio/studio.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <string>

namespace {

// The header itself contains the bare word "camera" followed by "and", so the reader has to get
// past it without disturbing the values that come after.
const char kWritten[] = "# Kivo Engine studio rig - where the captain put the camera and the car.\n"
                        "# camera/target: look-at, scene units. car: offset on the floor. car_angle: radians.\n"
                        "camera 1.0000 2.0000 3.0000\ntarget 4.0000 5.0000 6.0000\ncar 7.0000 0.0000 8.0000\n"
                        "car_angle 0.5000\ncar_code fr_roadster_04\ncamera_lock 0\n";

} // namespace

TEST(StudioRig, ReadsCompleteAndPartialFiles)
{
    // complete is 1 once camera, target, car, car_angle and car_code have all been read;
    // camera_lock is optional, as the second row shows. A field the text leaves out keeps its
    // default: 9.0671, -0.686, 0, an empty code and lock 1. The last of a repeated key wins.
    // Numbers are stored one at a time, so "camera 5 inf 3" changes camera[0] to 5 and then stops.
    // 1e30 fits a float, but 1e39 overflows and is refused.
    struct Case {
        std::string text;
        int complete;
        float camera0, target0, angle;
        const char *code;
        int lock;
    } cases[] = {
        {kWritten, 1, 1, 4, 0.5f, "fr_roadster_04", 0},
        {"camera 1 2 3 target 4 5 6 car 7 0 8 car_angle 0.5 car_code c", 1, 1, 4, 0.5f, "c", 1},
        {"camera 1 2 3", 0, 1, -0.686f, 0, "", 1},
        {"car_code a camera 1 2 3 target 4 5 6 car 7 0 8 car_angle 2 camera 9 9 9 car_code b", 1, 9, 4, 2, "b", 1},
        {"hello camera x 1 2 3 target 4 5 6", 0, 9.0671f, 4, 0, "", 1},
        {"camera nan 2 3", 0, 9.0671f, -0.686f, 0, "", 1},
        {"camera 5 inf 3 car_angle -inf", 0, 5, -0.686f, 0, "", 1},
        {"camera 1e30 0 0 car_angle 1e39", 0, 1e30f, -0.686f, 0, "", 1},
        {"camera_lock maybe camera_lock 0", 0, 9.0671f, -0.686f, 0, "", 0},
        {"car_code", 0, 9.0671f, -0.686f, 0, "", 1},
    };
    for (const Case &c : cases) {
        StudioRig rig;
        studio_rig_default(&rig);
        EXPECT_EQ(studio_rig_parse(c.text.data(), c.text.size(), &rig), c.complete) << c.text;
        EXPECT_FLOAT_EQ(rig.camera[0], c.camera0) << c.text;
        EXPECT_FLOAT_EQ(rig.target[0], c.target0) << c.text;
        EXPECT_FLOAT_EQ(rig.car_angle, c.angle) << c.text;
        EXPECT_STREQ(rig.car_code, c.code) << c.text;
        EXPECT_EQ(rig.camera_lock, c.lock) << c.text;
        // The infinity in "camera 5 inf 3" would land in camera[1], which the comparisons above
        // don't look at.
        for (float v : {rig.camera[1], rig.camera[2], rig.car_angle})
            EXPECT_TRUE(isfinite(v)) << c.text;
    }
    /* a word longer than a token is read in pieces of 31 */
    std::string long_code = "car_code " + std::string(60, 'k');
    StudioRig rig;
    studio_rig_default(&rig);
    studio_rig_parse(long_code.data(), long_code.size(), &rig);
    // Only the first piece becomes the code; the other 29 letters are neither appended nor taken
    // for a key.
    EXPECT_EQ(std::string(rig.car_code), std::string(31, 'k'));
    /* ten megabytes of tokens */
    std::string flood;
    // The last piece added before the size limit is "camera 1 ", so the final "camera" arrives
    // where a second number was expected. It must still count as a key, or camera[0] would stay 1.
    for (int i = 0; flood.size() < 10u * 1024 * 1024; i++)
        flood += i % 2 ? "camera 1 " : "xx ";
    flood += "camera 3 2 1";
    studio_rig_default(&rig);
    EXPECT_EQ(studio_rig_parse(flood.data(), flood.size(), &rig), 0);
    EXPECT_FLOAT_EQ(rig.camera[0], 3);
    EXPECT_FLOAT_EQ(rig.camera[2], 1);
}

TEST(StudioRig, WrittenInOneStepAndReadBack)
{
    FixtureTempDir dir;
    std::string path = dir.file("studio-rig.txt");
    StudioRig rig;
    studio_rig_default(&rig);
    // This read has to come before the write, while the path is still missing.
    EXPECT_EQ(studio_rig_read(path.c_str(), &rig), 0) << "no file";
    EXPECT_FLOAT_EQ(rig.camera[0], 9.0671f) << "untouched";
    rig.car_angle = -1.25f;
    rig.camera_lock = 0;
    snprintf(rig.car_code, sizeof rig.car_code, "%s", "kivo_test_car");
    ASSERT_EQ(studio_rig_write(path.c_str(), &rig), 1);
    // Kept as bytes for the comparison at the end of the test.
    std::vector<uint8_t> bytes = fixture_read_file(path);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("camera 9.0671 1.4608 1.9929\ntarget -0.6860 0.9667 3.1414\ncar -0.7700 0.0000 0.0733\n"
                        "car_angle -1.2500\ncar_code kivo_test_car\ncamera_lock 0\n"),
              std::string::npos)
        << text;
    // rfind from position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(text.rfind("# Kivo Engine studio rig - where the captain put the camera and the car.\n", 0), 0u);
    StudioRig back;
    studio_rig_default(&back);
    // Set to the opposite of the written value, so the 0 below can only come from the file.
    back.camera_lock = 1;
    EXPECT_EQ(studio_rig_read(path.c_str(), &back), 1);
    EXPECT_FLOAT_EQ(back.car_angle, -1.25f);
    EXPECT_EQ(back.camera_lock, 0);
    EXPECT_STREQ(back.car_code, "kivo_test_car");
    /* a rig that cannot be written leaves the old file whole */
    std::filesystem::create_directories(std::filesystem::u8path(dir.file("folder.txt")));
    // A directory already holds this name, so no file can be put there.
    EXPECT_EQ(studio_rig_write(dir.file("folder.txt").c_str(), &rig), 0);
    EXPECT_EQ(studio_rig_write("", &rig), 0);
    EXPECT_EQ(fixture_read_file(path), bytes);
}

TEST(StudioRig, OrbitKeepsTheDistanceAndClampsThePitch)
{
    const float target[3] = {1.0f, 0.5f, -2.0f};
    struct Case {
        float camera[3];
        float yaw, pitch;
    } cases[] = {
        {{4, 1.5f, 2}, 0.3f, 0.1f}, {{4, 1.5f, 2}, -2.0f, 0}, {{1, 0.5f, 3}, 0, 5.0f}, {{1, 0.5f, 3}, 0.7f, -5.0f},
    };
    for (const Case &c : cases) {
        // The orbit moves the camera in place; the untouched c.camera is needed for the expected
        // values.
        float cam[3] = {c.camera[0], c.camera[1], c.camera[2]};
        studio_rig_orbit(cam, target, c.yaw, c.pitch);
        double dx = c.camera[0] - target[0], dy = c.camera[1] - target[1], dz = c.camera[2] - target[2];
        double r = sqrt(dx * dx + dy * dy + dz * dz);
        // Turning the offset this way lowers its heading atan2(x, z) by c.yaw: the last case goes
        // from 0 to -0.7.
        double gx = dx * cos(c.yaw) - dz * sin(c.yaw), gz = dx * sin(c.yaw) + dz * cos(c.yaw);
        double yaw = atan2(gx, gz);
        // The first case has offset (3, 1, 4), so its pitch is atan2(1, 5) + 0.1 = 0.297, within
        // the limits. The third starts level and asks for 5, which is held at 1.55, just short of
        // straight up, so cos(pitch) stays above zero and the heading is not lost.
        double pitch = std::clamp(atan2(dy, sqrt(gx * gx + gz * gz)) + c.pitch, -0.02, 1.55);
        EXPECT_NEAR(cam[0], target[0] + sin(yaw) * cos(pitch) * r, 1e-4);
        EXPECT_NEAR(cam[1], target[1] + sin(pitch) * r, 1e-4);
        EXPECT_NEAR(cam[2], target[2] + cos(yaw) * cos(pitch) * r, 1e-4);
        double nr = sqrt(pow(cam[0] - target[0], 2) + pow(cam[1] - target[1], 2) + pow(cam[2] - target[2], 2));
        EXPECT_NEAR(nr, r, 1e-4);
    }
    // With the camera on the target the offset has no direction to turn, so the position must stay
    // as it is.
    float on_target[3] = {1.0f, 0.5f, -2.0f};
    studio_rig_orbit(on_target, target, 1, 1);
    EXPECT_FLOAT_EQ(on_target[0], 1.0f) << "no distance, no orbit";
}
