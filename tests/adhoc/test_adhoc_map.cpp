/*
 * Maps of many keys: lookups find exactly the key a scan of the key list
 * in insertion order finds, under the machine's equality (numbers by
 * value across kinds, -0 and 0 alike, NaN equal to nothing, strings by
 * bytes, nil and void alike, other objects by identity).
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

/* whether a scan of the map's keys in order finds one equal to `key` */
bool scan_has(AdhocObject *map, const AdhocValue *key)
{
    for (int32_t i = 0; i < adhoc_count(map); i++) {
        AdhocValue k;
        adhoc_map_key_at(&k, map, i);
        if (adhoc_compare(&k, key))
            return true;
    }
    return false;
}

} // namespace

TEST(AdhocMap, ManyKeysMatchTheScanAndKeepOrder)
{
    TestMachine m;
    AdhocObject *map = adhoc_new_map(m.ctx);
    AdhocObject *other = adhoc_new_array(m.ctx);
    std::vector<AdhocValue> keys;
    AdhocValue v;
    for (int i = 0; i < 40; i++) {
        adhoc_make_int(&v, i * 3);
        keys.push_back(v);
    }
    for (int i = 0; i < 12; i++) {
        char text[16];
        snprintf(text, sizeof text, "k%d", i);
        adhoc_make_string(&v, m.ctx, text);
        keys.push_back(v);
    }
    adhoc_make_double(&v, 2.5);
    keys.push_back(v);
    adhoc_make_int(&v, (int64_t)1 << 40);
    keys.push_back(v);
    adhoc_make_object_value(&v, other);
    keys.push_back(v);
    adhoc_make_nil(&v);
    keys.push_back(v);
    AdhocValue one;
    adhoc_make_int(&one, 1);
    for (const AdhocValue &k : keys)
        ASSERT_EQ(adhoc_map_insert(m.ctx, map, &k, &one), 1);
    ASSERT_EQ(adhoc_count(map), (int32_t)keys.size());
    for (size_t i = 0; i < keys.size(); i++) {
        AdhocValue k;
        adhoc_map_key_at(&k, map, (int32_t)i);
        EXPECT_TRUE(adhoc_compare(&k, &keys[i])) << i;
    }

    /* probes: equal under the machine's rule or not; each is inserted when
     * absent, so later probes also see the grown map */
    std::vector<AdhocValue> probes;
    adhoc_make_double(&v, 9.0); /* int 9 */
    probes.push_back(v);
    adhoc_make_float(&v, -0.0); /* int 0 */
    probes.push_back(v);
    adhoc_make_bool(&v, 1); /* 1 is absent */
    probes.push_back(v);
    adhoc_make_int(&v, 1); /* now present as true */
    probes.push_back(v);
    adhoc_make_double(&v, 2.5);
    probes.push_back(v);
    adhoc_make_double(&v, (double)((int64_t)1 << 40));
    probes.push_back(v);
    adhoc_make_double(&v, NAN);
    probes.push_back(v);
    probes.push_back(v); /* NaN never matches, not even itself */
    adhoc_make_string(&v, m.ctx, "k7"); /* another object, same bytes */
    probes.push_back(v);
    adhoc_make_string(&v, m.ctx, "k12");
    probes.push_back(v);
    adhoc_make_string(&v, m.ctx, "k12");
    probes.push_back(v);
    adhoc_make_object_value(&v, other);
    probes.push_back(v);
    adhoc_make_object_value(&v, adhoc_new_array(m.ctx));
    probes.push_back(v);
    v.tag = ADHOC_VOID; /* nil is present */
    v.payload.object = nullptr;
    probes.push_back(v);
    for (int i = 0; i < 300; i++) { /* grows the index past several sizes */
        adhoc_make_int(&v, i);
        probes.push_back(v);
    }
    for (size_t i = 0; i < probes.size(); i++) {
        bool expected_new = !scan_has(map, &probes[i]);
        int32_t before = adhoc_count(map);
        EXPECT_EQ(adhoc_map_insert(m.ctx, map, &probes[i], &one), expected_new ? 1 : 0) << i;
        EXPECT_EQ(adhoc_count(map), before + (expected_new ? 1 : 0)) << i;
        AdhocValue last;
        adhoc_map_key_at(&last, map, adhoc_count(map) - 1);
        if (expected_new) {
            EXPECT_TRUE(adhoc_compare(&last, &probes[i]) || std::isnan(adhoc_to_double(&probes[i]))) << i;
        }
    }
}

TEST(AdhocMap, KeysCountingUpFromZeroMatchTheScan)
{
    /* a map filled with 0, 1, 2, ... in order (an array kept as a map),
     * probed by every kind of equal and unequal key, then given a key out
     * of that order and probed again */
    TestMachine m;
    AdhocObject *map = adhoc_new_map(m.ctx);
    AdhocValue v, one;
    adhoc_make_int(&one, 1);
    uint64_t heap_before = m.ctx->heap_bytes;
    for (int i = 0; i < 40; i++) {
        adhoc_make_int(&v, i);
        ASSERT_EQ(adhoc_map_insert(m.ctx, map, &v, &one), 1);
    }
    /* values and keys of 64 entries count, whether the keys are kept or not */
    EXPECT_EQ(m.ctx->heap_bytes - heap_before, 64u * sizeof(AdhocValue) * 2);
    std::vector<AdhocValue> probes;
    for (double d : std::vector<double>{0.0, -0.0, 2.0, 39.0, 40.0, 2.5, -1.0, 1e10, NAN, INFINITY}) {
        adhoc_make_double(&v, d);
        probes.push_back(v);
        adhoc_make_float(&v, d);
        probes.push_back(v);
    }
    for (int64_t n : std::vector<int64_t>{0, 39, 40, -1, (int64_t)1 << 33}) {
        adhoc_make_int(&v, n);
        probes.push_back(v);
        v.tag = ADHOC_LONG;
        probes.push_back(v);
    }
    adhoc_make_bool(&v, 1);
    probes.push_back(v);
    adhoc_make_string(&v, m.ctx, "1");
    probes.push_back(v);
    adhoc_make_nil(&v);
    probes.push_back(v);
    /* the probe string above counts too; measure the map alone from here */
    heap_before = m.ctx->heap_bytes - 64u * sizeof(AdhocValue) * 2;
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i < probes.size(); i++) {
            int32_t at = adhoc_map_find(map, &probes[i]);
            EXPECT_EQ(at >= 0, scan_has(map, &probes[i])) << "round " << round << " probe " << i;
            if (at >= 0) {
                AdhocValue k;
                adhoc_map_key_at(&k, map, at);
                EXPECT_TRUE(adhoc_compare(&k, &probes[i])) << "round " << round << " probe " << i;
            }
        }
        if (round == 1)
            break;
        EXPECT_EQ(m.ctx->heap_bytes - heap_before, 64u * sizeof(AdhocValue) * 2);
        adhoc_make_int(&v, 1000);
        ASSERT_EQ(adhoc_map_insert(m.ctx, map, &v, &one), 1);
        adhoc_make_double(&v, 1000.0);
        EXPECT_EQ(adhoc_map_insert(m.ctx, map, &v, &one), 0);
        adhoc_make_int(&v, 40);
        EXPECT_EQ(adhoc_map_insert(m.ctx, map, &v, &one), 1);
        EXPECT_EQ(m.ctx->heap_bytes - heap_before, 64u * sizeof(AdhocValue) * 2);
        for (int32_t i = 0; i < adhoc_count(map); i++) {
            AdhocValue k;
            adhoc_map_key_at(&k, map, i);
            EXPECT_EQ(k.tag, ADHOC_INT) << i;
            EXPECT_EQ(k.payload.i, i < 40 ? i : i == 40 ? 1000 : 40) << i;
        }
    }
}
