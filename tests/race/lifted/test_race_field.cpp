/*
 * The whole field on the oval: six official cars with six guest phantoms
 * (real game cars in the phantom race copy) and with 94 native phantoms,
 * in both builds; every step's merged places are one permutation of the
 * field, and two runs end on one image.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_session_state.h"
#include "tests/race/lifted/race_session_run.h"

namespace {

/* Past the count-down with every car under way; the whole race would
 * take several seconds per run. */
constexpr int kFieldSteps = 600;

uint64_t run_field(const std::string &path, const RaceRequest &r, int steps)
{
    RaceSessionPtr s(path, r);
    EXPECT_NE(s.s, nullptr) << s.msg;
    if (!s.s)
        return 0;
    std::vector<RacePositionEntry> rows(RACE_FIELD_MAX);
    for (int step = 1; step <= steps; step++) {
        EXPECT_EQ(race_session_step(s.s), 1) << "step " << step;
        int n = race_session_copy_positions(s.s, rows.data(), RACE_FIELD_MAX);
        EXPECT_EQ(n, r.field_size) << "step " << step;
        std::vector<int> seen(RACE_FIELD_MAX + 1, 0);
        for (int k = 0; k < n; k++) {
            EXPECT_EQ(rows[k].merged, k + 1) << "step " << step;
            if (rows[k].id >= 0 && rows[k].id < n)
                seen[rows[k].id]++;
        }
        for (int id = 0; id < n; id++)
            EXPECT_EQ(seen[id], 1) << "step " << step << " id " << id;
        if (::testing::Test::HasFailure())
            return 0;
    }
    return guest_image_hash();
}

/* Two runs of a field of official cars and phantoms; the exact build's
 * image pinned, the same on every host. */
void check_field(int field, int native_float, uint64_t pinned)
{
    RaceHooks hooks;
    RaceDisc disc;
    std::string path = disc.write();
    RaceRequest r = disc.request(6);
    r.field_size = field;
    r.native_float = native_float;
    for (int j = 0; j < field - 6; j++)
        std::snprintf(r.phantom_name[j], sizeof r.phantom_name[j], "Phantom %d", j);
    uint64_t a = run_field(path, r, kFieldSteps);
    uint64_t b = run_field(path, r, kFieldSteps);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    if (pinned)
        EXPECT_EQ(a, pinned);
}

TEST(RaceField, SixGuestPhantomsKeepOneOrderTheSameTwice) { check_field(12, 0, 0xc8a940fa1ea6dbfdull); }
TEST(RaceField, NinetyFourNativePhantomsKeepOneOrderTheSameTwice) { check_field(100, 0, 0x7482eeca0bff3881ull); }
TEST(RaceField, TheNativeFloatBuildKeepsOneOrderTheSameTwice) { check_field(12, 1, 0); }

} // namespace
