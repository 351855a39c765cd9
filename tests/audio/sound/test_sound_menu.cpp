/* The menus' named sound effects: the index walk, the banks by the
 * entry's bank byte, the shutter types, the volume, and the four effects
 * rendered once through the console voice model from the disc image's
 * game image and sound-library module. */
#include "sound_test_support.h"

#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_volume.h"

#include <math.h>
#include <string.h>

namespace {

// The samples of the latest successful play, left and right interleaved, so the number of frames
// is half the size.
std::vector<int16_t> g_played;
int g_plays = 0;

// Takes the place of the audio output. It copies the frames, so that a test can look at them after
// the play call has returned. It accepts nothing but 48000 Hz stereo, so sound in another format
// is turned down here.
int capture(const int16_t *frames, uint64_t count, int rate, int channels)
{
    g_plays++;
    g_played.assign(frames, frames + count * channels);
    return rate == 48000 && channels == 2;
}

// A tenth of a second of sine at the given amplitude, with seven one-note sequences, 0 to 6, to
// cover the numbers the effects use. Banks built with different amplitudes can be told apart by
// their peak.
std::vector<uint8_t> loud_note_bank(int16_t amplitude)
{
    return effect_bank(fixture_adpcm_encode(fixture_sine(1000, 44100, 4410, amplitude)),
                       {one_note(60, 127, 0, 30), one_note(60), one_note(60), one_note(60), one_note(60),
                        one_note(60, 127, 0, 30), one_note(60)})
        .build();
}

// Holds a disc and the menu sound made from it, in a directory of its own.
struct MenuDisc {
    FixtureTempDir dir;
    std::string image;
    DiscVolume *disc = nullptr;
    MenuSound *sound = nullptr;

    /* a bare volume, or an ISO image around it with the game image and
     * the module */
    void open(const FixtureVolume &fv, bool iso, bool split_tables = false)
    {
        if (!iso) {
            image = dir.write("VX8.VOL", fv.build());
        } else {
            std::vector<uint8_t> tables = fixture_console_tables();
            FixtureCore core;
            core.put(SOUND_PAN_TABLE_ADDRESS, std::vector<uint8_t>(tables.begin(), tables.begin() + 256));
            core.put(SOUND_PITCH_TABLE_ADDRESS, std::vector<uint8_t>(tables.begin() + 256, tables.end()));
            // The new segment begins 16 bytes into the 256-byte pan table, so the table no longer
            // lies in one piece.
            if (split_tables)
                core.splits.push_back(SOUND_PAN_TABLE_ADDRESS + 16);
            dir.write("src/CORE.VX8", core.file());
            dir.write("src/QMX/NOVAQ.QMX", fixture_reverb_module(64));
            dir.write("src/VX8.VOL", fv.build());
            image = dir.file("disc.iso");
            ASSERT_EQ(fixture_run("xorriso -as mkisofs -quiet -o " + fixture_shell_word(fixture_host_path(image)) +
                                  " " + fixture_shell_word(fixture_host_path(dir.file("src/"))) + " >/dev/null 2>&1"),
                      0);
        }
        // An ASSERT leaves just this method, not the test that called it, so the tests check the
        // sound again themselves. The result of the create call is not asserted here, because some
        // tests expect null.
        disc = disc_open_volume(image.c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
        sound = sound_menu_create(disc);
    }
    ~MenuDisc()
    {
        // The sound goes first, since it reads some banks from the disc on first use and must not
        // outlive it. The directory is a member and is removed after this body, when the disc is
        // closed.
        sound_menu_destroy(sound);
        disc_close_volume(disc);
    }
};

// Holds the two files that creation needs, the system bank and the index. The count-down and
// shutter banks are left out, so that a test can add them or check what happens without them.
FixtureVolume menu_volume(const std::vector<uint8_t> &index)
{
    FixtureVolume fv;
    fv.add_path("/sound/vx8sys.ins", loud_note_bank(8000), true);
    fv.add_path("/sound/vx8se.inf", index, true);
    return fv;
}

// A row is the name, the key, the sequence, one further value and the bank: 0 is the system bank,
// 1 a race bank, 2 the count-down and 4 the shutter. The order matters, because a test below
// damages the third record and expects different results before and after it.
const std::vector<FixtureSoundEffect> kEffects = {
    {"cursor", 60, 0, 1, 0}, {"count", 60, 6, 1, 2}, {"click", 60, 1, 1, 4}, {"race", 60, 0, 1, 1},
    {"special", 60, 5, 1, 0}, {"go", 60, 5, 1, 2},
};

int play(MenuSound *sound, const char *name)
{
    // Cleared first, so that frames from an earlier effect cannot pass for the result of a play
    // that failed.
    g_played.clear();
    return sound_menu_play(sound, name, capture);
}

} // namespace

TEST(MenuSound, EffectsByNameFromTheirBanks)
{
    MenuDisc m;
    FixtureVolume fv = menu_volume(fixture_vxse(kEffects));
    fv.add_path("/sound/vx8count.ins", loud_note_bank(8000), true);
    m.open(fv, false);
    ASSERT_NE(m.sound, nullptr);
    EXPECT_EQ(play(m.sound, "cursor"), 1);
    EXPECT_GT(g_played.size(), 2000u);
    EXPECT_EQ(play(m.sound, "count"), 1) << "the count-down bank, read on first use";
    EXPECT_EQ(play(m.sound, "click"), 0) << "no shutter bank on the disc";
    EXPECT_EQ(play(m.sound, "race"), 0) << "a race bank";
    // Names are compared with their case.
    EXPECT_EQ(play(m.sound, "Cursor"), 0);
    EXPECT_EQ(play(m.sound, "special"), 0) << "a bare volume has no game image: the console's effects are silent";
    EXPECT_EQ(play(m.sound, "go"), 0);
    EXPECT_EQ(play(m.sound, "cursor"), 1) << "the other effects still play";

    // The sound exists and has played before the variable is set, so the trace switch has to be
    // read at play time. It is removed again at once, to keep the later tests quiet.
    fixture_set_env("KIVO_SOUND_TRACE", "1");
    testing::internal::CaptureStderr();
    play(m.sound, "cursor");
    std::string err = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_SOUND_TRACE", nullptr);
    EXPECT_EQ(err, "sound: cursor bank=0 sequence=0 frames=" + std::to_string(g_played.size() / 2) + "\n");
}

TEST(MenuSound, IndexAndBankFailures)
{
    std::vector<uint8_t> lying = fixture_vxse(kEffects);
    // Byte 12 holds the count. It now claims 64 records where the index has six, and then not even
    // the first one plays.
    lying[12] = 0x40;
    std::vector<uint8_t> corrupt = fixture_vxse(kEffects);
    // Records of 8 bytes start at byte 16, so the third begins at 32 and byte 34 belongs to its
    // name offset. The walk ends at this record: the second is still found, the fifth is not.
    corrupt[16 + 8 * 2 + 2] = 0x7F; /* "click"'s name far past the end */
    const struct {
        const char *what;
        std::vector<uint8_t> index;
        const char *name;
        int played;
    } cases[] = {
        {"a count that does not fit", lying, "cursor", 0},
        {"before the corrupt entry", corrupt, "count", 1},
        {"after the corrupt entry", corrupt, "special", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MenuDisc m;
        FixtureVolume fv = menu_volume(c.index);
        fv.add_path("/sound/vx8count.ins", loud_note_bank(8000), true);
        m.open(fv, false);
        ASSERT_NE(m.sound, nullptr);
        EXPECT_EQ(play(m.sound, c.name), c.played);
    }

    // These faults stop the creation itself, unlike the damaged indexes above, with which a sound
    // is created and single effects fail. A header takes 16 bytes, so 15 are one too few.
    const struct {
        const char *what;
        bool system;
        std::vector<uint8_t> index;
    } refused[] = {
        {"no system bank", false, fixture_vxse(kEffects)},
        {"an index of 15 bytes", true, std::vector<uint8_t>(15, 'V')},
        {"another magic", true, [] { auto i = fixture_vxse(kEffects); i[0] = 'W'; return i; }()},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        MenuDisc m;
        FixtureVolume fv;
        if (c.system)
            fv.add_path("/sound/vx8sys.ins", loud_note_bank(8000), true);
        fv.add_path("/sound/vx8se.inf", c.index, true);
        m.open(fv, false);
        EXPECT_EQ(m.sound, nullptr);
    }
    EXPECT_EQ(sound_menu_create(nullptr), nullptr);
}

TEST(MenuSound, ShutterTypes)
{
    MenuDisc m;
    FixtureVolume fv = menu_volume(fixture_vxse(kEffects));
    // The amplitudes 1000, 2000 and 4000 let the peak of a click tell which bank is loaded.
    fv.add_path("/sound/vx8shutter.ins", loud_note_bank(1000), true);
    fv.add_path("/sound/vx8shuttertypea.ins", loud_note_bank(2000), true);
    fv.add_path("/sound/vx8shuttertypes.ins", loud_note_bank(4000), true);
    m.open(fv, false);
    ASSERT_NE(m.sound, nullptr);
    auto peak = [&] {
        int p = 0;
        for (int16_t v : g_played)
            p = abs(v) > p ? abs(v) : p;
        return p;
    };
    ASSERT_EQ(play(m.sound, "click"), 1) << "the plain shutter, read on first use";
    int plain = peak();
    // The rows build on each other: a type that fails to load keeps the bank of the row before.
    // Null and the empty string both go back to the plain shutter.
    const struct {
        const char *type;
        int loaded;
        int bank; /* 1 plain, 2 type a, 4 type s */
    } cases[] = {
        {"typea", 1, 2}, {"typet", 0, 2}, {"typeaa", 0, 2}, {"type", 0, 2}, {"Typea", 0, 2},
        {"typeb", 0, 2}, /* missing: the old bank stays */
        {"types", 1, 4}, {nullptr, 1, 1}, {"typea", 1, 2}, {"", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type ? c.type : "(null)");
        EXPECT_EQ(sound_menu_load_shutter(m.sound, c.type), c.loaded);
        ASSERT_EQ(play(m.sound, "click"), 1);
        // The encoding is lossy, so a peak may be off by a tenth. The banks differ by a factor of
        // two, which leaves no doubt between them.
        EXPECT_NEAR(peak(), plain * c.bank, plain * c.bank / 10);
    }
}

TEST(MenuSound, VolumeScalesTruncatesAndClips)
{
    MenuDisc m;
    m.open(menu_volume(fixture_vxse(kEffects)), false);
    ASSERT_NE(m.sound, nullptr);
    ASSERT_EQ(play(m.sound, "cursor"), 1);
    // Recorded before a volume is set, so it is the reference at factor 1. The cases are compared
    // with it and not with each other, which shows that volumes do not build up.
    std::vector<int16_t> full = g_played;
    const struct {
        float volume;
        double factor;
    } cases[] = {{2.0f, 2.0}, {5.0f, 2.0}, {0.5f, 0.5}, {-1.0f, 0.0}, {NAN, 1.0}, {INFINITY, 1.0}, {1.0f, 1.0}};
    // Volumes are held between 0 and 2, so 5 acts as 2 and -1 as 0. NaN and infinity act as 1
    // instead. At 0 the effect still plays with its full length, as silence.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.volume);
        sound_menu_set_volume(m.sound, c.volume);
        ASSERT_EQ(play(m.sound, "cursor"), 1);
        ASSERT_EQ(g_played.size(), full.size());
        for (size_t i = 0; i < full.size(); i++) {
            // Rounding goes towards zero on both sides: -3 at half volume becomes -1, not -2. The
            // limit is applied before the cast, which would otherwise wrap.
            double want = trunc(full[i] * c.factor);
            want = want > 32767 ? 32767 : want < -32768 ? -32768 : want;
            ASSERT_EQ(g_played[i], (int16_t)want) << i;
        }
    }
    /* a loud bank at volume 2 clips at full scale */
    MenuDisc loud;
    FixtureVolume fv;
    fv.add_path("/sound/vx8sys.ins", loud_note_bank(30000), true);
    fv.add_path("/sound/vx8se.inf", fixture_vxse(kEffects), true);
    loud.open(fv, false);
    ASSERT_NE(loud.sound, nullptr);
    sound_menu_set_volume(loud.sound, 2.0f);
    ASSERT_EQ(play(loud.sound, "cursor"), 1);
    int top = 0;
    for (int16_t v : g_played)
        top = v > top ? v : top;
    EXPECT_EQ(top, 32767);
}

TEST(MenuSound, ConsoleEffectsRenderOnceFromTheDiscImage)
{
    MenuDisc m;
    FixtureVolume fv = menu_volume(fixture_vxse(kEffects));
    fv.add_path("/sound/vx8count.ins", loud_note_bank(8000), true);
    m.open(fv, true);
    ASSERT_NE(m.sound, nullptr);
    int16_t *first = nullptr, *second = nullptr;
    uint64_t frames = 0, frames2 = 0;
    // Starts at 1, so the 0 expected below must have been written by the call. It means that the
    // buffer stays with the sound, and the test does not free it.
    int owned = 1;
    ASSERT_EQ(sound_menu_render(m.sound, "special", &first, &frames, &owned), 1);
    EXPECT_EQ(owned, 0) << "the cached render";
    ASSERT_EQ(sound_menu_render(m.sound, "special", &second, &frames2, &owned), 1);
    EXPECT_EQ(first, second) << "rendered once";
    EXPECT_EQ(frames, frames2);
    EXPECT_EQ(play(m.sound, "go"), 1);
    EXPECT_EQ(play(m.sound, "special"), 1);
    /* at half volume a scaled copy, the cache unchanged */
    std::vector<int16_t> cached(first, first + frames * 2);
    sound_menu_set_volume(m.sound, 0.5f);
    ASSERT_EQ(play(m.sound, "special"), 1);
    EXPECT_EQ(std::vector<int16_t>(first, first + frames * 2), cached);
    ASSERT_EQ(g_played.size(), cached.size());
    // The step is odd, so the checked samples alternate between left and right. Integer division
    // also rounds towards zero, which matches the scaling.
    for (size_t i = 0; i < cached.size(); i += 97)
        EXPECT_EQ(g_played[i], (int16_t)(cached[i] / 2));

    // A pan table that cannot be read silences the console's effects, yet the sound is still
    // created and ordinary effects play.
    MenuDisc split;
    split.open(fv, true, true);
    ASSERT_NE(split.sound, nullptr);
    EXPECT_EQ(play(split.sound, "special"), 0) << "the pan table across two segments";
    EXPECT_EQ(play(split.sound, "go"), 0);
    EXPECT_EQ(play(split.sound, "cursor"), 1);
}
