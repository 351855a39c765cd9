/* audio_register_hooks() fills the menu host's audio table: its sequenced
 * music and music output, called through the menu's own wrappers, play a
 * sequence from a disc into the platform's mixer on SDL's disk driver. */
#include "audio/audio.h"

#include "menu/menu_testing.h"
#include "platform/audio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_sound.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <string.h>

#include <atomic>
#include <vector>

namespace {

// Ties one player to the count of frames rendered for it. The test writes the count through the
// render callback while the music source reads it during playback, hence the atomic. Playback is
// handed the address of this object, so it has to stay alive until the music is stopped.
struct Feed {
    SequencePlayer *player;
    std::atomic<int32_t> rendered{0};
};

// The owner is the pointer given to menu_audio_play_music. The call made with a null owner further
// down is refused with -1, so the cast never meets null there.
void feed_source(int16_t *out, int32_t frames, void *owner)
{
    Feed *f = (Feed *)owner;
    menu_audio_seq_mix(out, frames, f->player, f->rendered);
}

} // namespace

TEST(AudioRegister, TheMenuPlaysSequencedMusicThroughTheTable)
{
    FixtureTempDir dir;
    std::vector<uint8_t> bank, sequences;
    fixture_sound_menu_music(bank, sequences);
    FixtureVolume volume;
    volume.add_path("/music/us/map.ins", bank, true);
    volume.add_path("/music/us/map.sqt", sequences, true);
    std::string path = dir.write("VX8.VOL", volume.build());
    std::string raw = dir.file("mixed.raw");
    // SDL picks its driver from the environment when audio starts, so both variables are set
    // before anything can open the device.
    fixture_set_env("SDL_AUDIODRIVER", "disk");
    fixture_set_env("SDL_DISKAUDIOFILE", raw.c_str());

    EXPECT_EQ(menu_audio_seq_count(nullptr, "map"), 0u) << "before registration: the nothing-answer";
    EXPECT_EQ(menu_audio_play_music(feed_source, nullptr), -1);
    audio_register_hooks();

    DiscVolume *disc = disc_open_volume(path.c_str(), nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(menu_audio_seq_count(disc, "map"), 1u);
    Feed feed;
    // The disc is closed right after opening the player, so the rendering below must work from
    // what the player already holds.
    feed.player = menu_audio_seq_open(disc, "map", 0);
    disc_close_volume(disc);
    ASSERT_NE(feed.player, nullptr);
    EXPECT_FALSE(menu_audio_seq_set_tempo(feed.player, 2.0));
    ASSERT_TRUE(menu_audio_seq_set_tempo(feed.player, 1.0));
    // A lambda without captures converts to a plain function pointer; the feed travels through the
    // user argument instead.
    auto progress = [](void *user, int32_t frames) { ((Feed *)user)->rendered = frames; };
    while (menu_audio_seq_render(feed.player, progress, &feed)) {
    }
    // Four seconds at 48,000 frames per second, 192,000 in total.
    EXPECT_EQ(feed.rendered, 4 * 48000);

    /* the list mixer and the index step of the table */
    SequencePlayer *list[1] = {feed.player};
    // Room for 1,024 stereo frames, so out[1024] is the left sample of frame 512, halfway through
    // the mix.
    std::vector<int16_t> out(2048);
    menu_audio_seq_rewind(feed.player);
    EXPECT_EQ(menu_audio_seq_mix_list(out.data(), 1024, list, nullptr, 1, 0), 0);
    EXPECT_NE(out[1024], 0);
    EXPECT_EQ(menu_audio_seq_next_index(3), 4u);

    /* the output: played on the device, faded, stopped */
    menu_audio_seq_rewind(feed.player);
    // The player was rewound first, so the captured file begins at the start of the sequence.
    ASSERT_EQ(menu_audio_play_music(feed_source, &feed), 0);
    EXPECT_TRUE(audio_is_music_owner(&feed));
    // Lets well over the 0.1 s measured at the end reach the file at full volume before the fade
    // begins.
    SDL_Delay(300);
    menu_audio_fade_music(0.1f);
    EXPECT_TRUE(menu_audio_music_fading());
    // The wait is bounded at 200 times 5 ms, one second for a 0.1 s fade, so a stuck fade fails
    // the next check instead of hanging.
    for (int i = 0; i < 200 && menu_audio_music_fading(); i++)
        SDL_Delay(5);
    EXPECT_FALSE(menu_audio_music_fading());
    menu_audio_stop_music(&feed);
    EXPECT_FALSE(audio_is_music_owner(&feed));

    /* the custom music's pull: volume and paused flag passed on */
    static std::atomic<int> seen_volume{-1}, seen_paused{-1};
    audio_set_custom_music_hook(
        [](void *, int context, int16_t *buffer, int frames, int volume, int paused) {
            seen_volume = volume;
            seen_paused = paused;
            // Four bytes make one stereo 16-bit frame: 512 frames clear 2,048 bytes.
            memset(buffer, 0, (size_t)frames * 4);
            return context == 0 ? frames : 0;
        },
        nullptr);
    EXPECT_EQ(menu_audio_pull_custom_music(0, out.data(), 512, 100, 1), 512);
    EXPECT_EQ(seen_volume, 100);
    EXPECT_EQ(seen_paused, 1);
    EXPECT_EQ(menu_audio_pull_custom_music(1, out.data(), 512, 100, 0), 0);
    audio_set_custom_music_hook(nullptr, nullptr);
    // The device is closed before the player is destroyed and before the raw file is read back.
    audio_close();
    menu_audio_seq_destroy(feed.player);
    menu_set_audio_hooks(nullptr);
    fixture_set_env("SDL_AUDIODRIVER", nullptr);
    fixture_set_env("SDL_DISKAUDIOFILE", nullptr);

    /* what reached the device: the sequence's root-key sine */
    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    // 9,600 interleaved samples are 4,800 stereo frames, or 0.1 s.
    ASSERT_LT(9600u, samples.size());
    int crossings = 0;
    // Steps over left samples and counts sign changes. A sine changes sign twice per cycle, so 200
    // changes give 200 / 2 / 0.1 = 1,000 Hz; the tolerance of 30 Hz allows six changes either way.
    for (size_t i = 2; i < 9600; i += 2)
        crossings += (samples[i] < 0) != (samples[i - 2] < 0);
    EXPECT_NEAR(crossings / 2.0 / 0.1, 1000, 30) << "1 kHz over 0.1 s";
}
