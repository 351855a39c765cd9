/* What the music tests share: a disc of our own built from a volume, the
 * test disc's index layouts, and owned tracks. */
#ifndef KIVO_TESTS_AUDIO_MUSIC_TEST_SUPPORT_H
#define KIVO_TESTS_AUDIO_MUSIC_TEST_SUPPORT_H

#include "audio/music/music_testing.h"

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/* A game volume written to a folder of its own and opened. */
struct MusicDisc {
    FixtureTempDir dir;
    std::string path;
    DiscVolume *disc = nullptr;

    explicit MusicDisc(const FixtureVolume &volume)
    {
        path = dir.write("VX8.VOL", volume.build());
        disc = disc_open_volume(path.c_str(), nullptr);
    }
    ~MusicDisc() { disc_close_volume(disc); }
};

struct TrackDeleter {
    void operator()(BgmTrack *t) const { bgm_track_destroy(t); }
};
using Track = std::unique_ptr<BgmTrack, TrackDeleter>;

/* "racing" with `n` tracks named track<i>.ads, titled "Title <i>". */
inline FixtureBgmPlaylist racing_playlist(int n)
{
    FixtureBgmPlaylist p{"racing", {}};
    for (int i = 0; i < n; i++)
        p.tracks.push_back({"track" + std::to_string(i) + ".ads", "Title " + std::to_string(i),
                            "Artist " + std::to_string(i), "Third " + std::to_string(i)});
    return p;
}

#endif
