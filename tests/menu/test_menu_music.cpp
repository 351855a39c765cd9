/*
 * Menu music with a fake sequence player that renders a ramp in blocks
 * of 4,096 frames, as many blocks as the test allows: the preparation
 * threads, what plays each frame, the feeder's mix, and the PCM stream
 * served by the wait's audio step.
 */
#include "menu_test_support.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace {

// A fake sequence is five of these long, 20,480 frames, so a test can hold a render partway: one
// block is too little for playback to start, two (8,192 frames) are enough.
enum { BLOCK = 4096 };

// Passed through the hooks as an opaque SequencePlayer pointer and cast back inside them.
// music_seq_open allocates it and music_seq_destroy deletes it, so the hooks must stay installed
// until the music record has let go of its players.
struct FakeSeq {
    std::string name;
    uint32_t index;
    int32_t total;
    int32_t rendered = 0;
};

// Render and rewind hooks may run on a preparation thread while the test body reads the counters,
// hence the atomics. counts and render_fails are plain members, so tests set them before the music
// is created.
struct Fake {
    std::map<std::string, uint32_t> counts; /* sequences per music name */
    std::atomic<int> blocks_allowed{1 << 30};
    std::atomic<int> blocks_done{0};
    std::vector<void *> plays;            /* owners handed to play_music; null: stop */
    MenuMusicSourceFn source = nullptr;
    std::vector<void *> stops;
    int pcm_requests = 0, pcm_context = -1, pcm_output = -1;
    std::string pcm_name;
    int32_t custom_frames = 0;
    bool render_fails = false; /* whole renders fail after their second block */
    std::atomic<int> rewinds{0};
};

// The hooks are plain function pointers and cannot capture, so they reach the running test's state
// through this global. It must point at a live Fake before the hooks are called.
Fake *g_fake;

// Renders one block and returns whether more remain. For 20,480 frames the first four calls return
// 1, the fifth reaches the end and returns 0, and a later call returns 0 without reporting
// progress.
int fake_render_block(FakeSeq *s, MenuSeqProgressFn progress, void *user)
{
    if (s->rendered >= s->total)
        return 0;
    // The allowance is shared by all sequences, since blocks_done counts them together. A closed
    // gate is polled about once a millisecond and has no timeout, so a limit has to be raised
    // again before a waiting render can end.
    while (g_fake->blocks_done.load() >= g_fake->blocks_allowed.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_fake->blocks_done++;
    s->rendered = std::min(s->total, s->rendered + BLOCK);
    progress(user, s->rendered);
    return s->rendered < s->total;
}

MenuAudioHooks fake_hooks()
{
    MenuAudioHooks h = {};
    h.music_seq_count = [](void *, DiscVolume *, const char *name) {
        auto it = g_fake->counts.find(name);
        return it == g_fake->counts.end() ? 0u : it->second;
    };
    // Presence in counts decides whether a name opens; the index is not checked against the number
    // stored there. The cast on nullptr gives both returns the same type, which the lambda's
    // deduced return type needs.
    h.music_seq_open = [](void *, DiscVolume *, const char *name, uint32_t index) {
        if (!g_fake->counts.count(name))
            return (SequencePlayer *)nullptr;
        return (SequencePlayer *)new FakeSeq{name, index, 5 * BLOCK};
    };
    h.music_seq_destroy = [](void *, SequencePlayer *p) { delete (FakeSeq *)p; };
    h.music_seq_set_tempo = [](void *, SequencePlayer *, double) { return 1; };
    h.music_seq_render = [](void *, SequencePlayer *p, MenuSeqProgressFn progress, void *user) {
        return fake_render_block((FakeSeq *)p, progress, user);
    };
    h.music_seq_render_tempo = [](void *, SequencePlayer *p, double, MenuSeqProgressFn progress, void *user) {
        while (fake_render_block((FakeSeq *)p, progress, user)) {
            // Tested after the block, so progress has already reported 8,192 frames, enough for
            // playback to begin, when the render returns 0.
            if (g_fake->render_fails && ((FakeSeq *)p)->rendered >= 2 * BLOCK)
                return 0;
        }
        return 1;
    };
    /* a ramp: sample i of sequence k is 1000 * (k + 1) + i */
    h.music_seq_mix = [](void *, int16_t *out, int32_t frames, SequencePlayer *p, int32_t) {
        // A null player gives silence. The unnamed last argument is ignored, so a ramp that comes
        // out scaled was scaled by the feeder. Samples are interleaved stereo, so i runs to twice
        // the frame count.
        FakeSeq *s = (FakeSeq *)p;
        for (int32_t i = 0; i < frames * 2; i++)
            out[i] = s ? (int16_t)(1000 * (s->index + 1) + i) : 0;
    };
    // The same ramp negated, so the sign of a sample tells which of the two mix hooks ran:
    // sequence 0 starts at -1000 here and at 1000 in music_seq_mix. Returning current keeps the
    // list on its present entry.
    h.music_seq_mix_list = [](void *, int16_t *out, int32_t frames, SequencePlayer *const *players,
                              const int32_t *, int32_t, int32_t current) {
        FakeSeq *s = (FakeSeq *)players[current];
        for (int32_t i = 0; i < frames * 2; i++)
            out[i] = s ? (int16_t)(-1000 * (s->index + 1) - i) : 0;
        return current;
    };
    h.music_seq_rewind = [](void *, SequencePlayer *) { g_fake->rewinds++; };
    h.audio_play_music = [](void *, MenuMusicSourceFn source, void *owner) {
        g_fake->plays.push_back(owner);
        // A null owner is recorded as a play too, but it leaves the last source in place, so a
        // test can still call it.
        if (owner)
            g_fake->source = source;
        return 0;
    };
    h.audio_stop_music = [](void *, void *owner) { g_fake->stops.push_back(owner); };
    h.audio_pull_custom_music = [](void *, int32_t, int16_t *out, int32_t frames, int32_t volume, int32_t) {
        if (!g_fake->custom_frames)
            return 0;
        for (int32_t i = 0; i < frames * 2; i++)
            out[i] = (int16_t)volume;
        return g_fake->custom_frames;
    };
    h.music_player_request = [](void *, MusicPlayer *, const char *name, int32_t, uint64_t, int32_t, int32_t,
                                int32_t, int output) {
        g_fake->pcm_requests++;
        g_fake->pcm_name = name;
        g_fake->pcm_output = output;
    };
    h.music_player_set_context = [](void *, MusicPlayer *, int32_t context) { g_fake->pcm_context = context; };
    h.music_player_is_active = [](void *, MusicPlayer *) { return 1; };
    return h;
}

class MenuMusicTest : public MenuTest {
  public:
    Fake fake;
    MenuMusic *music = nullptr;
    int pcm_player_stand_in = 0;

    void SetUp() override
    {
        MenuTest::SetUp();
        g_fake = &fake;
        MenuAudioHooks hooks = fake_hooks();
        menu_set_audio_hooks(&hooks);
        add_pages("arcade", "ArcadeProject", {"TopRoot", "MovieRoot"});
        ASSERT_NE(open("arcade"), nullptr);
        open_disc();
    }
    void TearDown() override
    {
        // Opened first, because a render still waiting in fake_render_block would otherwise spin
        // forever. The hooks are removed only after the record is destroyed, since
        // music_seq_destroy is what frees the fake sequences.
        fake.blocks_allowed = 1 << 30;
        menu_music_destroy(music);
        menu_set_menu_music(nullptr);
        menu_set_audio_hooks(nullptr);
        MenuTest::TearDown();
    }

    void start_music()
    {
        music = menu_music_create(volume_path.c_str(), 1.0, (MusicPlayer *)&pcm_player_stand_in);
        ASSERT_NE(music, nullptr);
        menu_set_menu_music(music);
        menu_music_set_output_allowed(1);
        menu_music_set_enabled(1);
        menu_music_set_owner(host);
        menu_set_music_request_hook(host, menu_prepare_page_music, nullptr);
        menu_set_music_volume_hook(host, menu_fade_music_hook);
    }

    /* frames until something plays (or 5 s) */
    bool run_until_playing(size_t plays)
    {
        for (int i = 0; i < 5000; i++) {
            menu_update_music(host);
            // The count is cumulative and includes null owners, so waiting for the second music of
            // a test means passing 2, not 1.
            if (fake.plays.size() >= plays)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Gives the preparation threads at least 40 ms over 20 updates. It serves checks that
    // something does not happen, where there is no event to wait for.
    void settle()
    {
        for (int i = 0; i < 20; i++) {
            menu_update_music(host);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string volume_path;
    void open_disc()
    {
        MenuTest::open_disc();
        volume_path = dir.file("VX8.VOL");
    }
};

TEST_F(MenuMusicTest, MusicStartsOnceItsFirstBlocksExist)
{
    fake.counts["title"] = 1;
    fake.blocks_allowed = 1;
    start_music();
    testing::internal::CaptureStdout();
    // The fake's map is case-sensitive and holds "title", so this also shows that the name is
    // lowered before it reaches the hooks.
    menu_set_page_music(host, "Title");
    settle();
    EXPECT_TRUE(fake.plays.empty()); /* 4,096 frames are not enough */
    fake.blocks_allowed = 2;
    bool playing = run_until_playing(1);
    // Read before the assertion, since a fatal failure returns at once and would leave stdout
    // captured for the tests that follow.
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(playing);
    EXPECT_NE(out.find("music: title sequence=0, 48000 Hz, tempo 1.000\n"), std::string::npos) << out;
    EXPECT_EQ(fake.rewinds.load(), 1);

    /* a second request of the music that plays changes nothing */
    menu_set_page_music(host, "title");
    settle();
    EXPECT_EQ(fake.plays.size(), 1u);
}

TEST_F(MenuMusicTest, AMusicThatPlayedBeforeMovesOnToItsNextSequence)
{
    fake.counts["title"] = 2;
    fake.counts["garage"] = 1;
    start_music();
    testing::internal::CaptureStdout();
    menu_set_page_music(host, "title");
    bool playing = run_until_playing(1);
    menu_set_page_music(host, "garage");
    playing = playing && run_until_playing(2);
    menu_set_page_music(host, "title");
    playing = playing && run_until_playing(3);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(playing);
    EXPECT_NE(out.find("music: title sequence=0"), std::string::npos) << out;
    EXPECT_NE(out.find("music: stopped\nmusic: garage sequence=0"), std::string::npos) << out;
    EXPECT_NE(out.find("music: title sequence=1"), std::string::npos) << out;
    ASSERT_EQ(fake.stops.size(), 2u);
    // The owner stays the same although the sequence moved from 0 to 1, so it identifies the music
    // and not the sequence.
    EXPECT_EQ(fake.plays[0], fake.plays[2]);
}

TEST_F(MenuMusicTest, NoNewMusicDuringALoadingFadeNorOnTheMoviePage)
{
    fake.counts["title"] = 1;
    fake.counts["garage"] = 1;
    start_music();
    menu_set_page_music(host, "title");
    ASSERT_TRUE(run_until_playing(1));
    loading_fade_begin();
    menu_set_page_music(host, "title");
    settle();
    EXPECT_TRUE(fake.stops.empty()); /* the music that plays goes on */
    menu_set_page_music(host, "garage");
    settle();
    EXPECT_EQ(fake.plays.size(), 1u);
    loading_fade_end();
    while (loading_fade_state() != 0)
        loading_fade_draw();
    // No new request is made here: the one for garage, held back by the fade, is taken up once the
    // fade state is 0.
    ASSERT_TRUE(run_until_playing(2));

    menu_start_page(host, page("MovieRoot"));
    menu_apply_pending(host);
    ASSERT_STREQ(menu_get_current_page_name(host), "MovieRoot");
    settle();
    EXPECT_EQ(fake.stops.size(), 2u);
    EXPECT_EQ(fake.plays.size(), 2u);
}

TEST_F(MenuMusicTest, TheFeederMixesAtTheOptionVolume)
{
    fake.counts["title"] = 1;
    fake.counts["map"] = 3;
    start_music();
    AdhocObject *option = path({"main", "game", "option"});
    // The raw volume is clamped to 0..120 and 120 is full scale: 200 plays like 120, 60 halves
    // 1000 to 500, and -5 is silent.
    struct {
        double raw;
        int16_t first; /* of the ramp 1000, 1001, ... */
    } cases[] = {{120, 1000}, {200, 1000}, {60, 500}, {-5, 0}};
    menu_set_page_music(host, "title");
    ASSERT_TRUE(run_until_playing(1));
    for (const auto &c : cases) {
        AdhocValue v = num(c.raw);
        adhoc_set_member(host->vm, option, "menu_bgm_volume_raw", &v);
        menu_update_music(host);
        int16_t out[8];
        fake.source(out, 4, fake.plays.back());
        EXPECT_EQ(out[0], c.first) << c.raw;
        if (c.raw == 60) {
            EXPECT_EQ(out[3], 501); /* 60 x 1003 / 120 truncates */
        }
    }

    /* "map" lets the custom music go first, then mixes its whole list */
    AdhocValue full = num(120);
    adhoc_set_member(host->vm, option, "menu_bgm_volume_raw", &full);
    menu_set_page_music(host, "map");
    ASSERT_TRUE(run_until_playing(2));
    int16_t out[8];
    fake.source(out, 4, fake.plays.back());
    EXPECT_EQ(out[0], -1000);
    fake.custom_frames = 4;
    fake.source(out, 4, fake.plays.back());
    // 128 is the volume the feeder passed to the custom music hook, which the fake copies into the
    // samples.
    EXPECT_EQ(out[0], 128);
}

TEST_F(MenuMusicTest, ThePcmStreamTakesOverFromThePageMusic)
{
    fake.counts["title"] = 1;
    start_music();
    menu_set_page_music(host, "title");
    ASSERT_TRUE(run_until_playing(1));
    host->stream_requested = 1;
    snprintf(host->stream_group, sizeof host->stream_group, "racing");
    host->stream_volume = 120;
    menu_update_audio(host);
    EXPECT_EQ(fake.stops.size(), 1u);
    EXPECT_EQ(fake.pcm_context, 1);
    EXPECT_EQ(fake.pcm_name, "racing");
    EXPECT_EQ(fake.pcm_output, 1);
    EXPECT_EQ(host->stream_playing, 1);

    menu_music_set_enabled(0);
    int before = fake.pcm_requests;
    menu_update_audio(host);
    EXPECT_EQ(fake.pcm_requests, before);
}

TEST_F(MenuMusicTest, AnAuthoredFadeStopsTheMusicOnceItEnds)
{
    fake.counts["title"] = 1;
    start_music();
    menu_set_page_music(host, "title");
    ASSERT_TRUE(run_until_playing(1));
    testing::internal::CaptureStdout();
    ASSERT_EQ(call(path({"main", "sound"}), "fadeOutMusic", {num(1.0)}), 0);
    menu_update_music(host);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("music: stopped after authored fade\n"), std::string::npos) << out;
    ASSERT_EQ(fake.plays.size(), 2u);
    // An authored fade ends with a play_music call whose owner is null, which the fake records as
    // a second entry.
    EXPECT_EQ(fake.plays[1], nullptr);
}

/* A render that fails once the music could start leaves the rendered
 * part playing: the feeder may already be mixing that player. */
TEST_F(MenuMusicTest, ARenderFailingAfterTheStartKeepsItsPlayer)
{
    fake.counts["title"] = 1;
    fake.render_fails = true;
    start_music();
    menu_set_page_music(host, "title");
    ASSERT_TRUE(run_until_playing(1));
    settle();
    int16_t out[8];
    // Sequence 0 gives 1000 as its first sample; had the player been dropped for a null one, the
    // fake would give 0.
    fake.source(out, 4, fake.plays.back());
    EXPECT_EQ(out[0], 1000);
}

TEST_F(MenuMusicTest, WithoutSequencesSlotsAreReadyAndSilent)
{
    // Replaces the fixture's hooks with a table of null pointers before the music is created, so
    // readiness cannot depend on a sequence having been opened.
    MenuAudioHooks none = {};
    menu_set_audio_hooks(&none);
    start_music();
    for (int i = 0; i < 2000 && !menu_music_ready(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(menu_music_ready());
    menu_set_page_music(host, "title");
    settle();
    EXPECT_TRUE(fake.plays.empty());
}

} // namespace

namespace {

TEST(MenuAudioStartUp, StartAndStopBothRecords)
{
    Fake fake;
    g_fake = &fake;
    fake.counts["map"] = 2;
    MenuAudioHooks hooks = fake_hooks();
    menu_set_audio_hooks(&hooks);
    FixtureTempDir dir;
    FixtureVolume volume;
    volume.add_path("/music/us/map.sqt", {1, 2, 3}, false);
    std::string path = dir.write("VX8.VOL", volume.build());
    menu_start_menu_audio(path.c_str(), 1.25, nullptr, nullptr);
    EXPECT_NE(menu_get_menu_music(), nullptr);
    EXPECT_NE(menu_movie_state(), nullptr);
    for (int i = 0; i < 2000 && !menu_music_ready(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(menu_music_ready());
    // Has to run while the hooks and the local Fake are still there, since the sequences are freed
    // through music_seq_destroy and other hooks read g_fake.
    menu_stop_menu_audio();
    EXPECT_EQ(menu_get_menu_music(), nullptr);
    EXPECT_EQ(menu_movie_state(), nullptr);
    menu_set_audio_hooks(nullptr);
}

} // namespace
