/*
 * race_sound_disc.h: the race session's test disc with what the race
 * sound reads: the console tables and the game's sound tables in its game
 * image, the effect names' index and the system bank, the levels, and two
 * 200 Hz layers (lowest 0 ... 3000 and 3000 ... 12000) as the engine,
 * the road noise and the exhaust of the test car (engine 0, variant 0).
 */
#ifndef KIVO_TESTS_AUDIO_RACE_RACE_SOUND_DISC_H
#define KIVO_TESTS_AUDIO_RACE_RACE_SOUND_DISC_H

#include "audio/race/race_sound.h"
#include "tests/race/lifted/race_session_test.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_sound.h"

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

inline std::vector<uint8_t> race_sound_test_tone()
{
    return fixture_adpcm_encode(fixture_sine(200, 48000, 1680, 12000), 0);
}

inline std::vector<uint8_t> race_sound_test_layers()
{
    FixtureEngineLayer low, high;
    low.reference = 1500, low.lowest = 0, low.highest = 3000;
    high.reference = 6000, high.lowest = 3000, high.highest = 12000;
    return fixture_engine_layers({low, high}, {race_sound_test_tone()});
}

/* engines: the test car's layers on the disc (without them the cars are
 * silent); extra: further files */
struct RaceSoundDisc {
    RaceDisc disc;
    std::string path;
    explicit RaceSoundDisc(bool engines = true, const std::vector<std::pair<std::string, std::vector<uint8_t>>> &extra = {})
    {
        FixtureCore core = sim_test_race_core();
        fixture_disc_race_sound_core(core);
        disc.core = core.file();
        std::vector<uint8_t> system, index;
        fixture_sound_menu_effects(system, index);
        disc.extra = {{"/sound/vx8se.inf", index},
                      {"/sound/vx8sys.ins", system},
                      {"/sound/sdvol.dat", fixture_sdvl(4, 1.0f, 1.0f)}};
        if (engines)
            disc.extra.insert(disc.extra.end(), {{"/sound/engine/00000", race_sound_test_layers()},
                                                 {"/sound/normal0/00000", race_sound_test_layers()},
                                                 {"/sound/roadnoiz.es", race_sound_test_layers()}});
        disc.extra.insert(disc.extra.end(), extra.begin(), extra.end());
        path = disc.write();
    }
};

/* The peak of `seconds` of the audio callback's output. */
inline int race_sound_peak(RaceSound *sound, double seconds)
{
    std::vector<int16_t> out(2 * 800);
    int p = 0;
    for (int done = 0; done < (int)(seconds * 48000); done += 800) {
        sound_race_audio_callback(out.data(), 800, sound);
        for (int16_t s : out)
            p = std::max(p, std::abs((int)s));
    }
    return p;
}

#endif
