/* What the sound tests share: small banks around one sample, owned PCM,
 * and renders measured by sox. */
#ifndef KIVO_TESTS_AUDIO_SOUND_TEST_SUPPORT_H
#define KIVO_TESTS_AUDIO_SOUND_TEST_SUPPORT_H

#include "audio/sound/sound.h"

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

/* PCM handed back by a renderer, freed with the object. */
struct OwnedPcm {
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    ~OwnedPcm() { free(pcm); }
    int16_t left(uint64_t f) const { return pcm[f * 2]; }
    int16_t right(uint64_t f) const { return pcm[f * 2 + 1]; }
    int peak() const
    {
        int p = 0;
        for (uint64_t i = 0; i < frames * 2; i++)
            p = abs(pcm[i]) > p ? abs(pcm[i]) : p;
        return p;
    }
};

/* An effect bank of one key-map program (keys first..last, one tone a
 * key, all on sample 0) with the given sequences. */
inline FixtureSoundBank effect_bank(const std::vector<uint8_t> &frames, std::vector<std::vector<uint8_t>> sequences,
                                    uint8_t first = 60, uint8_t last = 60, FixtureSoundTone tone = {})
{
    FixtureSoundBank b;
    b.samples = {frames};
    FixtureSoundProgram program;
    program.first = first;
    program.last = last;
    for (int k = first; k <= last; k++)
        program.tones.push_back(tone);
    b.programs = {program};
    b.sequences = std::move(sequences);
    return b;
}

/* One note of `ticks` ticks, then the end. */
inline std::vector<uint8_t> one_note(uint8_t key, uint8_t velocity = 127, uint8_t program = 0, uint32_t ticks = 0)
{
    std::vector<uint8_t> s;
    fixture_se_note(s, key, velocity, program, ticks);
    fixture_se_end(s);
    return s;
}

inline bool have_sox()
{
    return fixture_have_tool("sox");
}

/* sox's stat of stereo PCM (after the effects), through a WAV file. sox
 * counts the rough frequency over the channels' samples in turn, so a
 * frequency wants one channel ("remix -"). */
inline std::map<std::string, double> sox_stat(const FixtureTempDir &dir, const std::string &name, const int16_t *pcm,
                                              uint64_t frames, const std::string &effects = "", int channels = 2)
{
    std::string path = dir.file(name + ".wav");
    std::map<std::string, double> stat;
    EXPECT_TRUE(fixture_wav_write(path, pcm, (size_t)frames, channels, 48000));
    EXPECT_TRUE(fixture_sox_stat(path, effects, stat)) << "sox stat of " << path;
    return stat;
}

/* The independent python writer and decoder (sound_reference.py) run
 * into the folder; false when it did not run. */
inline bool run_python_reference(const FixtureTempDir &dir)
{
    const char *root = getenv("KIVO_TEST_SOURCE_DIR");
    if (!root || !*root)
        return false;
    std::string script = std::string(root) + "/tests/audio/sound/sound_reference.py";
    return fixture_run("python3 " + fixture_shell_word(script) + " " + fixture_shell_word(fixture_host_path(dir.path()))) ==
           0;
}

/* A 1 kHz sine at 44.1 kHz made by sox, as mono samples. */
inline std::vector<int16_t> sox_sine(const FixtureTempDir &dir, double seconds, double gain_db = -6)
{
    std::string path = dir.file("sine.wav");
    std::string command = "sox -n -r 44100 -b 16 -c 1 " + fixture_shell_word(fixture_host_path(path)) +
                          " synth " + std::to_string(seconds) + " sine 1000 gain " + std::to_string(gain_db);
    EXPECT_EQ(fixture_run(command), 0) << command;
    std::vector<int16_t> samples;
    int channels = 0, rate = 0;
    EXPECT_TRUE(fixture_wav_read(path, samples, &channels, &rate));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 44100);
    return samples;
}

#endif
