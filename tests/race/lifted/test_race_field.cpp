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

/* The native phantoms' records and the running order, which live on the
 * host: FNV-1a over their fields. */
uint64_t field_records_hash(RaceSession *s)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void *p, size_t n) {
        for (size_t k = 0; k < n; k++) {
            h ^= static_cast<const uint8_t *>(p)[k];
            h *= 1099511628211ull;
        }
    };
    for (int32_t j = 0; j < s->phantom_count; j++) {
        const NativePhantom &np = s->ph.native_phantom[j];
        const float f[7] = {np.dist, np.speed, np.heading, np.x, np.y, np.z, s->ph.speed_cap[j]};
        const int32_t w[4] = {np.lap, (int32_t)np.finished, (int32_t)np.finish_ms, s->ph.contact[j]};
        mix(f, sizeof f);
        mix(w, sizeof w);
    }
    std::vector<uint8_t> order(RACE_FIELD_MAX);
    mix(order.data(), (size_t)race_session_rank_ids(s, order.data(), RACE_FIELD_MAX));
    return h;
}

uint64_t run_field(const std::string &path, const RaceRequest &r, int steps, uint64_t *records = nullptr)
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
    if (records)
        *records = field_records_hash(s.s);
    return guest_image_hash();
}

/* Two runs of a field of official cars and phantoms; the exact build's
 * image pinned, the same on every host, and with native phantoms their
 * records. */
void check_field(int field, int native_float, uint64_t pinned, uint64_t pinned_records = 0)
{
    RaceHooks hooks;
    RaceDisc disc;
    std::string path = disc.write();
    RaceRequest r = disc.request(6);
    r.field_size = field;
    r.native_float = native_float;
    for (int j = 0; j < field - 6; j++)
        std::snprintf(r.phantom_name[j], sizeof r.phantom_name[j], "Phantom %d", j);
    uint64_t ra = 0, rb = 0;
    uint64_t a = run_field(path, r, kFieldSteps, &ra);
    uint64_t b = run_field(path, r, kFieldSteps, &rb);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ra, rb);
    if (pinned)
        EXPECT_EQ(a, pinned);
    if (pinned_records) {
        EXPECT_EQ(ra, pinned_records);
    }
}

TEST(RaceField, SixGuestPhantomsKeepOneOrderTheSameTwice) { check_field(12, 0, 0xc8a940fa1ea6dbfdull); }
TEST(RaceField, NinetyFourNativePhantomsKeepOneOrderTheSameTwice)
{
    check_field(100, 0, 0x7482eeca0bff3881ull, 0x9b48d2df1b779980ull);
}
TEST(RaceField, TheNativeFloatBuildKeepsOneOrderTheSameTwice) { check_field(12, 1, 0); }

} // namespace
