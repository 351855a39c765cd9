/* Engine layer files and the per-tick layer choice; where a car's sets are
 * found (a mod's file, then the disc); the race effect table, the level
 * file and the console tables of the game image. */
#include "sound_test_support.h"

#include "disc/data/disc_data.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_volume.h"

#include <math.h>
#include <string.h>

namespace {

// One short waveform is enough, because the layer tests look at parsed fields and at chosen
// pitches and levels, not at the sound itself.
std::vector<uint8_t> short_loop()
{
    return fixture_adpcm_encode(fixture_sine(500, 48000, 56, 8000), 0);
}

/* L0 200..1999 at 1000, L1 2500..4000 at 3000, L2 4001..6000 at 5000 */
std::vector<uint8_t> three_layers()
{
    // A row holds the reference speed, the lowest and highest speed, a level, the pitch at the
    // reference speed and the sample offset. The three rows share the one sample at offset 0.
    // Speeds 2000 to 2499 lie between L0 and L1 and so give a crossfade, while L1 and L2 touch at
    // 4000 and 4001 and leave no gap. The expected values below depend on both borders.
    std::vector<FixtureEngineLayer> l(3);
    l[0] = {1000, 200, 1999, 0x3FFF, 0x1000, 0};
    l[1] = {3000, 2500, 4000, 0x3FFF, 3000, 0};
    l[2] = {5000, 4001, 6000, 0x3FFF, 0x2000, 0};
    return fixture_engine_layers(l, {short_loop()});
}

// Owns the parsed set and frees it at the end of the scope, so a set must have a single holder.
// The file bytes are usually a temporary that is gone once the declaration ends, so the tests rely
// on a set that keeps no pointer into them.
struct Layers {
    EngineLayerSet *set;
    explicit Layers(const std::vector<uint8_t> &file) : set(sound_engine_layers_parse(file.data(), file.size(), 0)) {}
    ~Layers() { sound_engine_layers_free(set); }
};

/* rises to full over the first 1,024 entries, the ones full weight reaches */
std::vector<int16_t> test_curve()
{
    // Entry 1023 is 4092 and entry 1024 is the first at 4096. The rise is linear, so a crossfade
    // level can be worked out by hand from the position in the gap.
    std::vector<int16_t> c(ENGINE_CURVE_VALUES);
    for (int i = 0; i < ENGINE_CURVE_VALUES; i++)
        c[i] = (int16_t)(i * 4 < 4096 ? i * 4 : 4096);
    return c;
}

// Takes the bytes by value, so the caller's file keeps its length. A size above the present one
// would pad with zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

} // namespace

TEST(EngineLayers, ParseChecksEveryField)
{
    Layers good(three_layers());
    ASSERT_NE(good.set, nullptr);
    ASSERT_EQ(good.set->count, 3u);
    EXPECT_EQ(good.set->layers[1].reference, 3000);
    EXPECT_EQ(good.set->layers[1].lowest, 2500);
    EXPECT_EQ(good.set->layers[2].pitch, 0x2000);
    EXPECT_GT(good.set->layers[0].sample.frame_count, 0u);
    // The last argument picks the set within the file, and the fixture fills set 0 alone. Asking
    // for an empty set gives null, not a set with a count of 0.
    EXPECT_EQ(sound_engine_layers_parse(three_layers().data(), three_layers().size(), 1), nullptr)
        << "set 1 holds no layers";

    // Builds a two-layer file with one defect. The change gets the layers and the header count by
    // reference; a count left at -1 stands for no override, so just the two count cases write a
    // false one. Layer 1 starts at 2001, which makes a highest speed of 2000 wrong by exactly one.
    auto with = [](auto change) {
        std::vector<FixtureEngineLayer> l(2);
        l[1].lowest = 2001, l[1].highest = 3000;
        int64_t count = -1;
        change(l, count);
        return fixture_engine_layers(l, {short_loop()}, count);
    };
    // These two defects are patched into finished bytes, because they concern header fields that
    // the builder fills in itself. Both files are otherwise the valid three-layer file, so the
    // patched field is the reason for the refusal.
    std::vector<uint8_t> table_past_end = three_layers();
    table_past_end[28] = 0xF0;
    std::vector<uint8_t> data_past_end = three_layers();
    data_past_end[16] = 0xFF, data_past_end[17] = 0xFF;
    // The limits are met from just outside: a count of 257 and a file of 47 bytes are each one
    // step beyond what is accepted. The cut at 60 bytes leaves the header whole but ends inside
    // the layer table, so it reaches a later check than the cut at 47.
    const struct {
        const char *what;
        std::vector<uint8_t> file;
    } bad[] = {
        {"count 0", with([](auto &, int64_t &count) { count = 0; })},
        {"count 257", with([](auto &, int64_t &count) { count = 257; })},
        {"reference speed 0", with([](auto &l, int64_t &) { l[1].reference = 0; })},
        {"highest below lowest", with([](auto &l, int64_t &) { l[1].highest = 2000; })},
        {"sample offset past the data", with([](auto &l, int64_t &) { l[1].offset = 4096; })},
        {"not a sample at the offset", with([](auto &l, int64_t &) { l[1].offset = 3; })},
        {"shorter than the header", cut(three_layers(), 47)},
        {"the table cut off", cut(three_layers(), 60)},
        {"table past the end", table_past_end},
        {"sample data past the end", data_past_end},
        {"another magic", [] { auto f = three_layers(); f[0] = 'X'; return f; }()},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sound_engine_layers_parse(c.file.data(), c.file.size(), 0), nullptr);
    }
}

TEST(EngineLayers, ChoiceCrossfadeAndPitch)
{
    Layers layers(three_layers());
    ASSERT_NE(layers.set, nullptr);
    std::vector<int16_t> curve = test_curve();
    // Neither side's voice is sounding, so the limits on pitch and volume steps do not apply and
    // one call gives the final values.
    const int silent[2] = {0, 0};
    /* full weight gives level 16382 of 16383: 1000 x 16382 >> 14 = 999 */
    const struct {
        uint32_t speed;
        int32_t a, b;
        // The pitch is speed x layer pitch / reference speed, rounded down. At speed 200 on L0
        // that is 200 x 4096 / 1000 = 819.2, so 819; at 4001 on L2 it is 4001 x 8192 / 5000 =
        // 6555.2, so 6555. An unused side has pitch 0.
        uint32_t pitch_a, pitch_b;
        // The shift rounds towards minus infinity, so -2000 at full weight stays -2000 while 1000
        // drops to 999. At 2200 the speed is 201 of the 501 steps from 1999 to 2500, about 0.4 of
        // the way: side A gets about 0.6 of the volume, 598, and side B about 0.4, 400.
        int32_t left_a, right_a, left_b, right_b;
    } cases[] = {
        {100, 0, -1, 819, 0, 999, -2000, 0, 0},       /* below 200 counts as 200 */
        {200, 0, -1, 819, 0, 999, -2000, 0, 0},       /* lowest: alone, full */
        {1999, 0, -1, 8187, 0, 999, -2000, 0, 0},     /* highest: alone, full */
        {2200, 0, 1, 9011, 2200, 598, -1198, 400, -801}, /* between: the pair */
        {4000, 1, -1, 4000, 0, 999, -2000, 0, 0},     /* touching ranges: one */
        {4001, 2, -1, 6555, 0, 999, -2000, 0, 0},
    };
    // The pair is reset for each case, because the choice also depends on the layers the sides
    // held on the tick before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        EngineLayerPair pair;
        sound_engine_pair_reset(&pair);
        sound_engine_layers_choose(layers.set, &pair, c.speed, 1000, -2000, curve.data(), silent);
        EXPECT_EQ(pair.side[0].layer, c.a);
        EXPECT_EQ(pair.side[1].layer, c.b);
        EXPECT_EQ(pair.side[0].pitch, c.pitch_a);
        EXPECT_EQ(pair.side[1].pitch, c.pitch_b);
        EXPECT_EQ(pair.side[0].left, c.left_a);
        EXPECT_EQ(pair.side[0].right, c.right_a);
        EXPECT_EQ(pair.side[1].left, c.left_b);
        EXPECT_EQ(pair.side[1].right, c.right_b);
    }
}

TEST(EngineLayers, SidesKeepTheirLayersAndMoveGradually)
{
    Layers layers(three_layers());
    ASSERT_NE(layers.set, nullptr);
    std::vector<int16_t> curve = test_curve();
    const int sounding[2] = {1, 1}, silent[2] = {0, 0};
    EngineLayerPair pair;
    sound_engine_pair_reset(&pair);
    // Speed 3000 lies inside L1 alone, so side A starts out holding layer 1.
    sound_engine_layers_choose(layers.set, &pair, 3000, 1000, 1000, curve.data(), silent);
    ASSERT_EQ(pair.side[0].layer, 1);
    /* the pair (1, 2) would put layer 1 on side B: the sides swap so that
     * side A keeps it */
    EngineLayerPair crossing = pair;
    // Here L2 starts at 4500 instead of 4001, so that 4200 falls between L1 and L2 and selects
    // both. With the first set the same speed would select L2 alone.
    Layers gap([] {
        std::vector<FixtureEngineLayer> l(3);
        l[0] = {1000, 200, 1999, 0x3FFF, 0x1000, 0};
        l[1] = {3000, 2500, 4000, 0x3FFF, 3000, 0};
        l[2] = {5000, 4500, 6000, 0x3FFF, 0x2000, 0};
        return fixture_engine_layers(l, {short_loop()});
    }());
    sound_engine_layers_choose(gap.set, &crossing, 4200, 1000, 1000, curve.data(), silent);
    EXPECT_EQ(crossing.side[0].layer, 1);
    EXPECT_EQ(crossing.side[1].layer, 2);
    sound_engine_pair_reset(&crossing);
    // Layer 1 is put on side B by hand to set up the opposite start: the same speed again selects
    // layers 1 and 2, but now the layer already held sits on the other side.
    crossing.side[1].layer = 1;
    sound_engine_layers_choose(gap.set, &crossing, 4200, 1000, 1000, curve.data(), silent);
    EXPECT_EQ(crossing.side[0].layer, 2) << "the first of the pair was side B's: swapped";
    EXPECT_EQ(crossing.side[1].layer, 1);

    /* one layer over a wide range: a pitch jump is limited to twice the
     * previous pitch while the voice sounds, not when it does not */
    Layers wide([] {
        // Reference speed and pitch are both 1000, so the unlimited pitch equals the speed and the
        // effect of the limit can be read off directly.
        std::vector<FixtureEngineLayer> l(1);
        l[0] = {1000, 200, 30000, 0x3FFF, 1000, 0};
        return fixture_engine_layers(l, {short_loop()});
    }());
    EngineLayerPair p;
    sound_engine_pair_reset(&p);
    sound_engine_layers_choose(wide.set, &p, 1000, 0, 0, curve.data(), silent);
    EXPECT_EQ(p.side[0].pitch, 1000u);
    // The copy starts from the same previous pitch of 1000. The two pairs then differ just in
    // whether the voice sounds, which shows that the flag decides about the limit.
    EngineLayerPair q = p;
    sound_engine_layers_choose(wide.set, &p, 5000, 0, 0, curve.data(), sounding);
    EXPECT_EQ(p.side[0].pitch, 2000u);
    sound_engine_layers_choose(wide.set, &q, 5000, 0, 0, curve.data(), silent);
    EXPECT_EQ(q.side[0].pitch, 5000u);
    // The previous pitch is the limited 2000, not the 5000 that was asked for. Speed 200 asks for
    // pitch 200, and half of 2000 stops it at 1000.
    sound_engine_layers_choose(wide.set, &p, 200, 0, 0, curve.data(), sounding);
    EXPECT_EQ(p.side[0].pitch, 1000u) << "and to half of it";

    /* a volume rising from 0 while its voice sounds: at most 4096 a tick,
     * with the new sign */
    const struct {
        // The first three ticks add 4096 each. The fourth would reach 16384 but stops at the
        // target, and the fifth shows that it stays there. The target is 16383 x 16382 >> 14,
        // which is 16381 for the positive side and, rounded down, -16382 for the negative one.
        int32_t left, right;
    } steps[] = {{-4096, 4096}, {-8192, 8192}, {-12288, 12288}, {-16382, 16381}, {-16382, 16381}};
    // The pair carries over from tick to tick, so the order of the rows matters. The calls above
    // passed volumes of 0, which is where the rise begins.
    for (const auto &want : steps) {
        sound_engine_layers_choose(wide.set, &p, 1000, -0x3FFF, 0x3FFF, curve.data(), sounding);
        EXPECT_EQ(p.side[0].left, want.left);
        EXPECT_EQ(p.side[0].right, want.right);
    }
}

TEST(EngineLayers, NoMatchKeepsTheAssignmentAtFullWeight)
{
    Layers layers(three_layers());
    ASSERT_NE(layers.set, nullptr);
    std::vector<int16_t> curve = test_curve();
    const int silent[2] = {0, 0};
    EngineLayerPair pair;
    sound_engine_pair_reset(&pair);
    // A matching speed must come first: it gives side A the layer that the next call, without a
    // match, is expected to keep.
    sound_engine_layers_choose(layers.set, &pair, 5000, 1000, 1000, curve.data(), silent);
    ASSERT_EQ(pair.side[0].layer, 2);
    /* above every range: layer 2 stays, alone; with no other layer to
     * fade against its weight is full */
    sound_engine_layers_choose(layers.set, &pair, 9000, 1000, 1000, curve.data(), silent);
    EXPECT_EQ(pair.side[0].layer, 2);
    EXPECT_EQ(pair.side[1].layer, -1);
    EXPECT_EQ(pair.side[0].left, 999);
    EXPECT_EQ(pair.side[1].pitch, 0u);
    EXPECT_EQ(pair.side[1].left, 0);
    /* no set: both sides silent */
    sound_engine_layers_choose(nullptr, &pair, 3000, 1000, 1000, curve.data(), silent);
    EXPECT_EQ(pair.side[0].layer, -1);
    EXPECT_EQ(pair.side[0].left, 0);
}

// Gives a test its own directory for the disc and the mod, and takes the overlay setting back
// afterwards. The setting belongs to the whole process, so one left behind would reach the tests
// that follow.
class CarLayers : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // The variable is changed before the roots are reset, the same order as in the test, so
        // that a new look at the roots finds the new value. This runs before the directory member
        // is destroyed, and also when an ASSERT has ended the test early.
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods_reset_overlay_roots();
    }
    FixtureTempDir dir;
};

TEST_F(CarLayers, AModsFileWinsEvenWhenInvalid)
{
    // The disc names its files by the engine number in five digits, 42 as 00042. It holds an
    // engine set and a turbo2 set for 42 and a normal0 set for 99999, the largest number that
    // fits.
    FixtureVolume fv;
    fv.add_path("/sound/engine/00042", three_layers(), true);
    fv.add_path("/sound/turbo2/00042", three_layers(), true);
    fv.add_path("/sound/normal0/99999", three_layers(), true);
    std::string image = dir.write("VX8.VOL", fv.build());
    // One mod car has a valid exhaust file and no engine file; the other has an engine file that
    // starts with the right magic but does not parse.
    dir.write("mods/one/sound/car/rs_7/exhaust.es", three_layers());
    dir.write("mods/one/sound/car/bad/engine.es", std::string("ENGN but nothing else"));
    std::string root = dir.path() + "mods/one";
    fixture_set_env("KIVO_OVERLAY", root.c_str());
    mods_reset_overlay_roots();
    DiscVolume *disc = disc_open_volume(image.c_str(), nullptr);
    ASSERT_NE(disc, nullptr);

    // Variant -1 asks for the engine set and 0 to 7 for an exhaust set: 0 finds normal0 and 6
    // finds turbo2, while 5 has no file. Both -2 and 8 are out of range and give nothing. The
    // invalid mod file gives no layers although the disc has a set for 42, so there is no fallback
    // once a mod's file exists. Labels with path parts open no mod file and get the disc's set.
    const struct {
        const char *label;
        uint32_t engine;
        int32_t variant;
        uint32_t layers; /* 0: none */
        const char *err;
    } cases[] = {
        {"", 42, -1, 3, ""},
        {"plain", 42, 6, 3, ""},
        {"plain", 42, 5, 0, ""},
        {"rs_7", 7, 1, 3, "mod sound: rs_7 exhaust layers=3\n"},
        {"rs_7", 42, -1, 3, ""}, /* the mod has no engine: the disc's */
        {"bad", 42, -1, 0, "mod sound: bad engine layers=0 INVALID\n"},
        {"../one", 42, -1, 3, ""},
        {"a/b", 42, -1, 3, ""},
        {"plain", 99999, 0, 3, ""},
        {"plain", 100000, 0, 0, ""},
        {"plain", 42, 8, 0, ""},
        {"rs_7", 42, -2, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.engine) + " " + std::to_string(c.variant));
        // The message is compared in full for each case. It is empty when the set comes from the
        // disc or is not found, so it also proves which source was used.
        testing::internal::CaptureStderr();
        EngineLayerSet *set = sound_car_layers_open(disc, c.label, c.engine, c.variant);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(set ? set->count : 0u, c.layers);
        sound_engine_layers_free(set);
    }
    disc_close_volume(disc);
}

TEST(RaceEffects, TheRaceBanksEntriesWithTheirTones)
{
    // The bank has tones for keys 60 to 62, so key 90 below finds none.
    FixtureSoundBank race = effect_bank(short_loop(), {}, 60, 62);
    std::vector<uint8_t> bank = race.build();
    // A record gives the name, the key, the sequence, one further value and the bank number. Of
    // the six records one belongs to bank 0, which leaves the count of 5. The name engine_hit
    // appears twice, with bank 1 and key 61 first, so that the lookup of a repeated name can be
    // checked.
    std::vector<uint8_t> index = fixture_vxse({{"menu_ok", 60, 0, 1, 0},
                                               {"engine_hit", 61, 0, 0, 1},
                                               {"wind", 62, 0, 0, 3},
                                               {"seq_only", 60, 3, 1, 1},
                                               {"engine_hit", 60, 0, 0, 3},
                                               {"no_tone", 90, 0, 0, 1}});
    // The second bank is passed as null with size 0. The table still builds, and the bank 3
    // entries get a record without a sample.
    RaceEffectTable *t = sound_race_effects_build(index.data(), index.size(), bank.data(), bank.size(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 5u) << "bank 0's entry is not the race's";
    EXPECT_EQ(sound_race_effects_find(t, "menu_ok"), nullptr);
    const SoundTone *hit = sound_race_effects_find(t, "engine_hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->bank, 1) << "the first of that name";
    EXPECT_EQ(hit->key, 61);
    EXPECT_GT(hit->sample.frame_count, 0u);
    // Three reasons for silence: the entry's bank is not there, the entry plays a sequence, or its
    // key has no tone. The name is still found in each case, so a caller has to look at the frame
    // count as well as the pointer.
    const char *silent[] = {"wind", "seq_only", "no_tone"};
    for (const char *name : silent) {
        SCOPED_TRACE(name);
        const SoundTone *tone = sound_race_effects_find(t, name);
        ASSERT_NE(tone, nullptr) << "a record, without a sample";
        EXPECT_EQ(tone->sample.frame_count, 0u);
    }
    sound_race_effects_free(t);

    // A name may have 47 characters. The bank 0 entry with 48 does no harm, since entries of that
    // bank are left out of the table. An index without entries builds an empty table, not null.
    const struct {
        const char *what;
        std::vector<uint8_t> index;
        bool builds;
    } cases[] = {
        {"a 47-character name", fixture_vxse({{std::string(47, 'n'), 60, 0, 0, 1}}), true},
        {"a 48-character name of bank 1", fixture_vxse({{std::string(48, 'n'), 60, 0, 0, 1}}), false},
        {"a 48-character name of bank 0", fixture_vxse({{std::string(48, 'n'), 60, 0, 0, 0}}), true},
        {"no entries", fixture_vxse({}), true},
        {"version 2", fixture_vxse({{"a", 60, 0, 0, 1}}, 2), false},
        {"a count that does not fit", [] { auto i = fixture_vxse({{"a", 60, 0, 0, 1}}); i[12] = 9; return i; }(), false},
        {"a name outside the file", [] { auto i = fixture_vxse({{"a", 60, 0, 0, 1}}); i[17] = 0x40; return i; }(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RaceEffectTable *r = sound_race_effects_build(c.index.data(), c.index.size(), bank.data(), bank.size(),
                                                      bank.data(), bank.size());
        EXPECT_EQ(r != nullptr, c.builds);
        sound_race_effects_free(r);
    }
}

TEST(RaceLevels, TheTwoLevelsWhereTheFileHoldsThem)
{
    // Success needs both levels present and above 0. The outputs still receive what could be read:
    // with one byte missing at the end, music is 0.75, effect is 0 and the result is 0. The levels
    // are exact in binary, so they can be compared without a tolerance.
    const struct {
        const char *what;
        std::vector<uint8_t> file;
        float music, effect;
        int ok;
    } cases[] = {
        {"both", fixture_sdvl(3, 0.75f, 1.5f), 0.75f, 1.5f, 1},
        {"no words", fixture_sdvl(0, 2.0f, 0.5f), 2.0f, 0.5f, 1},
        {"the effect level cut off", fixture_sdvl(3, 0.75f, 1.5f, 1), 0.75f, 0, 0},
        {"both cut off", fixture_sdvl(3, 0.75f, 1.5f, 9), 0, 0, 0},
        {"a music level of 0", fixture_sdvl(1, 0, 1), 0, 1, 0},
        {"a negative effect level", fixture_sdvl(1, 1, -1), 1, -1, 0},
        {"19 bytes", cut(fixture_sdvl(0, 1, 1), 19), 0, 0, 0},
        {"another magic", [] { auto f = fixture_sdvl(0, 1, 1); f[0] = 'X'; return f; }(), 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The start value -9 is not expected in any case, so a match proves that both outputs are
        // written, on failure too.
        float music = -9, effect = -9;
        EXPECT_EQ(sound_race_levels_parse(c.file.data(), c.file.size(), &music, &effect), c.ok);
        EXPECT_EQ(music, c.music);
        EXPECT_EQ(effect, c.effect);
    }
    float m = 0, e = 0;
    std::vector<uint8_t> huge = fixture_sdvl(0, 1, 1);
    // The word count says how far the levels lie behind the header. At least 65535 words would put
    // them far outside this small file.
    huge[16] = 0xFF, huge[17] = 0xFF;
    EXPECT_EQ(sound_race_levels_parse(huge.data(), huge.size(), &m, &e), 0) << "a word count past the end";
}

TEST(ConsoleTables, FromTheGameImagesSegments)
{
    std::vector<uint8_t> tables = fixture_console_tables();
    // The expected block is the pan table's 256 bytes followed by the pitch table. In the game
    // image the two have separate addresses, so they are stored separately and must come back
    // joined in this order.
    std::vector<uint8_t> pan(tables.begin(), tables.begin() + 256), pitch(tables.begin() + 256, tables.end());
    // A split of 0 means none; another value is the address at which a new segment begins.
    auto image_of = [&](uint32_t split) {
        FixtureCore core;
        core.put(SOUND_PAN_TABLE_ADDRESS, pan);
        core.put(SOUND_PITCH_TABLE_ADDRESS, pitch);
        if (split)
            core.splits.push_back(split);
        return core;
    };
    // A table has to lie whole within one segment, but the two may lie in different ones. A split
    // at the first byte of the pitch table therefore works, while one 700 bytes into it does not.
    const struct {
        const char *what;
        uint32_t split;
        int ok;
    } cases[] = {
        {"each table inside one segment", 0, 1},
        {"the pan table across two segments", SOUND_PAN_TABLE_ADDRESS + 100, 0},
        {"the pitch table across two segments", SOUND_PITCH_TABLE_ADDRESS + 700, 0},
        {"a segment starting at the pitch table", SOUND_PITCH_TABLE_ADDRESS, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = image_of(c.split).image();
        uint8_t out[SVOICE_TABLES_BYTES] = {};
        EXPECT_EQ(sound_console_tables_find(image.data(), image.size(), out), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::vector<uint8_t>(out, out + SVOICE_TABLES_BYTES), tables);
        }
    }
    /* the disc image's CORE.VX8, deflated by python's zlib as well as by
     * our own writer; a lying size is refused */
    FixtureTempDir dir;
    std::vector<uint8_t> image = image_of(0).image();
    std::string raw = dir.write("image.bin", image);
    std::string packed = dir.file("core.deflated");
    // The window value -15 makes zlib write a raw deflate stream, without its own header and
    // checksum.
    ASSERT_EQ(fixture_run("python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read(); "
                          "c=zlib.compressobj(9,zlib.DEFLATED,-15); open(sys.argv[2],'wb').write(c.compress(d)+c.flush())\" " +
                          fixture_shell_word(fixture_host_path(raw)) + " " + fixture_shell_word(fixture_host_path(packed))),
              0);
    // The stream is preceded by six bytes: two fixed ones and the unpacked size in four bytes,
    // lowest first. A size of 0x12345 would be stored as 45 23 01 00.
    std::vector<uint8_t> python_core = {1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 4; i++)
        python_core[2 + i] = (uint8_t)(image.size() >> (8 * i));
    std::vector<uint8_t> stream = fixture_read_file(packed);
    python_core.insert(python_core.end(), stream.begin(), stream.end());
    // The stated size must match the unpacked data exactly; one byte too few or too many is enough
    // for a refusal.
    const struct {
        const char *what;
        std::vector<uint8_t> core;
        int ok;
    } discs[] = {
        {"our writer", image_of(0).file(), 1},
        {"python's zlib", python_core, 1},
        {"a size one byte short", image_of(0).file((uint32_t)image.size() - 1), 0},
        {"a size one byte long", image_of(0).file((uint32_t)image.size() + 1), 0},
    };
    for (const auto &c : discs) {
        SCOPED_TRACE(c.what);
        FixtureVolume fv;
        fv.add_path("/sound/sdvol.dat", fixture_sdvl(0, 1, 1), true);
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index. It gives each case its own source directory and image file.
        std::string n = std::to_string(&c - discs);
        std::string src = dir.file("iso-" + n + "/");
        dir.write("iso-" + n + "/CORE.VX8", c.core);
        dir.write("iso-" + n + "/VX8.VOL", fv.build());
        std::string iso = dir.file("disc-" + n + ".iso");
        // The image is written next to the source directory, not into it, so it cannot become part
        // of itself. Both files end up in the root of the disc.
        ASSERT_EQ(fixture_run("xorriso -as mkisofs -quiet -o " + fixture_shell_word(fixture_host_path(iso)) + " " +
                              fixture_shell_word(fixture_host_path(src)) + " >/dev/null 2>&1"),
                  0);
        DiscVolume *disc = disc_open_volume(iso.c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
        uint8_t out[SVOICE_TABLES_BYTES] = {};
        EXPECT_EQ(sound_console_tables_load(disc, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(memcmp(out, tables.data(), SVOICE_TABLES_BYTES), 0);
        }
        disc_close_volume(disc);
    }
}
