/*
 * main.sound: the PCM stream request with its name, group and volume
 * rules, page music requests, the fade-out and the menu effects.
 */
#include "menu_test_support.h"

#include <cmath>
#include <cstring>

namespace {

// Script calls on main.sound run against an opened arcade page, and the tests compare what the
// host then reports with what its hooks recorded. The fake audio table, the music request hook and
// the music volume hook write to one log, which the fixture owns and reaches through a file-level
// pointer. Stream requests are read back through host getters, while page music, fades and effects
// also show up as entries in the log. Steps within a test build on one another, so generation and
// request counts depend on the calls before them.
struct SoundLog {
    std::vector<std::string> played;
    std::vector<float> volumes;
    std::vector<float> fades;
    int requests = 0;
};

// The hook lambdas capture nothing so that they can convert to plain function pointers, and this
// global is how they find the log. SetUp points it at the current fixture before the hooks are
// installed.
SoundLog *g_log;

class MenuSoundTest : public MenuTest {
  public:
    SoundLog log;

    void SetUp() override
    {
        MenuTest::SetUp();
        g_log = &log;
        MenuAudioHooks hooks = {};
        // The sound handle is the log's address under a cast. The other hooks ignore it, so it
        // serves purely as a non-null token.
        hooks.sound_create = [](void *, DiscVolume *) { return (MenuSound *)g_log; };
        hooks.sound_set_volume = [](void *, MenuSound *, float v) {
            // The fake clamps to 0..2 itself, so the 300 raw case below reads 2.0 whether or not
            // the host has clamped first.
            g_log->volumes.push_back(v < 0 ? 0 : v > 2 ? 2 : v);
        };
        hooks.sound_play = [](void *, MenuSound *, const char *effect) {
            g_log->played.push_back(effect);
            // The effect is logged before the answer is chosen, so a refused "nosuch" still adds
            // an entry to played.
            return strcmp(effect, "nosuch") != 0 ? 1 : 0;
        };
        menu_set_audio_hooks(&hooks);
        add_pages("arcade", "ArcadeProject", {"TopRoot"});
        ASSERT_NE(open("arcade"), nullptr);
        menu_set_music_request_hook(host, [](MenuHost *) { g_log->requests++; }, nullptr);
        menu_set_music_volume_hook(host, [](float s) { g_log->fades.push_back(s); });
    }
    void TearDown() override
    {
        // The host is closed while the hook table is still installed, and the pointer is cleared
        // so that the base TearDown does not meet a closed host.
        menu_close(host);
        host = nullptr;
        menu_set_audio_hooks(nullptr);
        MenuTest::TearDown();
    }

    AdhocObject *sound() { return path({"main", "sound"}); }

    int start(const std::vector<AdhocValue> &args) { return call(sound(), "startStream", args); }
};

TEST_F(MenuSoundTest, StartStreamStoresTheRequest)
{
    // Null means that nothing has been requested yet; after stopStream the getter answers an empty
    // string instead.
    ASSERT_EQ(menu_get_pcm_stream(host, nullptr), nullptr);
    ASSERT_EQ(start({text("pcm"), text("racing")}), 0);
    int32_t volume = 0, sequence = 0, loop = 0, generation = 0;
    EXPECT_STREQ(menu_get_pcm_stream(host, &volume), "racing");
    menu_get_pcm_stream_params(host, &sequence, &loop, &generation);
    // Without a volume argument the request stores 120, not the 128 that an explicit full volume
    // gives.
    EXPECT_EQ(volume, 120);
    EXPECT_EQ(sequence, -1);
    EXPECT_EQ(loop, 1);
    EXPECT_EQ(generation, 1);
    EXPECT_EQ(log.requests, 1);
    // Repeating the same group still raises the generation, which tells a restart from an
    // unchanged request.
    ASSERT_EQ(call(sound(), "startStreamEx", {text("pcm"), text("racing")}), 0);
    menu_get_pcm_stream_params(host, &sequence, &loop, &generation);
    EXPECT_EQ(generation, 2);

    // A sequence given as text is converted: "3" is stored as 3.
    ASSERT_EQ(start({text("pcm"), text("menu_2"), text("3"), integer(0)}), 0);
    menu_get_pcm_stream_params(host, &sequence, &loop, &generation);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(loop, 0);

    /* null host */
    EXPECT_EQ(menu_get_pcm_stream(nullptr, &volume), nullptr);
    // Without a host the getters still write their outputs, with 0 for the volume and generation
    // and the usual -1 and 1 for sequence and loop.
    EXPECT_EQ(volume, 0);
    menu_get_pcm_stream_params(nullptr, &sequence, &loop, &generation);
    EXPECT_EQ(sequence, -1);
    EXPECT_EQ(loop, 1);
    EXPECT_EQ(generation, 0);
}

TEST_F(MenuSoundTest, VolumesAndRefusedRequests)
{
    // The volume is clamped to 0..1, scaled by 128 and rounded: 2 becomes 1 and stores 128,
    // 0.00390625 gives exactly 0.5 and stores 1, and 0.0039 gives 0.4992 and stores 0.
    struct {
        double volume;
        int32_t stored;
    } volumes[] = {{2, 128}, {-1, 0}, {0.5, 64}, {0.00390625, 1} /* 0.5 of 128 rounds away */, {0.0039, 0}};
    for (const auto &c : volumes) {
        ASSERT_EQ(start({text("pcm"), text("racing"), integer(-1), integer(1), num(c.volume)}), 0) << c.volume;
        // Starting from -5 keeps an output that was never written from passing as the expected 0.
        int32_t v = -5;
        menu_get_pcm_stream(host, &v);
        EXPECT_EQ(v, c.stored) << c.volume;
    }
    ASSERT_EQ(start({text("pcm"), text("racing"), integer(-1), integer(1), text("loud")}), 0);
    int32_t v = -5;
    menu_get_pcm_stream(host, &v);
    EXPECT_EQ(v, 0); /* a non-number counts as 0 */

    std::string long_group(64, 'a');
    // A bad character in the group has its own error, apart from a wrong type, an empty or
    // overlong group or a missing argument. Infinite and NaN volumes are refused, where finite
    // ones out of range are clamped.
    struct {
        std::vector<AdhocValue> args;
        const char *error;
    } refused[] = {
        {{text("pcm"), text("Racing")}, "invalid PCM group"},
        {{text("pcm"), text("rac-ing")}, "invalid PCM group"},
        {{text("wav"), text("racing")}, "unsupported PCM stream"},
        {{text("pcm"), text(long_group.c_str())}, "unsupported PCM stream"},
        {{text("pcm"), text("")}, "unsupported PCM stream"},
        {{text("pcm")}, "unsupported PCM stream"},
        {{integer(1), text("racing")}, "unsupported PCM stream"},
        {{text("pcm"), text("menu"), integer(0), integer(0), num(INFINITY)}, "invalid PCM volume"},
        {{text("pcm"), text("menu"), integer(0), integer(0), num(NAN)}, "invalid PCM volume"},
    };
    int32_t generation_before = 0;
    menu_get_pcm_stream_params(host, nullptr, nullptr, &generation_before);
    for (const auto &c : refused) {
        // Several rows share an error text, so the lines of the previous row must not satisfy this
        // one.
        script_lines.clear();
        EXPECT_LT(start(c.args), 0) << c.error;
        EXPECT_TRUE(saw_script_line(c.error)) << all_script_lines();
    }
    int32_t generation = 0;
    menu_get_pcm_stream_params(host, nullptr, nullptr, &generation);
    EXPECT_EQ(generation, generation_before);
    EXPECT_STREQ(menu_get_pcm_stream(host, nullptr), "racing");
}

TEST_F(MenuSoundTest, StopPauseAndPlayingAnswer)
{
    AdhocValue out;
    ASSERT_EQ(call(sound(), "isPlayingStream", {}, &out), 0);
    EXPECT_EQ(adhoc_to_double(&out), 0);
    // The answer comes from a flag that the embedding side sets; no stream has been started here.
    menu_set_pcm_stream_playing(host, 1);
    ASSERT_EQ(call(sound(), "isPlayingStream", {}, &out), 0);
    EXPECT_EQ(adhoc_to_double(&out), 1);

    ASSERT_EQ(call(sound(), "stopStream", {}), 0);
    EXPECT_STREQ(menu_get_pcm_stream(host, nullptr), "");
    // Stopping a stream does not go through the music request hook.
    EXPECT_EQ(log.requests, 0);
    ASSERT_EQ(call(sound(), "pauseStream", {integer(1)}), 0);
    EXPECT_EQ(menu_is_pcm_stream_paused(host), 1);
    ASSERT_EQ(call(sound(), "pauseStream", {}), 0);
    EXPECT_EQ(menu_is_pcm_stream_paused(host), 0);
}

TEST_F(MenuSoundTest, PageMusicNames)
{
    EXPECT_EQ(menu_get_music_request(host), nullptr);
    ASSERT_EQ(call(sound(), "keepMusic", {text("Title_BGM")}), 0);
    EXPECT_STREQ(menu_get_music_request(host), "title_bgm");
    EXPECT_EQ(log.requests, 1);
    std::string long_name(64, 'a');
    // Each of these names is ignored without a script error, and the earlier request stays in
    // place.
    for (AdhocValue name : {text("keep"), text("title-bgm"), text(long_name.c_str()), integer(3)})
        ASSERT_EQ(call(sound(), "keepMusic", {name}), 0);
    ASSERT_EQ(call(sound(), "keepMusic", {}), 0);
    EXPECT_STREQ(menu_get_music_request(host), "title_bgm");
    EXPECT_EQ(log.requests, 1);

    ASSERT_EQ(call(sound(), "fadeOutMusic", {}), 0);
    ASSERT_EQ(log.fades.size(), 1u);
    // With no argument the hook receives 0. The request turns into an empty string, but the
    // request hook is not called for it.
    EXPECT_EQ(log.fades[0], 0.0f);
    EXPECT_STREQ(menu_get_music_request(host), "");
    EXPECT_EQ(log.requests, 1);
    ASSERT_EQ(call(sound(), "fadeOutMusic", {num(1.5)}), 0);
    EXPECT_EQ(log.fades.back(), 1.5f);

    menu_set_page_music(host, "MAP");
    EXPECT_STREQ(menu_get_music_request(host), "map");
}

TEST_F(MenuSoundTest, EffectsFollowTheVolumeOption)
{
    AdhocObject *option = path({"main", "game", "option"});
    ASSERT_NE(option, nullptr);
    struct {
        double raw;
        float volume;
    } cases[] = {{120, 1.0f}, {240, 2.0f}, {300, 2.0f}};
    for (const auto &c : cases) {
        AdhocValue v = num(c.raw);
        // The option changes between plays on one host, so a volume remembered from the first play
        // would fail the later rows.
        adhoc_set_member(host->vm, option, "menu_se_volume_raw", &v);
        ASSERT_EQ(call(sound(), "play", {text("cursor")}), 0);
        EXPECT_EQ(log.volumes.back(), c.volume) << c.raw;
    }
    ASSERT_EQ(call(sound(), "play", {text("nosuch")}), 0);
    EXPECT_TRUE(saw_script_line("unsupported sound: nosuch"));
    // Taken after "nosuch", which was logged too. From here a non-text name and a silent host must
    // both succeed without reaching the play hook.
    size_t played = log.played.size();
    ASSERT_EQ(call(sound(), "play", {integer(4)}), 0);
    host->silent = 1;
    ASSERT_EQ(call(sound(), "play", {text("cursor")}), 0);
    EXPECT_EQ(log.played.size(), played);
}

} // namespace
