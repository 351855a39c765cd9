/* The audio device and mixer on SDL's disk driver: the mixed samples are
 * read back from the driver's output file and checked exactly. */
#include "platform/platform.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Two settings fields, rate and channels. OwnersAndSources changes one of them at a time and
// expects audio_open to refuse both variants with -1.
const AudioFormat format48k = {48000, 2};

// A music source handed to the player as its opaque owner pointer. The counters are atomic because
// SDL runs the audio callback on its own thread while the test reads them.
struct Source {
    // Plain fields without a default: set them before the source is handed over, because
    // constant_source reads them from the audio thread without a lock.
    int16_t left, right;
    std::atomic<int> calls{0};
    std::atomic<int> bad_requests{0};
};

// Fills the buffer with one constant stereo frame, so any other level in the output file must come
// from the mixer. The owner has to be a live Source for as long as it is installed.
void constant_source(int16_t *out, int frames, void *owner)
{
    Source *s = (Source *)owner;
    // The mixer must ask for blocks of exactly 512 frames, so one 1,024-frame callback takes two
    // requests. A mismatch is just counted here, and the test thread compares the count with 0.
    if (frames != 512)
        s->bad_requests++;
    for (int i = 0; i < frames; i++) {
        out[i * 2] = s->left;
        out[i * 2 + 1] = s->right;
    }
    s->calls++;
}

class AudioTest : public ::testing::Test {
  protected:
    // The variables have to be in place before a test opens the device, since SDL reads them at
    // that point. With a 5 ms delay the disk driver writes 1,024 frames, 21.3 ms of sound, about
    // every 5 ms. The output therefore runs roughly four times faster than real time: a 60 ms wait
    // gives about 12 callbacks, or 12,288 frames.
    void SetUp() override
    {
        output = dir.file("mixed.raw");
        fixture_set_env("SDL_AUDIODRIVER", "disk");
        fixture_set_env("SDL_DISKAUDIOFILE", output.c_str());
        fixture_set_env("SDL_DISKAUDIODELAY", "5");
    }
    // Runs after a failed assertion too, so it closes the device even if the test did not reach
    // finish(); after finish() it is a second close. The environment belongs to the whole process,
    // so KIVO_CAPTURE_AUDIO is reset here although a single test sets it.
    void TearDown() override
    {
        audio_close();
        fixture_set_env("SDL_AUDIODRIVER", nullptr);
        fixture_set_env("SDL_DISKAUDIOFILE", nullptr);
        fixture_set_env("SDL_DISKAUDIODELAY", nullptr);
        fixture_set_env("KIVO_CAPTURE_AUDIO", nullptr);
    }
    /* closes the device and returns the interleaved samples it played */
    std::vector<int16_t> finish()
    {
        // Closing comes before reading: it stops the callback and completes the file, which would
        // otherwise still be growing.
        audio_close();
        std::vector<uint8_t> bytes = fixture_read_file(output);
        // Whole samples only: 4,096 bytes become 2,048 samples, or 1,024 stereo frames, and an odd
        // last byte would be dropped. The copy below uses samples.size() * 2 for the same reason,
        // so it cannot overrun the vector.
        std::vector<int16_t> samples(bytes.size() / 2);
        memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    static void wait_ms(int ms) { SDL_Delay((Uint32)ms); }
    FixtureTempDir dir;
    std::string output;
};

} // namespace

TEST_F(AudioTest, MusicFadesLinearlyToSilence)
{
    Source music;
    // Opposite signs tell the two channels apart and check the rounding on both sides of zero.
    music.left = 10000;
    music.right = -10000;
    ASSERT_EQ(audio_open(&format48k, constant_source, &music), 0);
    EXPECT_TRUE(audio_is_music_owner(&music));
    wait_ms(60);
    EXPECT_GT(audio_music_frames_played(), 0u);
    EXPECT_FALSE(audio_music_fading());
    audio_fade_music(2.0f);
    EXPECT_TRUE(audio_music_fading());
    // The fade is counted in output frames, 96,000 of them or about 94 callbacks, so it takes near
    // half a second here. The loop gives up after 10 s instead of hanging.
    for (int i = 0; i < 2000 && audio_music_fading(); i++)
        wait_ms(5);
    EXPECT_FALSE(audio_music_fading());
    // Leaves time for callbacks after the fade; the length check below wants at least 1,024 such
    // frames.
    wait_ms(40);
    std::vector<int16_t> s = finish();
    EXPECT_EQ(music.bad_requests, 0);
    size_t frames = s.size() / 2;
    size_t first = 0;
    while (first < frames && s[first * 2] == 0) /* SDL writes silence while the device is still paused */
        first++;
    size_t music_start = first;
    // Stops at the first frame below full level. That is frame k = 1 of the fade, because k = 0
    // still has the full 10,000.
    while (first < frames && s[first * 2] == 10000 && s[first * 2 + 1] == -10000)
        first++;
    ASSERT_GT(first - music_start, 1000u) << "the music played unfaded before the fade";
    // Guards the indexing in both loops below: the whole fade must be in the file, plus one
    // callback of silence after it.
    ASSERT_GE(frames, first - 1 + 96000 + 1024);
    size_t start = first - 1; /* the first faded frame is scaled 96,000 / 96,000 */
    for (size_t k = 0; k < 96000; k++) {
        int64_t scale = 96000 - (int64_t)k;
        // Integer division truncates toward zero. For k = 1 the left sample is 10000 * 95999 /
        // 96000 = 9999 and the right one is -9999; rounding down would give -10000 on the right.
        ASSERT_EQ(s[(start + k) * 2], (int16_t)(10000 * scale / 96000)) << k;
        ASSERT_EQ(s[(start + k) * 2 + 1], (int16_t)(-10000 * scale / 96000)) << k;
    }
    // Any scale below 9.6 gives 0, so the last nine frames of the fade are silent already.
    EXPECT_EQ(s[(start + 95999) * 2], 0) << "1/96,000 of 10,000 truncates to 0";
    for (size_t k = start + 96000; k < frames; k++)
        ASSERT_EQ(s[k * 2], 0) << "a finished fade keeps the music silent";
}

TEST_F(AudioTest, FadeOutsideRangeCutsAtOnce)
{
    // Zero, too long and negative lengths all have to act as a cut. 75 s is one refused value, not
    // the exact limit. Each round opens the device anew, and the disk driver starts its file over,
    // so the samples read belong to that round alone.
    for (float seconds : {0.0f, 75.0f, -1.0f}) {
        Source music;
        music.left = 20000;
        music.right = 20000;
        ASSERT_EQ(audio_open(&format48k, constant_source, &music), 0);
        wait_ms(40);
        audio_fade_music(seconds);
        // The cut may take effect in the next callback, so the flag is polled for up to 1 s.
        for (int i = 0; i < 200 && audio_music_fading(); i++)
            wait_ms(5);
        EXPECT_FALSE(audio_music_fading());
        wait_ms(30);
        std::vector<int16_t> s = finish();
        size_t i = 0;
        while (i < s.size() && s[i] == 0) /* silence while the device is still paused */
            i++;
        ASSERT_LT(i, s.size());
        // Both channels carry the same level, so this walks samples, not frames. A single
        // in-between value such as 19999 would end this loop and then fail the zero check below.
        while (i < s.size() && s[i] == 20000)
            i++;
        // Without this check a file that stayed at 20000 to its end would pass, as the last loop
        // would have nothing to look at.
        ASSERT_LT(i, s.size());
        for (; i < s.size(); i++)
            ASSERT_EQ(s[i], 0) << "seconds " << seconds << " sample " << i;
    }
}

/* 0.00001 s is less than half a frame at 48 kHz: truncated to 0 frames it
 * is no fade, and the music keeps playing at full level. */
TEST_F(AudioTest, FadeShorterThanAFrameIsNoFade)
{
    Source music;
    music.left = 12000;
    music.right = 12000;
    ASSERT_EQ(audio_open(&format48k, constant_source, &music), 0);
    wait_ms(40);
    audio_fade_music(0.00001f);
    // Checked without polling, unlike the cuts above: the request must not start a fade even for a
    // moment.
    EXPECT_FALSE(audio_music_fading());
    wait_ms(60);
    std::vector<int16_t> s = finish();
    size_t i = 0;
    while (i < s.size() && s[i] == 0) /* silence while the device is still paused */
        i++;
    // Asks for more than 4,800 samples, or 2,400 frames, after the first audible one, so that the
    // loop below has enough music to judge.
    ASSERT_LT(i + 48000 * 2 / 20, s.size()) << "about 100 ms of music";
    for (; i < s.size(); i++)
        ASSERT_EQ(s[i], 12000) << "sample " << i;
}

TEST_F(AudioTest, OneShotSlotsMixExactlyAndClip)
{
    // One valid stereo frame. The four calls that follow each break one condition: null data, no
    // frames, a wrong rate, a mono sound. A refusal returns 0.
    std::vector<int16_t> tiny(2, 1);
    EXPECT_EQ(audio_play_pcm(nullptr, 1, 48000, 2), 0);
    EXPECT_EQ(audio_play_pcm(tiny.data(), 0, 48000, 2), 0);
    EXPECT_EQ(audio_play_pcm(tiny.data(), 1, 44100, 2), 0);
    EXPECT_EQ(audio_play_pcm(tiny.data(), 1, 48000, 1), 0);
    // One frame over the limit of 1,440,000, which is 30 s at 48 kHz. The sound is silent, so the
    // accepted call leaves no mark on the samples checked later, yet it holds a slot for the rest
    // of the test.
    std::vector<int16_t> longest((size_t)1440001 * 2, 0);
    EXPECT_EQ(audio_play_pcm(longest.data(), 1440001, 48000, 2), 0);
    EXPECT_EQ(audio_play_pcm(longest.data(), 1440000, 48000, 2), 1) << "the longest sound opens the device";
    longest.clear();

    /* a ramp alone, then two full-scale sounds together */
    std::vector<int16_t> ramp(4000 * 2);
    // Each frame has its own value, 1 to 4000 left and the negative right, so a lost, doubled or
    // swapped sample shows up. Starting at 1 also lets the scan for the first nonzero sample find
    // frame 0.
    for (int i = 0; i < 4000; i++) {
        ramp[i * 2] = (int16_t)(i + 1);
        ramp[i * 2 + 1] = (int16_t)-(i + 1);
    }
    ASSERT_EQ(audio_play_pcm(ramp.data(), 4000, 48000, 2), 1);
    // If the player kept a pointer instead of a copy, these zeros would reach the output and the
    // ramp check would fail.
    ramp.assign(ramp.size(), 0); /* the caller's copy is free to go */
    // About 24 callbacks, or 24,576 frames, so the 4,000-frame ramp ends before the loud sounds
    // begin and is not mixed with them.
    wait_ms(120);
    // Two of these sum to 60000, which must clip to 32767; wrapped to 16 bits it would be -5536.
    // Three low ones sum to -90000 and must clip to -32768.
    std::vector<int16_t> loud(24000 * 2, 30000);
    std::vector<int16_t> low(24000 * 2, -30000);
    ASSERT_EQ(audio_play_pcm(loud.data(), 24000, 48000, 2), 1);
    ASSERT_EQ(audio_play_pcm(loud.data(), 24000, 48000, 2), 1);
    // About 51,200 frames pass, more than the 24,000 of the loud pair, so the low sounds do not
    // cancel them out.
    wait_ms(250);
    ASSERT_EQ(audio_play_pcm(low.data(), 24000, 48000, 2), 1);
    ASSERT_EQ(audio_play_pcm(low.data(), 24000, 48000, 2), 1);
    ASSERT_EQ(audio_play_pcm(low.data(), 24000, 48000, 2), 1);
    // The low sounds have to end here, or they would still hold slots and the count of 15 below
    // would come out wrong.
    wait_ms(400);

    /* 16 slots: the 1,440,000-frame sound still holds one */
    std::vector<int16_t> second(48000 * 2, 0);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(audio_play_pcm(second.data(), 48000, 48000, 2), 1) << i;
    EXPECT_EQ(audio_play_pcm(second.data(), 48000, 48000, 2), 0) << "the 17th sound is refused";
    // Some 90 callbacks play about 92,000 frames, well past the 48,000 of the short sounds. The
    // 1,440,000-frame sound would need about 7 s.
    wait_ms(450);
    EXPECT_EQ(audio_play_pcm(second.data(), 100, 48000, 2), 1) << "an ended sound frees its slot";

    std::vector<int16_t> s = finish();
    size_t at = 0;
    while (at < s.size() && s[at] == 0)
        at++;
    // The ramp takes 4,000 frames of two samples, hence 8,000.
    ASSERT_LT(at + 8000, s.size());
    for (int i = 0; i < 4000; i++) {
        ASSERT_EQ(s[at + i * 2], i + 1) << i;
        ASSERT_EQ(s[at + i * 2 + 1], -(i + 1)) << i;
    }
    int top = 0, bottom = 0, plateau = 0;
    // The sounds of a pair may start in different callbacks, so the test looks for the extremes
    // and the number of clipped samples, not for exact positions.
    for (size_t i = at + 8000; i < s.size(); i++) {
        top = s[i] > top ? s[i] : top;
        bottom = s[i] < bottom ? s[i] : bottom;
        plateau += s[i] == -32768;
    }
    EXPECT_EQ(top, 32767) << "two full-scale sounds clip instead of wrapping";
    EXPECT_EQ(bottom, -32768);
    EXPECT_GT(plateau, 1000);
}

TEST_F(AudioTest, OwnersAndSources)
{
    Source a, b;
    a.left = a.right = 100;
    b.left = b.right = 200;
    ASSERT_EQ(audio_open(&format48k, nullptr, nullptr), 0);
    // With no music installed the stored owner may itself be null, so a bare pointer comparison
    // would wrongly say yes.
    EXPECT_FALSE(audio_is_music_owner(nullptr));
    /* a source offered to the open device is installed, not dropped */
    EXPECT_EQ(audio_open(&format48k, constant_source, &a), 0);
    EXPECT_TRUE(audio_is_music_owner(&a));
    EXPECT_EQ(audio_play_music(constant_source, &b), 0);
    EXPECT_FALSE(audio_is_music_owner(&a));
    audio_stop_music(&a); /* a former owner cannot stop the new music */
    EXPECT_TRUE(audio_is_music_owner(&b));
    wait_ms(60);
    // Taken after a wait, so a callback that was under way during the switch cannot raise the
    // count later.
    int calls_a = a.calls;
    wait_ms(60);
    EXPECT_EQ(a.calls, calls_a) << "the replaced source is no longer asked";
    // More than 16 requests of 512 frames means over eight callbacks; about 24 fit in the two
    // waits.
    EXPECT_GT(b.calls, 16);
    uint64_t played = audio_music_frames_played();
    EXPECT_GT(played, 0u);
    wait_ms(30);
    EXPECT_GE(audio_music_frames_played(), played);
    audio_stop_music(&b);
    EXPECT_FALSE(audio_is_music_owner(&b));
    // Stopping the music also takes the frame count back to 0.
    EXPECT_EQ(audio_music_frames_played(), 0u);
    EXPECT_EQ(a.bad_requests + b.bad_requests, 0);
    std::vector<int16_t> s = finish();
    bool heard_b = false;
    for (int16_t v : s)
        heard_b |= v == 200;
    EXPECT_TRUE(heard_b);

    // The device is closed by now, so it is the format itself that gets refused.
    AudioFormat mono = {48000, 1};
    AudioFormat slow = {44100, 2};
    EXPECT_EQ(audio_open(&mono, nullptr, nullptr), -1);
    EXPECT_EQ(audio_open(&slow, nullptr, nullptr), -1);
}

TEST_F(AudioTest, CaptureDumpHoldsTimeThenTheSamples)
{
    std::string dump = dir.file("dump.raw");
    // Set before audio_open, so the dump can start with the first mixed callback.
    fixture_set_env("KIVO_CAPTURE_AUDIO", dump.c_str());
    Source music;
    music.left = 1234;
    music.right = -4321;
    ASSERT_EQ(audio_open(&format48k, constant_source, &music), 0);
    wait_ms(100);
    std::vector<int16_t> played = finish();
    std::vector<uint8_t> bytes = fixture_read_file(dump);
    ASSERT_GT(bytes.size(), 8u + 4096u);
    // 1,024 frames of two 16-bit samples are 4,096 bytes; the 8 bytes taken off are the time at
    // the head of the dump.
    ASSERT_EQ((bytes.size() - 8) % 4096, 0u) << "whole callbacks of 1,024 frames";
    uint64_t ns;
    memcpy(&ns, bytes.data(), 8);
    EXPECT_GT(ns, 0u);
    /* the device file may start with silence SDL wrote while the device
     * was still paused; the dump holds only what the mixer produced */
    const uint8_t *device = (const uint8_t *)played.data();
    size_t device_bytes = played.size() * 2;
    // Drops whole callbacks that begin with a zero left sample. Music cannot be dropped by
    // mistake, because its first sample is 1234.
    while (device_bytes >= 4096 && device[0] == 0 && device[1] == 0) {
        device += 4096;
        device_bytes -= 4096;
    }
    size_t dumped = bytes.size() - 8;
    size_t common = device_bytes < dumped ? device_bytes : dumped;
    // Written as a sum because the sizes are unsigned and a difference could wrap.
    EXPECT_GE(common + 4096, dumped) << "the dump and the device differ by at most one callback";
    EXPECT_EQ(memcmp(bytes.data() + 8, device, common), 0);
    int16_t first[2];
    memcpy(first, bytes.data() + 8, 4);
    EXPECT_EQ(first[0], 1234);
    EXPECT_EQ(first[1], -4321);
}

TEST_F(AudioTest, NoDeviceFailsQuietlyUntilOneAppears)
{
    fixture_set_env("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(audio_open(&format48k, nullptr, nullptr), -1);
    EXPECT_TRUE(audio_is_unavailable());
    int16_t frame[2] = {1, 1};
    Source music;
    // After the failed open the player stays unavailable: sounds report 0, music reports -1, and
    // the source is not called.
    EXPECT_EQ(audio_play_pcm(frame, 1, 48000, 2), 0);
    EXPECT_EQ(audio_play_music(constant_source, &music), -1);
    EXPECT_EQ(music.calls, 0);
    audio_note_device_added(0); /* not newer than the failure */
    EXPECT_TRUE(audio_is_unavailable());
    // A time later than the failure clears the state. The driver name is still the bad one at this
    // point, so the flag is cleared without a new attempt to open.
    audio_note_device_added(SDL_GetTicks() + 1);
    EXPECT_FALSE(audio_is_unavailable());
    fixture_set_env("SDL_AUDIODRIVER", "disk");
    EXPECT_EQ(audio_play_pcm(frame, 1, 48000, 2), 1) << "the retry opens the device that appeared";
}

namespace {
// Returns the sum of its arguments and the user value, so one number proves that all were passed
// on: 1000 + 1 + 4 + 20 + 300 = 1325.
int hook_frames(void *user, int kind, int16_t *out, int frames, int a, int b)
{
    (void)out;
    return *(int *)user + kind + frames + a + b;
}
int hook_title(void *user, int kind, char *text, size_t size)
{
    snprintf(text, size, "track %d", kind);
    return *(int *)user;
}
} // namespace

// Needs no fixture, as the hooks are called directly and no device is opened.
TEST(AudioCustomMusic, HooksBelongToTheirUser)
{
    int16_t buffer[8];
    char title[32];
    int mine = 1000, other = 5;
    EXPECT_EQ(audio_pull_custom_music(1, buffer, 4, 0, 0), 0);
    EXPECT_EQ(audio_custom_music_title(1, title, sizeof title), 0);
    audio_set_custom_music_hook(hook_frames, &mine);
    // The title hook is set without a user of its own and gets the one given with the frame hook,
    // which is why the title call returns 1000.
    audio_set_custom_music_title_hook(hook_title);
    EXPECT_EQ(audio_pull_custom_music(1, buffer, 4, 20, 300), 1325);
    EXPECT_EQ(audio_custom_music_title(7, title, sizeof title), 1000);
    EXPECT_STREQ(title, "track 7");
    // Clearing with another user's pointer changes nothing; the next pull still gives 1000 + 0 + 4
    // = 1004. Clearing with the right pointer removes the frame hook and the title hook together.
    audio_clear_custom_music_hook(&other);
    EXPECT_EQ(audio_pull_custom_music(0, buffer, 4, 0, 0), 1004);
    audio_clear_custom_music_hook(&mine);
    EXPECT_EQ(audio_pull_custom_music(0, buffer, 4, 0, 0), 0);
    EXPECT_EQ(audio_custom_music_title(7, title, sizeof title), 0);
    audio_set_custom_music_hook(hook_frames, &other);
    audio_set_custom_music_title_hook(hook_title);
    audio_set_custom_music_hook(nullptr, nullptr);
    EXPECT_EQ(audio_custom_music_title(7, title, sizeof title), 0) << "a null frame hook drops the title hook";
    // Sets user, frame hook and title hook in one call; passing null later removes them all.
    AudioCustomMusicHooks hooks = {&mine, hook_frames, hook_title};
    audio_set_custom_music_hooks(&hooks);
    EXPECT_EQ(audio_pull_custom_music(1, buffer, 4, 20, 300), 1325);
    EXPECT_EQ(audio_custom_music_title(7, title, sizeof title), 1000);
    audio_set_custom_music_hooks(nullptr);
    EXPECT_EQ(audio_pull_custom_music(1, buffer, 4, 20, 300), 0);
    EXPECT_EQ(audio_custom_music_title(7, title, sizeof title), 0);
}
