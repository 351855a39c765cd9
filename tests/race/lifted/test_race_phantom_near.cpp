/*
 * The phantoms' bins for the field's pair tests: every phantom a pair test
 * could answer yes for is among the candidates, also after phantoms move,
 * and a number that is not small and finite sends every phantom back.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_phantom_near.h"

namespace {

constexpr int kCount = RACE_PHANTOM_MAX;

/* Phantoms spread over a lap and packed in places (several share a
 * distance or a spot, some straddle cell edges). */
std::vector<NativePhantom> field(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> lap(-50.0f, 3000.0f), pack(0.0f, 20.0f), plane(-300.0f, 300.0f);
    std::vector<NativePhantom> p(kCount);
    for (int k = 0; k < kCount; k++) {
        std::memset(&p[k], 0, sizeof p[k]);
        p[k].dist = k % 3 == 0 ? 1000.0f + pack(rng) : lap(rng);
        p[k].x = k % 4 == 0 ? 8.5f * (float)(k % 5) + pack(rng) * 0.1f : plane(rng);
        p[k].z = k % 4 == 0 ? -8.5f + pack(rng) * 0.1f : plane(rng);
    }
    p[7].dist = p[8].dist;
    p[9].x = p[10].x;
    p[9].z = p[10].z;
    return p;
}

/* The following test's window: the other's distance less this one's,
 * as the host tells it, within (-1, 13). */
bool may_follow(const NativePhantom &self, const NativePhantom &other)
{
    double d = (double)other.dist - (double)self.dist;
    return d > -1.0 && d < 13.0;
}

bool may_touch(float x, float z, const NativePhantom &other)
{
    double dx = (double)x - (double)other.x, dz = (double)z - (double)other.z;
    return dx > -3.2 && dx < 3.2 && dz > -3.2 && dz < 3.2;
}

void expect_ahead_holds_followers(const RaceNearDistances &n, const std::vector<NativePhantom> &p)
{
    int16_t out[kCount];
    for (int i = 0; i < kCount; i++) {
        int32_t count = race_near_distances_ahead(&n, p[i].dist, out);
        ASSERT_GE(count, 0) << i;
        std::set<int> got(out, out + count);
        EXPECT_EQ(got.size(), (size_t)count) << "each phantom once";
        for (int j = 0; j < kCount; j++)
            if (may_follow(p[i], p[j]))
                EXPECT_TRUE(got.count(j)) << "phantom " << i << " misses " << j;
    }
}

TEST(RacePhantomNear, DistancesHoldEveryPhantomCloseAheadAsTheyMove)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::vector<NativePhantom> p = field(seed);
        RaceNearDistances n;
        race_near_distances_build(&n, p.data(), kCount);
        expect_ahead_holds_followers(n, p);
        /* small steps, a lap wrap, steps back as after a contact */
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> who(0, kCount - 1);
        std::uniform_real_distribution<float> step(-1.0f, 20.0f);
        for (int m = 0; m < 300; m++) {
            int k = who(rng);
            p[k].dist = m % 50 == 0 ? p[k].dist - 3000.0f : p[k].dist + step(rng);
            race_near_distances_move(&n, k, p[k].dist);
        }
        expect_ahead_holds_followers(n, p);

        /* one distance that is not small: every phantom is a candidate,
         * until it is small again */
        int16_t out[kCount];
        for (float wild : {NAN, INFINITY, -2e6f, 1048576.0f}) {
            float was = p[5].dist;
            race_near_distances_move(&n, 5, wild);
            EXPECT_EQ(race_near_distances_ahead(&n, 100.0f, out), -1) << wild;
            race_near_distances_move(&n, 5, was);
            EXPECT_GE(race_near_distances_ahead(&n, 100.0f, out), 0) << wild;
            EXPECT_EQ(race_near_distances_ahead(&n, wild, out), -1) << wild;
        }
    }
}

TEST(RacePhantomNear, GridHoldsEveryLaterPhantomWithinReachAscending)
{
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        std::vector<NativePhantom> p = field(seed);
        RaceNearGrid g;
        race_near_grid_build(&g, p.data(), kCount);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> jitter(-4.0f, 4.0f);
        int16_t out[kCount];
        for (int i = 0; i < kCount; i++) {
            /* phantom i has just moved; the later ones stand as built */
            float x = p[i].x + jitter(rng), z = p[i].z + jitter(rng);
            int32_t count = race_near_grid_around(&g, x, z, i, out);
            ASSERT_GE(count, 0);
            for (int e = 0; e < count; e++) {
                EXPECT_GT(out[e], i);
                if (e > 0)
                    EXPECT_LT(out[e - 1], out[e]) << "ascending, each once";
            }
            std::set<int> got(out, out + count);
            for (int j = i + 1; j < kCount; j++)
                if (may_touch(x, z, p[j]))
                    EXPECT_TRUE(got.count(j)) << "phantom " << i << " misses " << j;
        }
        EXPECT_EQ(race_near_grid_around(&g, NAN, 0.0f, 0, out), -1);
        EXPECT_EQ(race_near_grid_around(&g, 0.0f, 2e6f, 0, out), -1);
        p[40].z = NAN;
        race_near_grid_build(&g, p.data(), kCount);
        EXPECT_EQ(race_near_grid_around(&g, 0.0f, 0.0f, 0, out), -1) << "a phantom nowhere";
    }
}

} // namespace
