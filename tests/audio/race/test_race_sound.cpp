/* The race sound's pieces: the effect names' index with its 16-bit count
 * and 24-bit name offsets, the short sequences, pan and distance with the
 * phase flags, slewed levels and priorities, the pops, the wind noise,
 * the paused clock, the count-down, the voices following their
 * registers and the course's ambience. */
#include "audio/race/race_sound.h"

#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

/* An index of entries {24-bit name offset, a fourth byte, key, number,
 * kind, bank}: the count is a u16 with `high` in the two bytes after it. */
std::vector<uint8_t> effect_index(const std::vector<std::string> &names, uint16_t count, uint16_t high,
                                  uint8_t fourth)
{
    std::vector<uint8_t> b = {'V', 'X', 'S', 'E', 1, 0, 0, 0, 0, 0, 0, 0};
    b.push_back(uint8_t(count)), b.push_back(uint8_t(count >> 8));
    b.push_back(uint8_t(high)), b.push_back(uint8_t(high >> 8));
    size_t text = 16 + 8 * names.size();
    std::vector<uint8_t> strings;
    for (const std::string &n : names) {
        uint32_t at = uint32_t(text + strings.size());
        b.insert(b.end(), {uint8_t(at), uint8_t(at >> 8), uint8_t(at >> 16), fourth, 60, 0, 0, 1});
        strings.insert(strings.end(), n.begin(), n.end());
        strings.push_back(0);
    }
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

struct Effects {
    SoundTone tones[2] = {};
    RaceEffectTable table = {2, tones};
    Effects()
    {
        strcpy(tones[0].name, "engine_a");
        strcpy(tones[1].name, "skid_b");
    }
};

} // namespace

TEST(RaceSound, EffectIdsFromTheIndexByItsOwnFields)
{
    Effects e;
    const SoundTone *out[RACE_EFFECT_IDS];
    /* a u32 count would read 0x10002 entries and a u32 offset would run
     * past the file: the 16-bit count and 24-bit offsets find both */
    std::vector<uint8_t> index = effect_index({"skid_b", "missing", "engine_a"}, 3, 1, 0x7F);
    race_effect_tones(index.data(), index.size(), &e.table, out);
    EXPECT_EQ(out[0], &e.tones[1]);
    EXPECT_EQ(out[1], nullptr) << "a name the race effects lack is silent";
    EXPECT_EQ(out[2], &e.tones[0]);
    EXPECT_EQ(out[3], nullptr);

    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        int found; /* ids found */
    } cases[] = {
        {"shorter than its header", std::vector<uint8_t>(index.begin(), index.begin() + 15), 0},
        {"entries whose names are cut off", std::vector<uint8_t>(index.begin(), index.begin() + 16 + 8 * 3 + 4), 0},
        {"a count above the entries", effect_index({"engine_a"}, 900, 0, 0), 1},
        {"a name without its end", [] {
             std::vector<uint8_t> b = effect_index({"engine_a"}, 1, 0, 0);
             b.pop_back();
             return b;
         }(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        race_effect_tones(c.bytes.data(), c.bytes.size(), &e.table, out);
        int found = 0;
        for (const SoundTone *t : out)
            found += t != nullptr;
        EXPECT_EQ(found, c.found);
    }
}

TEST(RaceSound, SequenceTablesKeepEightNotesFromTheStart)
{
    std::vector<uint8_t> frames = fixture_adpcm_encode(fixture_sine(500, 48000, 280, 8000), 0);
    std::vector<uint8_t> nine, slide_first, two;
    for (int i = 0; i < 9; i++)
        fixture_se_note(nine, 60, uint8_t(100 + i), 0, 30);
    fixture_se_end(nine);
    fixture_se_slide(slide_first, 10, 2, 0, 60, 0);
    fixture_se_note(slide_first, 60, 100, 0, 0);
    fixture_se_end(slide_first);
    fixture_se_note(two, 60, 90, 0, 200);
    fixture_se_note(two, 60, 80, 0, 0);
    fixture_se_end(two);
    FixtureSoundBank b;
    b.samples = {frames};
    FixtureSoundProgram program;
    program.tones.push_back(FixtureSoundTone{});
    b.programs = {program};
    b.sequences = {nine, slide_first, two};
    std::vector<uint8_t> bank = b.build();

    RaceSequenceTable table = {};
    ASSERT_EQ(race_sequence_load(&table, bank.data(), bank.size(), 0), 8u);
    EXPECT_EQ(table.notes[7].start, 7 * 30);
    EXPECT_EQ(table.notes[7].velocity, 107);
    EXPECT_NE(table.notes[0].tone.sample.frames, nullptr);
    EXPECT_EQ(race_sequence_load(&table, bank.data(), bank.size(), 1), 0u) << "anything but a note ends the table";
    ASSERT_EQ(race_sequence_load(&table, bank.data(), bank.size(), 2), 2u);
    EXPECT_EQ(table.notes[1].start, 200);
    EXPECT_EQ(table.notes[1].key, 60);
    for (size_t cut : {size_t(71), size_t(100)})
        EXPECT_EQ(race_sequence_load(&table, bank.data(), cut, 2), 0u) << cut;
    race_sequence_free(&table);
}

TEST(RaceSound, PanDistanceAndThePhaseFlagsAcrossTheBack)
{
    uint8_t flags[2] = {0, 0};
    float l, r;
    /* ahead (negative depth) and centred: both sides at cos/sin of 45
     * degrees, in phase, at full level inside the reference distance */
    float ahead[3] = {0, 0, -2};
    EXPECT_FLOAT_EQ(race_attenuate(ahead, 1, 5, flags, &l, &r), 1);
    EXPECT_NEAR(l, 0.7071, 1e-3);
    EXPECT_NEAR(r, 0.7071, 1e-3);
    /* 10 m out with reference 2 and roll-off 0.5: 1 / (8 x 0.5 + 1) */
    float far_right[3] = {10, 0, 0};
    EXPECT_FLOAT_EQ(race_attenuate(far_right, 0.5f, 2, flags, &l, &r), 0.2f);
    EXPECT_NEAR(r, 1, 1e-3);
    /* a source passing behind from right to left keeps one side inverted:
     * behind on the right, the left flips; moving to the left, the right
     * takes the opposite of the left's kept flag; ahead again on the
     * left, both take the left's, so the two stay in phase */
    uint8_t f[2] = {0, 0};
    const float path[][3] = {{2, 0, -1}, {2, 0, 1}, {-2, 0, 1}, {-2, 0, -1}};
    const uint8_t expected[][2] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        race_attenuate(path[i], 0, 0, f, &l, &r);
        EXPECT_EQ(f[0], expected[i][0]) << i;
        EXPECT_EQ(f[1], expected[i][1]) << i;
    }
    /* on the listener itself: no division by zero */
    float here[3] = {0, 0, 0};
    EXPECT_FLOAT_EQ(race_attenuate(here, 1, 0, flags, &l, &r), 1 / (0.25f + 1));
    EXPECT_TRUE(isfinite(l) && isfinite(r));
}

TEST(RaceSound, SlewedLevelsAndPriorities)
{
    EXPECT_FLOAT_EQ(race_slew(0.5f, 0.51f), 0.525f) << "rises by 0.025, past a near target for one frame";
    EXPECT_FLOAT_EQ(race_slew(0.5f, 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(race_slew(0.5f, 0.0f), 0.45f);
    EXPECT_FLOAT_EQ(race_slew(0.5f, 0.48f), 0.48f);
    EXPECT_EQ(race_level_priority(1.0f), 0x7FFFFFFE);
    EXPECT_EQ(race_level_priority(-3.0f), 0x7FFFFFFE);
    EXPECT_EQ(race_level_priority(0.5f), 1073741760);
    EXPECT_EQ(race_level_priority(0.0f), 0);
    EXPECT_EQ(race_level_priority(NAN), 0);
}

TEST(RaceSound, ListenerViewKindsAndMatrix)
{
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float at[3] = {10, 2, -3};
    const struct {
        int32_t camera, kind;
    } kinds[] = {{0, 0}, {1, 2}, {6, 1}, {2, 3}, {-1, 3}};
    for (const auto &k : kinds) {
        RaceListenerView v;
        race_listener_view_build(&v, at, axes, k.camera, nullptr, 1);
        EXPECT_EQ(v.kind, k.kind) << k.camera;
        EXPECT_EQ(v.previous_valid, 0) << "no previous position given";
        EXPECT_FLOAT_EQ(v.m[0][3], -10);
        EXPECT_FLOAT_EQ(v.m[2][3], 3);
        EXPECT_FLOAT_EQ(v.m[3][3], 1);
    }
}

TEST(RaceSound, PopsFireOncePerRisingTrigger)
{
    RacePopGenerator pops;
    race_pops_reset(&pops);
    race_pops_step(&pops, 1.0f, 1.0f / 60);
    ASSERT_TRUE(race_pops_fired(&pops)) << "a full trigger always fires";
    EXPECT_FALSE(race_pops_fired(&pops));
    for (const RacePopPuff &p : pops.puffs) {
        EXPECT_TRUE(p.active);
        EXPECT_GE(p.level, 0.8f);
        EXPECT_LT(p.level, 1.2f);
        EXPECT_GT(p.rate, 5.0f);
        EXPECT_LE(p.rate, 10.0f);
        EXPECT_LT(p.progress, 0.0f);
    }
    /* held high: no new edge; the puffs run out within 0.2 s */
    for (int i = 0; i < 20; i++)
        race_pops_step(&pops, 1.0f, 1.0f / 60);
    EXPECT_FALSE(race_pops_fired(&pops));
    for (const RacePopPuff &p : pops.puffs)
        EXPECT_FALSE(p.active);
    race_pops_step(&pops, 0.05f, 1.0f / 60);
    race_pops_step(&pops, 1.0f, 1.0f / 60);
    EXPECT_TRUE(race_pops_fired(&pops)) << "a new edge fires again";
}

TEST(RaceSound, WindIsAbsentAtRestAndSaturatesAt260)
{
    auto level = [](int32_t speed) {
        RaceWind w = {};
        std::vector<int32_t> mix(2 * 4800);
        race_wind_add(&w, speed, mix.data(), 4800);
        int32_t peak = 0;
        for (size_t i = 0; i < mix.size(); i += 2) {
            EXPECT_EQ(mix[i], mix[i + 1]);
            peak = std::max(peak, std::abs(mix[i]));
        }
        return peak;
    };
    EXPECT_EQ(level(0), 0);
    EXPECT_EQ(level(-500), 0);
    int32_t slow = level(100 * 100), full = level(260 * 100);
    EXPECT_GT(slow, 0);
    EXPECT_GT(full, 4 * slow) << "the level goes with the square of the speed";
    EXPECT_EQ(level(400 * 100), full);
}

TEST(RaceSound, PausedFramesRunWholeTicksOfAtMostAQuarterSecond)
{
    double acc = 0;
    EXPECT_EQ(race_fixed_steps(&acc, 1.0), 15);
    acc = 0;
    EXPECT_EQ(race_fixed_steps(&acc, 0.01), 0);
    EXPECT_EQ(race_fixed_steps(&acc, 0.01), 1);
    EXPECT_NEAR(acc, 0.02 - 1.0 / 60, 1e-12);
    acc = 0;
    EXPECT_EQ(race_fixed_steps(&acc, 0.1), 6);
}

TEST(RaceSound, TheCountDownBeepsAt180And120And60)
{
    std::vector<int32_t> beeps;
    for (int32_t v = 300; v >= -5; v--)
        if (race_countdown_due(v, 1))
            beeps.push_back(v);
    EXPECT_EQ(beeps, (std::vector<int32_t>{180, 120, 60}));
    EXPECT_FALSE(race_countdown_due(120, 0)) << "only while the start timer runs";
}

TEST(RaceSound, VoicesFollowTheirRegistersBySerials)
{
    std::vector<uint8_t> frames = fixture_adpcm_encode(fixture_sine(500, 48000, 2800, 8000), 0);
    RaceVoiceRegister r = {};
    r.frames = frames.data();
    r.frame_count = uint32_t(frames.size() / 16);
    r.pitch = 0x1000;
    r.envelope1 = 0x00FF;
    r.envelope2 = 0x1FC0;
    r.left = r.right = 0x3FFF;
    ConsoleVoice v = {};
    int32_t on = 0, off = 0;
    race_voice_follow(&v, &r, &on, &off);
    EXPECT_EQ(v.phase, SVOICE_OFF) << "nothing changed";
    r.key_on = 1;
    race_voice_follow(&v, &r, &on, &off);
    EXPECT_EQ(v.phase, SVOICE_ATTACK);
    /* a key-on and a newer key-off in one tick: attack, then release */
    r.key_on = 2;
    r.key_off = 3;
    race_voice_follow(&v, &r, &on, &off);
    EXPECT_EQ(v.phase, SVOICE_RELEASE);
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 3);
    /* an older key-off with a newer key-on: the voice sounds again */
    r.key_off = 4;
    r.key_on = 5;
    race_voice_follow(&v, &r, &on, &off);
    EXPECT_EQ(v.phase, SVOICE_ATTACK);
    /* a negative 15-bit level is a phase-inverted side */
    r.left = 0x7FFF & (uint16_t)-0x2000;
    race_voice_follow(&v, &r, &on, &off);
    EXPECT_EQ(v.left, -0x2000);
}

namespace {

/* A guest image of the race's own with a race context whose course has
 * sound data at `data` (base address `base` as stored), and a car list
 * of one car at course position 50. */
struct AmbienceImage {
    std::vector<uint8_t> image = std::vector<uint8_t>(GUEST_IMAGE_SIZE);
    GuestRuntime saved = *guest_runtime();
    static constexpr uint32_t kContext = 0x100000, kHolder = 0x100400, kCourse = 0x100500, kData = 0x200000,
                              kBase = 0x40000000, kList = 0x100800, kEntry = 0x100900, kCar = 0x101000;
    AmbienceImage()
    {
        guest_runtime()->base = image.data();
        guest_write_u32(kContext + 128, kHolder);
        guest_write_u32(kHolder + 4, kCourse);
        guest_write_u32(kCourse + 140, kData);
        guest_write_u32(kData + 4, kBase);
        guest_write_u32(kContext + GUEST_CONTEXT_CAR_LIST, kList);
        guest_write_u32(kList + GUEST_CAR_LIST_HEAD, kEntry);
        guest_write_u32(kEntry + GUEST_ENTRY_CAR, kCar);
        guest_write_f32(kCar + 1448, 50);
    }
    ~AmbienceImage() { *guest_runtime() = saved; }
    /* group g's list at `list` with these emitters (stored addresses) */
    void group(int g, uint32_t list, const std::vector<uint32_t> &emitters, uint32_t count_field = ~0u)
    {
        guest_write_u32(kData + 20 + 4 * g, list - kData + kBase);
        guest_write_u32(list, count_field != ~0u ? count_field : (uint32_t)emitters.size());
        for (size_t i = 0; i < emitters.size(); i++)
            guest_write_u32(list + 4 + 4 * (uint32_t)i, emitters[i] - kData + kBase);
    }
    /* an emitter of one point at (x, y, z) with its level, over a section */
    void emitter(uint32_t at, float x, float y, float z, float level, float start = 0, float end = 0)
    {
        guest_write_u32(at, 1);
        guest_write_f32(at + 28, start);
        guest_write_f32(at + 44, end);
        guest_write_f32(at + 48, x);
        guest_write_f32(at + 52, y);
        guest_write_f32(at + 56, z);
        guest_write_f32(at + 60, level);
    }
};

} // namespace

TEST(RaceSound, AmbienceFromTheCoursesEmitters)
{
    AmbienceImage g;
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float here[3] = {0, 0, 0};
    RaceListenerView view;
    race_listener_view_build(&view, here, axes, 0, here, 1);
    RaceScene scene;
    race_scene_reset(&scene);
    RaceAmbience a;

    /* group 2: one emitter 64 m to the right, its level halved by the
     * distance; group 0: its first point's level on both sides as it is;
     * group 3: an emitter over the section 40 ... 60, where the car is */
    g.group(2, 0x201000, {0x202000});
    g.emitter(0x202000, 64, 0, 0, 0.8f);
    g.group(0, 0x201100, {0x202100});
    g.emitter(0x202100, 500, 0, 0, 0.3f);
    g.group(3, 0x201200, {0x202200});
    g.emitter(0x202200, 0, 0, -10, 1.0f, 40, 60);
    ASSERT_TRUE(race_ambience(&scene, g.kContext, &view, axes, 1.0f, &a));
    EXPECT_FALSE(a.reset);
    EXPECT_NEAR(a.right[2], 0.4f, 1e-4);
    EXPECT_NEAR(a.left[2], 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(a.pitch[2], 1) << "a listener at rest hears no shift";
    EXPECT_FLOAT_EQ(a.left[0], 0.3f);
    EXPECT_FLOAT_EQ(a.right[0], 0.3f);
    EXPECT_NEAR(scene.fade[2], 0.008333333f, 1e-6) << "the section's fade rises a step a frame";
    EXPECT_NEAR(a.left[3], 0.008333333f * 0.7071f, 1e-4);
    /* a master level scales every level */
    race_scene_reset(&scene);
    race_ambience(&scene, g.kContext, &view, axes, 0.5f, &a);
    EXPECT_NEAR(a.right[2], 0.2f, 1e-4);

    /* no previous view: the fades start over, the slots are released */
    RaceListenerView cut;
    race_listener_view_build(&cut, here, axes, 0, nullptr, 0);
    ASSERT_TRUE(race_ambience(&scene, g.kContext, &cut, axes, 1.0f, &a));
    EXPECT_TRUE(a.reset);
    EXPECT_EQ(a.depth, 4095);
    EXPECT_EQ(scene.fade[2], 0.0f);

    /* a listener moving toward the group-2 emitter at the speed of sound's
     * tenth raises its pitch */
    const float before[3] = {-0.5524166f, 0, 0};
    race_listener_view_build(&view, here, axes, 0, before, 1);
    race_ambience(&scene, g.kContext, &view, axes, 1.0f, &a);
    EXPECT_NEAR(a.pitch[2], 1 + (1 / 0.9f - 1) * 0.4f, 1e-3);

    /* wild counts: a group claiming 2^32 - 1 emitters walks at most 512 */
    g.group(4, 0x201300, {0x202300}, 0xFFFFFFFFu);
    g.emitter(0x202300, 0, 0, -1, 0.1f);
    ASSERT_TRUE(race_ambience(&scene, g.kContext, &view, axes, 1.0f, &a));
    EXPECT_TRUE(isfinite(a.left[4]) && isfinite(a.right[4]));

    guest_write_u32(g.kCourse + 140, 0);
    EXPECT_FALSE(race_ambience(&scene, g.kContext, &view, axes, 1.0f, &a)) << "a course without sound data";
}
