/*
 * bench_audio_movie.cpp: the movie decoder and the disc track mixer
 * against their references.
 *   - a 640 x 448 field movie and a frame movie (the ffmpeg tool's, 10 s)
 *     through our player's decoder (one thread, its filter chains) against
 *     the ffmpeg tool decoding the same files through the same chains
 *     with one thread: goal at most 1.0 x, and a field movie's picture
 *     under 16.7 ms (the "picture_ms" counter);
 *   - bgm_track_mix of a 22,050 Hz track, 10 s of output in 512-frame
 *     pieces, against copying the same output bytes: goal within 3 x.
 */
#include "audio/movie/movie_testing.h"
#include "audio/music/music.h"

#include "bench/bench_ratio.h"
#include "bench/bench_tool.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_movie.h"
#include "tools/fixture/fixture_music.h"

#include <chrono>
#include <string.h>
#include <vector>

namespace
{

// For a field movie: il weaves the lines of the two fields together, setfield marks the top field
// as first, and yadif's send_field mode puts out one picture per field, hence 60000/1001 pictures
// a second against 30000/1001 for the frame chain.
const char kFieldsChain[] = "il=l=i:c=i,setfield=tff,yadif=mode=send_field:parity=tff,fps=60000/1001,"
                            "scale=640:448:in_range=full:out_range=full,format=rgba";
const char kFramesChain[] = "fps=30000/1001,scale=640:448:in_range=full:out_range=full,format=rgba";

// Both arrays are indexed by the fields flag, 0 for the frame movie and 1 for the field movie. Our
// decoder reads the bytes from memory, while the tool needs the same bytes as a file.
struct Movies {
    FixtureTempDir dir;
    std::vector<uint8_t> bytes[2];
    std::string path[2];
    Movies()
    {
        for (int fields = 0; fields < 2; fields++) {
            bytes[fields] = fixture_movie_ffmpeg(dir, 300, fields != 0, nullptr);
            path[fields] = dir.write(fields ? "fields.mpg" : "frames.mpg", bytes[fields]);
        }
    }
};

const Movies &movies()
{
    // Made at the first call and kept until the program exits, so a run filtered to the track
    // mixer does not make the movies. The decoder benchmarks make this call before their timing
    // starts.
    static Movies m;
    return m;
}

void our_decoder(benchmark::State &state, int fields)
{
    const std::vector<uint8_t> &movie = movies().bytes[fields];
    if (movie.empty()) {
        state.SkipWithError("the ffmpeg tool did not make the movie");
        return;
    }
    std::vector<uint8_t> picture(MOVIE_PICTURE_BYTES);
    int64_t pictures = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The manual time covers opening, decoding and closing, so the decoder's setup counts as
        // well as its pictures.
        auto t0 = std::chrono::steady_clock::now();
        MovieDecoder *d = movie_decoder_open(movie.data(), movie.size(), fields, 0);
        int n = 0;
        // Any result other than 1 ends the loop, and a decoder that did not open gives no
        // pictures. Such failures do not stop the benchmark; they show as a low or zero "pictures"
        // counter.
        while (d && movie_decoder_next_frame(d, picture.data()) == 1)
            n++;
        movie_decoder_close(d);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        pictures += n;
    }
    // "pictures" is the mean per iteration, while "picture_ms" divides the time of all iterations
    // by all their pictures: 3 s for 600 pictures gives 5 ms. With no pictures it is 0 rather than
    // a division by zero.
    state.counters["pictures"] = (double)pictures / (double)state.iterations();
    state.counters["picture_ms"] = pictures ? seconds * 1000.0 / (double)pictures : 0.0;
}

void tool_decoder(benchmark::State &state, int fields)
{
    const Movies &m = movies();
    // One thread each for decoding and filtering keeps the tool comparable with our single thread,
    // and the null output discards the pictures, so no encoding or file writing is added.
    std::string command = "ffmpeg -hide_banner -loglevel error -threads 1 -filter_threads 1 -f mpeg -i " +
                          fixture_shell_word(fixture_host_path(m.path[fields])) + " -vf " +
                          fixture_shell_word(fields ? kFieldsChain : kFramesChain) + " -f null - 2>/dev/null";
    bench_time_tool(state, command, "ffmpeg tool");
}

void BM_OurDecoderFields(benchmark::State &state)
{
    our_decoder(state, 1);
}
void BM_ToolFields(benchmark::State &state)
{
    tool_decoder(state, 1);
}
void BM_OurDecoderFrames(benchmark::State &state)
{
    our_decoder(state, 0);
}
void BM_ToolFrames(benchmark::State &state)
{
    tool_decoder(state, 0);
}

enum { MIX_PIECE = 512, MIX_FRAMES = 480000 };

void BM_BgmTrackMix(benchmark::State &state)
{
    // The track is built and decoded before the loop, so only the mixing is timed.
    std::vector<uint8_t> file = fixture_ads_track(fixture_stereo_sine(440, 22050, 3.0, 12000), 22050);
    BgmTrack *track = bgm_decode_ads(file.data(), file.size());
    std::vector<int16_t> out(MIX_PIECE * 2);
    for (auto _ : state) {
        for (int done = 0; done < MIX_FRAMES; done += MIX_PIECE) {
            bgm_track_mix(out.data(), MIX_PIECE, track);
            benchmark::DoNotOptimize(out.data());
        }
    }
    bgm_track_destroy(track);
}

void BM_CopyOutput(benchmark::State &state)
{
    std::vector<int16_t> source((size_t)MIX_FRAMES * 2, 7), out(MIX_PIECE * 2);
    for (auto _ : state) {
        for (int done = 0; done < MIX_FRAMES; done += MIX_PIECE) {
            memcpy(out.data(), source.data() + (size_t)done * 2, MIX_PIECE * 4);
            benchmark::DoNotOptimize(out.data());
            // Makes the compiler assume that the copied bytes are read, so that it cannot drop a
            // memcpy whose result nothing uses.
            benchmark::ClobberMemory();
        }
    }
}

} // namespace

// Iterations(3) and UseManualTime become part of the benchmark's name, as
// "/iterations:3/manual_time"; the names in main must change with them.
BENCHMARK(BM_OurDecoderFields)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolFields)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurDecoderFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BgmTrackMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOutput)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // In each pair our benchmark comes first and its reference second.
    return bench_main_with_ratios(
        argc, argv,
        {{"BM_OurDecoderFields/iterations:3/manual_time", "BM_ToolFields/iterations:3/manual_time"},
         {"BM_OurDecoderFrames/iterations:3/manual_time", "BM_ToolFrames/iterations:3/manual_time"},
         {"BM_BgmTrackMix", "BM_CopyOutput"}});
}
