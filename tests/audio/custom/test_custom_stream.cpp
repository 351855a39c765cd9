/* The streaming thread and the pull: music files of every kind from sox
 * and the ffmpeg tool through the decoder, what the ring delivers at
 * three volumes measured by sox, the play order of a context, a context
 * continued where it stopped, a saved edit starting over, playlists that
 * cannot play, the explicit request, and files that are not music. */
#include "custom_test_support.h"

#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_sound.h"
#include "tools/fixture/fixture_volume.h"

#include <SDL.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

using Library = std::unique_ptr<MusicLibrary, LibraryCloser>;

namespace
{

/* Waits (a millisecond at a time, at most five seconds) for `done`. */
template <typename F> bool wait_for(F done)
{
    // The condition runs on the test's own thread and may do work, such as pulling, each time it
    // is tried.
    for (int i = 0; i < 5000; i++) {
        if (done())
            return true;
        SDL_Delay(1);
    }
    // One more try after the last delay, so a change during that final sleep still counts.
    return done();
}

std::string status_of(MusicLibrary *library)
{
    char text[MUSIC_STATUS];
    music_library_status(library, text, sizeof text);
    return text;
}

uint32_t buffered(MusicLibrary *l)
{
    // The mask handles a write position that has wrapped and needs a ring size that is a power of
    // two. In a ring of 8 with write 2 and read 6, -4 & 7 gives 4 frames. Equal positions give 0,
    // so a completely full ring would look empty.
    return (l->ring_write - l->ring_read) & (MUSIC_RING_FRAMES - 1);
}

/* Pulls `frames` frames as the ring fills, without underruns. */
std::vector<int16_t> pull_frames(MusicLibrary *l, int context, size_t frames, int volume = 128)
{
    std::vector<int16_t> out;
    int16_t chunk[512 * 2];
    // A pending request takes precedence over the context passed in, and the ring is then marked
    // with the request's own context. Waiting for the caller's context would run into the time
    // limit.
    int expected = l->request_playlist >= 0 ? MUSIC_CONTEXT_REQUEST : context;
    /* the first pull tells the thread which context plays */
    music_library_pull(l, context, chunk, 0, volume, 0);
    while (out.size() < frames * 2) {
        // Sizes in `out` are samples, two for each frame. For 4,800 frames the loop pulls nine
        // times 512, which is 4,608, and then the remaining 192.
        size_t want = frames - out.size() / 2;
        if (want > 512)
            want = 512;
        // Context and generation must both match, or frames left from another playlist or from
        // before an edit could be counted as ready. The finished mark lets the loop go on when
        // fewer frames than wanted are left. A timeout or a refused pull ends the loop, so the
        // result can be shorter than asked.
        if (!wait_for([&] {
                return l->ring_context == expected && l->ring_generation == l->generation &&
                       (buffered(l) >= want || l->finished == l->generation + 1);
            }))
            break;
        if (!music_library_pull(l, context, chunk, (int32_t)want, volume, 0))
            break;
        out.insert(out.end(), chunk, chunk + want * 2);
    }
    return out;
}

/* A 48 kHz 16-bit stereo WAV of a constant level, read as it is. */
std::string level_wav(const FixtureTempDir &dir, const std::string &name, int16_t level, size_t frames)
{
    // This format needs no conversion, so at volume 128 the samples arrive exactly as written.
    // Tests can give each track its own level and tell from a single sample which one is playing.
    std::vector<int16_t> samples(frames * 2, level);
    std::string path = dir.file(name);
    EXPECT_TRUE(fixture_wav_write(path, samples.data(), frames, 2, 48000));
    return path;
}

std::string sh(const std::string &path)
{
    return fixture_shell_word(fixture_host_path(path));
}

/* sox's "stat" values of a file: maximum amplitude, rough frequency and
 * length in seconds. */
struct SoxStat {
    // The -1 values remain if sox fails or a line is missing. No check expects a value near -1, so
    // a failed measurement fails the test.
    double maximum = -1, frequency = -1, seconds = -1;
};

SoxStat sox_stat(const FixtureTempDir &dir, const std::string &wav)
{
    std::string report = dir.file("stat.txt");
    SoxStat s;
    // sox prints its statistics on the error stream, hence the redirection of stream 2; -n means
    // that no sound file is written.
    if (fixture_run("sox " + sh(wav) + " -n stat 2> " + sh(report)) != 0)
        return s;
    std::vector<uint8_t> bytes = fixture_read_file(report);
    for (const std::string &line : fixture_text_lines(std::string(bytes.begin(), bytes.end()))) {
        const char *value = strchr(line.c_str(), ':');
        if (!value)
            continue;
        // rfind with position 0 tests only the start of the line. The three spaces in "Rough
        // frequency" are sox's own spelling and must stay.
        if (line.rfind("Maximum amplitude", 0) == 0)
            s.maximum = atof(value + 1);
        else if (line.rfind("Rough   frequency", 0) == 0)
            s.frequency = atof(value + 1);
        else if (line.rfind("Length (seconds)", 0) == 0)
            s.seconds = atof(value + 1);
    }
    return s;
}

// The library is the last member and so the first destroyed, while its folder and the option hooks
// still exist.
struct StreamLibrary {
    FakeOptions options;
    FixtureTempDir dir;
    std::string settings = dir.file("options.ini");
    Library library;

    explicit StreamLibrary(int enabled = 1)
    {
        // The option has to be in the store before the library is created, so the library is made
        // here and not in a member initializer as the paths are.
        options.values["audio.custom_music"] = enabled ? "1" : "0";
        library.reset(music_library_create(settings.c_str()));
    }
    MusicLibrary *get() { return library.get(); }
    /* a playlist of these paths, played in `context` */
    int32_t playlist(const char *name, const std::vector<std::string> &paths, int context, int shuffle = 0)
    {
        int32_t index = music_library_add_playlist(get(), name);
        EXPECT_GE(index, 0);
        for (const std::string &p : paths)
            EXPECT_TRUE(music_library_add_track(get(), index, p.c_str(), nullptr)) << p;
        if (shuffle) {
            const MusicPlaylist *list = music_library_playlist(get(), index);
            // Shuffle can only be set together with the tracks, so the list just built is copied
            // out and handed back unchanged with the flag on.
            std::vector<MusicTrack> tracks(list->tracks, list->tracks + list->count);
            EXPECT_TRUE(music_library_set_tracks(get(), index, tracks.data(), list->count, 1));
        }
        // The context is set last, so the playlist is complete before it can be played.
        EXPECT_TRUE(music_library_set_context(get(), context, index));
        return index;
    }
};

} // namespace

TEST(CustomDecoder, MusicFilesOfEveryKind)
{
    if (!fixture_have_tool("sox") || !fixture_have_tool("ffmpeg"))
        GTEST_SKIP() << "sox and ffmpeg make the music files";
    FixtureTempDir dir;
    std::string sine = dir.file("sine.wav");
    // Half a second at half of full scale: the 0.5 that the cases below expect for both length and
    // maximum.
    ASSERT_EQ(fixture_run("sox -n -r 48000 -b 16 -c 2 " + sh(sine) + " synth 0.5 sine 1000 vol 0.5"), 0);
    /* sox's rough frequency is a measure, not the tone: the decoded files
     * must measure as the source does */
    double frequency = sox_stat(dir, sine).frequency;
    ASSERT_GT(frequency, 0);
    struct Case {
        const char *name, *command; /* command: %s in, %s out */
        // Says whether the decoder should read the file directly, seen by its `wav` member being
        // set. Only the 48 kHz, 16-bit stereo WAV qualifies; another rate, width or channel count
        // goes the converting way.
        int direct;
        // Lossy formats work in blocks and may add some sound at the ends, so they get up to 0.08
        // s, or 3,840 frames. Files that keep each sample get 0.001 s.
        double seconds_slack;
        // For mono that is 0.5 * 0.707, about 0.354.
        double maximum; /* a mono file is spread over both sides at -3 dB */
    } cases[] = {
        {"s16.wav", "sox %s %s", 1, 0.001, 0.5},
        {"r44.wav", "sox %s -r 44100 %s", 0, 0.01, 0.5},
        {"mono.wav", "sox %s -c 1 %s", 0, 0.001, 0.354},
        {"r44mono.wav", "sox %s -r 44100 -c 1 %s", 0, 0.01, 0.354},
        {"u8.wav", "sox %s -b 8 %s", 0, 0.001, 0.5},
        {"a.mp3", "ffmpeg -v error -y -i %s -c:a libmp3lame -b:a 128k %s", 0, 0.08, 0.5},
        {"a.flac", "ffmpeg -v error -y -i %s %s", 0, 0.001, 0.5},
        {"a.ogg", "ffmpeg -v error -y -i %s -c:a libvorbis %s", 0, 0.02, 0.5},
        {"a.m4a", "ffmpeg -v error -y -i %s -c:a aac %s", 0, 0.08, 0.5},
    };
    for (const Case &c : cases) {
        std::string file = dir.file(c.name);
        char command[2048];
        snprintf(command, sizeof command, c.command, sh(sine).c_str(), sh(file).c_str());
        ASSERT_EQ(fixture_run(command), 0) << command;
        MusicDecoder decoder;
        ASSERT_TRUE(music_decoder_open(&decoder, file.c_str(), "")) << c.name;
        EXPECT_EQ(decoder.wav != nullptr, c.direct != 0) << c.name;
        std::vector<int16_t> pcm;
        int16_t chunk[MUSIC_CHUNK_FRAMES * 2];
        int32_t got;
        // The result is a number of frames, and only a negative one means the end. Zero must keep
        // the loop going, and each frame adds two samples.
        while ((got = music_decoder_read(&decoder, chunk, MUSIC_CHUNK_FRAMES)) >= 0)
            pcm.insert(pcm.end(), chunk, chunk + got * 2);
        music_decoder_close(&decoder);
        std::string decoded = dir.file(std::string("out-") + c.name + ".wav");
        ASSERT_TRUE(fixture_wav_write(decoded, pcm.data(), pcm.size() / 2, 2, 48000));
        SoxStat s = sox_stat(dir, decoded);
        EXPECT_NEAR(s.seconds, 0.5, c.seconds_slack) << c.name;
        EXPECT_NEAR(s.frequency, frequency, frequency * 0.03) << c.name;
        EXPECT_NEAR(s.maximum, c.maximum, 0.06) << c.name;
    }
}

TEST(CustomDecoder, FilesThatAreNotMusic)
{
    FixtureTempDir dir;
    FixtureBuffer lying;
    lying.bytes.insert(lying.bytes.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    lying.bytes.insert(lying.bytes.end(), {'f', 'm', 't', ' '});
    lying.u32le(16);
    lying.u16le(1), lying.u16le(2), lying.u32le(48000), lying.u32le(192000), lying.u16le(4), lying.u16le(16);
    // Copied before the data chunk is added, so the second file shares only the RIFF and format
    // headers.
    FixtureBuffer top_bit = lying;
    lying.bytes.insert(lying.bytes.end(), {'d', 'a', 't', 'a'});
    // The size claims nearly 2 GB, but only 100 bytes follow. At 4 bytes a frame that makes 25
    // frames, the number the table expects.
    lying.u32le(0x7FFFFFF0);
    for (int i = 0; i < 100; i++)
        lying.u8(i);
    top_bit.bytes.insert(top_bit.bytes.end(), {'L', 'I', 'S', 'T'});
    // This size has its top bit set and would be negative as a signed 32-bit number. A reader that
    // adds it to its position unchecked could move backwards.
    top_bit.u32le(0x80000000u);
    /* a PCM header FFmpeg reads, claiming 34 channels at 771 MHz */
    FixtureBuffer huge_rate;
    huge_rate.bytes.insert(huge_rate.bytes.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    huge_rate.u32le(16);
    // 34 channels of 2 bytes make frames of 68 bytes. The byte rate exceeds 32 bits and wraps,
    // which unsigned arithmetic allows.
    huge_rate.u16le(1), huge_rate.u16le(34), huge_rate.u32le(0x2E005601), huge_rate.u32le(0x2E005601 * 68u);
    huge_rate.u16le(68), huge_rate.u16le(16);
    huge_rate.bytes.insert(huge_rate.bytes.end(), {'d', 'a', 't', 'a'});
    huge_rate.u32le(68 * 100);
    // The 100 frames promised by the data size are really there, so the file can't be refused for
    // being cut short.
    huge_rate.bytes.resize(huge_rate.bytes.size() + 68 * 100, 0x55);
    FixtureBuffer chunks = {};
    chunks.bytes.insert(chunks.bytes.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    // 200 empty chunks follow one another with neither a format nor a data chunk, so the search
    // through them has to end without finding sound.
    for (int i = 0; i < 200; i++)
        chunks.bytes.insert(chunks.bytes.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});

    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int frames; /* what a lying WAV still gives: -1 none */
    } cases[] = {
        {"empty.mp3", {}, -1},
        {"text.flac", std::vector<uint8_t>(4000, 'x'), -1},
        {"lying.wav", lying.bytes, 25},
        {"topbit.wav", top_bit.bytes, -1},
        {"chunks.wav", chunks.bytes, -1},
        {"huge-rate.wav", huge_rate.bytes, -1},
    };
    for (const Case &c : cases) {
        std::string path = dir.write(c.name, c.bytes);
        MusicDecoder decoder;
        int opened = music_decoder_open(&decoder, path.c_str(), "");
        // -1 stands both for a file that does not open and for one that opens but gives an error
        // or its end at the first read. The first successful read turns it into a count from 0.
        int total = -1;
        if (opened) {
            int16_t chunk[MUSIC_CHUNK_FRAMES * 2];
            int32_t got;
            while ((got = music_decoder_read(&decoder, chunk, MUSIC_CHUNK_FRAMES)) >= 0)
                total = (total < 0 ? 0 : total) + got;
            music_decoder_close(&decoder);
        }
        EXPECT_EQ(total, c.frames) << c.name;
    }
    struct Refused {
        std::string path;
    } refused[] = {
        {dir.file("missing.ogg")}, {dir.path()}, {"vx8:3"}, {"http://127.0.0.1:9/a.mp3"},
#ifndef _WIN32
        {"/dev/zero"},
#endif
    };
    // Here the open itself must fail. No close follows, since a failed open leaves the caller
    // nothing to release.
    for (const Refused &r : refused) {
        MusicDecoder decoder;
        EXPECT_FALSE(music_decoder_open(&decoder, r.path.c_str(), "")) << r.path;
    }
}

TEST(CustomStream, VolumesMeasuredBySox)
{
    if (!fixture_have_tool("sox"))
        GTEST_SKIP() << "sox makes and measures the sound";
    StreamLibrary l;
    ASSERT_TRUE(l.get());
    std::string sine = l.dir.file("sine.wav");
    ASSERT_EQ(fixture_run("sox -n -r 48000 -b 16 -c 2 " + sh(sine) + " synth 1 sine 440 vol 0.4"), 0);
    double frequency = sox_stat(l.dir, sine).frequency;
    l.playlist("Race", {sine}, 1);
    // 128 is unchanged volume and 256 doubles it: 0.4 * 256 / 128 = 0.8, still below full scale,
    // so nothing is clipped. -1 must give silence while the pull still succeeds.
    struct Case {
        int volume;
        double maximum;
    } cases[] = {{256, 0.8}, {128, 0.4}, {-1, 0}};
    for (const Case &c : cases) {
        music_library_refresh(l.get()); /* each volume from the track's start */
        std::vector<int16_t> pcm = pull_frames(l.get(), 1, 24000, c.volume);
        ASSERT_EQ(pcm.size(), 48000u) << c.volume;
        std::string out = l.dir.file("ring" + std::to_string(c.volume) + ".wav");
        ASSERT_TRUE(fixture_wav_write(out, pcm.data(), pcm.size() / 2, 2, 48000));
        SoxStat s = sox_stat(l.dir, out);
        EXPECT_NEAR(s.maximum, c.maximum, 0.01) << c.volume;
        EXPECT_NEAR(s.seconds, 0.5, 0.001) << c.volume;
        // Silence has no frequency to compare.
        if (c.volume > 0) {
            EXPECT_NEAR(s.frequency, frequency, frequency * 0.03) << c.volume;
        }
    }
    // 0.8 of 32,767 is about 26,213. The peak comes from the first round and must survive the
    // quieter ones after it.
    EXPECT_GE(music_library_peak(l.get()), 26000);
    // Three rounds of 24,000 frames each.
    EXPECT_GE(music_library_frames_out(l.get()), 72000u);
}

/* The level of each run of equal samples, in order. */
static std::vector<int> levels_of(const std::vector<int16_t> &pcm)
{
    std::vector<int> levels;
    // Only the left side is read. Neighbouring runs of one level merge, so a track played twice in
    // a row would show up once.
    for (size_t i = 0; i < pcm.size(); i += 2)
        if (levels.empty() || levels.back() != pcm[i])
            levels.push_back(pcm[i]);
    return levels;
}

TEST(CustomStream, RacingPlaylistInOrderThenAgain)
{
    StreamLibrary l;
    ASSERT_TRUE(l.get());
    std::vector<std::string> files;
    for (int i = 0; i < 3; i++)
        files.push_back(level_wav(l.dir, "t" + std::to_string(i) + ".wav", int16_t(1000 * (i + 1)), 4800));
    int16_t out[64];
    EXPECT_FALSE(music_library_pull(l.get(), 1, out, 16, 128, 0)) << "no racing playlist yet";
    l.playlist("Race", files, 1);
    EXPECT_FALSE(music_library_pull(l.get(), 0, out, 16, 128, 0)) << "no menu playlist";
    // Six track lengths cover the three files twice, so the step from the last back to the first
    // is included.
    std::vector<int16_t> pcm = pull_frames(l.get(), 1, 6 * 4800);
    EXPECT_EQ(levels_of(pcm), (std::vector<int>{1000, 2000, 3000, 1000, 2000, 3000}));

    /* shuffled: each round of three holds every track once */
    StreamLibrary s;
    s.playlist("Race", files, 1, 1);
    std::vector<int> order = levels_of(pull_frames(s.get(), 1, 9 * 4800));
    // Nine runs also require that no round begins with the track that ended the one before,
    // because levels_of would merge the two.
    ASSERT_EQ(order.size(), 9u);
    for (int round = 0; round < 3; round++) {
        std::vector<int> seen(order.begin() + round * 3, order.begin() + round * 3 + 3);
        // Sorting removes the shuffled order, so the comparison asks only that each level occurs
        // once in the round.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{1000, 2000, 3000})) << round;
    }

    /* disabled: answers nothing */
    ASSERT_TRUE(music_library_set_enabled(l.get(), 0));
    EXPECT_FALSE(music_library_pull(l.get(), 1, out, 16, 128, 0));
}

TEST(CustomStream, ContextContinuesAndEditStartsOver)
{
    StreamLibrary l;
    ASSERT_TRUE(l.get());
    std::vector<std::string> menu;
    // Each file lasts two seconds, far longer than the 512 frames pulled from it. A change of
    // track below can therefore only come from a change of context or an edit, never from a track
    // running out.
    for (int i = 0; i < 3; i++)
        menu.push_back(level_wav(l.dir, "m" + std::to_string(i) + ".wav", int16_t(100 * (i + 1)), 96000));
    std::string race = level_wav(l.dir, "race.wav", 5000, 96000);
    int32_t menu_list = l.playlist("Menu", menu, 0);
    l.playlist("Race", {race}, 1);

    EXPECT_EQ(pull_frames(l.get(), 0, 512)[0], 100);
    EXPECT_EQ(status_of(l.get()), "m0.wav");
    char title[MUSIC_STATUS];
    EXPECT_TRUE(music_library_status_hook(l.get(), 0, title, sizeof title));
    EXPECT_FALSE(music_library_status_hook(l.get(), 1, title, sizeof title)) << "the ring is the menus'";
    EXPECT_EQ(pull_frames(l.get(), 1, 512)[0], 5000) << "a race";
    EXPECT_EQ(pull_frames(l.get(), 0, 512)[0], 200) << "back in the menus: the next track";

    ASSERT_TRUE(music_library_add_track(l.get(), menu_list, race.c_str(), nullptr));
    // Continuing as before would have given the third track, 300; hearing 100 shows that the edit
    // dropped the remembered place.
    EXPECT_EQ(pull_frames(l.get(), 0, 512)[0], 100) << "a saved edit: a fresh order";
}

TEST(CustomStream, NothingPlayableGivesTheGameItsMusic)
{
    StreamLibrary l;
    ASSERT_TRUE(l.get());
    l.playlist("Race", {l.dir.file("a.mp3"), l.dir.file("b.flac"), l.dir.file("c.wav")}, 1);
    int16_t out[64];
    // The pull belongs inside the condition: it tells the thread which context is wanted, and only
    // then can the thread try the three missing files and set the status.
    EXPECT_TRUE(wait_for([&] {
        music_library_pull(l.get(), 1, out, 16, 128, 0);
        return status_of(l.get()) == "No playable files in this playlist; original music is used.";
    }));
    // The refusal has to last: repeated pulls must not briefly claim the music again while nothing
    // can be played.
    for (int i = 0; i < 20; i++) {
        EXPECT_FALSE(music_library_pull(l.get(), 1, out, 16, 128, 0));
        SDL_Delay(1);
    }
    /* one file that plays among broken ones is found */
    std::string good = level_wav(l.dir, "good.wav", 700, 4800);
    // This takes context 1 over from the unplayable playlist. Its missing first file is skipped,
    // so the first frame is already the good file's.
    l.playlist("Mixed", {l.dir.file("a.mp3"), good}, 1);
    EXPECT_EQ(pull_frames(l.get(), 1, 512)[0], 700);
}

TEST(CustomStream, RequestedTrackPlaysOnce)
{
    // Custom music starts switched off, so whatever is heard below comes from the request alone.
    StreamLibrary l(0);
    ASSERT_TRUE(l.get());
    std::vector<std::string> files = {level_wav(l.dir, "a.wav", 300, 4800), level_wav(l.dir, "b.wav", 600, 4800)};
    int32_t list = l.playlist("Catalog", files, 3);
    int16_t out[64];
    EXPECT_FALSE(music_library_pull(l.get(), 0, out, 16, 128, 0)) << "custom music off";
    music_library_request(l.get(), list, 1);
    EXPECT_TRUE(music_library_request_busy(l.get()));
    // The context passed is 0, which has no playlist; pull_frames waits for the request's context
    // because a request is pending. Track index 1 is the file with level 600.
    std::vector<int16_t> pcm = pull_frames(l.get(), 0, 4800);
    EXPECT_EQ(levels_of(pcm), std::vector<int>{600});
    EXPECT_TRUE(wait_for([&] { return !music_library_request_busy(l.get()); }));
    // A request that has played out keeps answering with silence until it is cancelled, so the
    // game's own music does not start up in between.
    ASSERT_TRUE(music_library_pull(l.get(), 0, out, 16, 128, 0));
    EXPECT_EQ(out[0], 0) << "played out: silence";
    // Filled with ones so that a zero proves the paused pull wrote the buffer and did not merely
    // return success.
    int16_t paused[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(music_library_pull(l.get(), 0, paused, 4, 128, 1));
    EXPECT_EQ(paused[0], 0);
    // Negative numbers cancel the request. With custom music off, the pull then refuses again.
    music_library_request(l.get(), -1, -1);
    EXPECT_FALSE(music_library_request_busy(l.get()));
    EXPECT_FALSE(music_library_pull(l.get(), 0, out, 16, 128, 0));
}

TEST(CustomStream, DiscTracksThroughTheDiscImage)
{
    FixtureTempDir disc_dir;
    FixtureVolume v;
    FixtureBgmPlaylist racing{"racing", {}};
    for (int i = 0; i < 2; i++) {
        racing.tracks.push_back({"track" + std::to_string(i) + ".ads", "Title", "Artist", ""});
        // 9,600 samples are 4,800 stereo frames, so two tracks fill the 9,600 frames pulled below.
        // The level, 1000 or 2000, tells them apart.
        std::vector<int16_t> level(9600, int16_t(1000 * (i + 1)));
        v.add_path("/bgm/us/track" + std::to_string(i) + ".ads", fixture_ads_track(level, 48000), true);
    }
    v.add_path("/bgm/us/ads.inf", fixture_mads({racing}), false);
    std::string image = disc_dir.write("VX8.VOL", v.build());

    StreamLibrary l;
    ASSERT_TRUE(l.get());
    music_library_set_disc_path(l.get(), image.c_str());
    // Disc tracks count from 0, so "vx8:1" is the second one, with level 2000. The disc has only
    // two, so "vx8:2" comes round to track 0 and level 1000.
    l.playlist("Race", {"vx8:1", "vx8:2"}, 1);
    std::vector<int16_t> pcm = pull_frames(l.get(), 1, 9600);
    ASSERT_EQ(pcm.size(), 9600u * 2);
    // Frames 2,400 and 7,200 are the middles of the two tracks, away from the joins, and the level
    // may differ a little from the one encoded.
    EXPECT_NEAR(pcm[2400 * 2], 2000, 64) << "track 1";
    EXPECT_NEAR(pcm[7200 * 2], 1000, 64) << "track 2 wraps to 0";
}
