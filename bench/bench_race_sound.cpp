/*
 * bench_race_sound.cpp: the race sound of six cars on the test oval, each
 * with two engine, two road and two exhaust layers:
 * - its audio callback for 10 s in 512-frame chunks (the voices, the two
 *   half-rate reverbs, wind, a racing track of the race music) against a
 *   plain mix loop of 46 voices' decoded PCM: goal within 2 x (10 s in
 *   under 0.5 s of one core is under 5 % of it in real time);
 * - one frame of sound_race_update against race_session_step of the
 *   same race: goal under 0.1.
 */
#include "audio/race/race_sound.h"

#include "bench/bench_ratio.h"
#include "race/lifted/race_session_state.h"
#include "tests/audio/race/race_sound_disc.h"
#include "tools/fixture/fixture_adhoc.h"
#include "tools/fixture/fixture_music.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

namespace {

enum { RATE = 48000, CHUNK = 512 };

/* one racing track long enough for the callback's runs */
std::vector<std::pair<std::string, std::vector<uint8_t>>> racing_files()
{
    FixtureBgmPlaylist racing{"racing", {{"bench.ads", "Bench", "", ""}}};
    return {{"/bgm/us/bench.ads", fixture_ads_track(fixture_stereo_sine(440, 44100, 120, 8000), 44100)},
            {"/bgm/us/ads.inf", fixture_mads({racing})},
            {"/config/config-main.adc",
             fixture_adhoc_assemble("unit main [] {\n" + fixture_race_playlist_listing(1) + "}\n")}};
}

struct Bench {
    RaceHooks hooks;
    RaceSoundDisc disc{true, racing_files()};
};

Bench &bench()
{
    static Bench *b = new Bench;
    return *b;
}

/* A race of six cars with its sound, 600 frames in, the listener in
 * car 0, the racing track playing. */
struct Running {
    RaceSession *session = nullptr;
    RaceSound *sound = nullptr;
    Running()
    {
        RaceRequest r = bench().disc.disc.request(6);
        char msg[256];
        session = race_session_create(bench().disc.path.c_str(), &r, msg, sizeof msg);
        if (session)
            sound = sound_race_create(bench().disc.path.c_str(), session, nullptr, 0);
        for (int i = 0; i < 600 && sound; i++)
            frame();
        /* the start asked for the racing track: until its thread is done */
        for (int i = 0; i < 6000 && sound && sound_race_music_playing(sound) != RACE_MUSIC_RACING; i++)
            frame();
        if (sound_race_music_playing(sound) != RACE_MUSIC_RACING)
            fprintf(stderr, "bench: no race music\n");
    }
    ~Running()
    {
        sound_race_destroy(sound);
        race_session_destroy(session);
    }
    void listen()
    {
        float eye[3], basis[9];
        race_session_car_pose(session, 0, eye, basis, nullptr);
        sound_race_attach_listener(sound, session, eye, basis, 0, 128, 128);
    }
    void frame()
    {
        race_session_step(session);
        listen();
        sound_race_update(sound, session);
    }
};

Running &running()
{
    static Running *r = new Running;
    return *r;
}

void BM_AudioCallback10s(benchmark::State &state)
{
    Running &r = running();
    if (!r.sound) {
        state.SkipWithError("no race sound");
        return;
    }
    std::vector<int16_t> out(2 * CHUNK);
    for (auto _ : state)
        for (int done = 0; done < 10 * RATE; done += CHUNK) {
            sound_race_audio_callback(out.data(), CHUNK, r.sound);
            benchmark::DoNotOptimize(out.data());
        }
}

/* The plain loop: `voices` voices' PCM, looping, linearly interpolated
 * and scaled, into an int stereo mix in the same chunks. */
void BM_PlainMix10s(benchmark::State &state)
{
    std::vector<int16_t> pcm = fixture_adpcm_decode(race_sound_test_tone());
    const int voices = (int)state.range(0);
    std::vector<double> position(voices, 0);
    std::vector<int32_t> mix(2 * CHUNK);
    std::vector<int16_t> out(2 * CHUNK);
    double count = (double)pcm.size();
    for (auto _ : state)
        for (int done = 0; done < 10 * RATE; done += CHUNK) {
            memset(mix.data(), 0, mix.size() * 4);
            for (int v = 0; v < voices; v++) {
                double step = 0.9 + v * 0.01, p = position[v];
                for (int f = 0; f < CHUNK; f++) {
                    size_t i = (size_t)p, next = i + 1 < pcm.size() ? i + 1 : 0;
                    float value = (float)pcm[i] + (float)(pcm[next] - pcm[i]) * (float)(p - (double)i);
                    mix[2 * f] += (int32_t)(value * 0.4f);
                    mix[2 * f + 1] += (int32_t)(value * 0.35f);
                    p += step;
                    if (p >= count)
                        p -= count;
                }
                position[v] = p;
            }
            for (int i = 0; i < 2 * CHUNK; i++)
                out[i] = (int16_t)(mix[i] < -32768 ? -32768 : mix[i] > 32767 ? 32767 : mix[i]);
            benchmark::DoNotOptimize(out.data());
        }
}

void BM_SoundUpdate(benchmark::State &state)
{
    Running &r = running();
    if (!r.sound) {
        state.SkipWithError("no race sound");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        race_session_step(r.session);
        r.listen();
        state.ResumeTiming();
        sound_race_update(r.sound, r.session);
    }
}

void BM_SessionStep(benchmark::State &state)
{
    Running &r = running();
    for (auto _ : state)
        race_session_step(r.session);
}

} // namespace

BENCHMARK(BM_AudioCallback10s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMix10s)->Arg(46)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundUpdate);
BENCHMARK(BM_SessionStep);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_AudioCallback10s", "BM_PlainMix10s/46"}, {"BM_SoundUpdate", "BM_SessionStep"}});
}
