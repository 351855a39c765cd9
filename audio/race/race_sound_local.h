/*
 * race_sound_local.h: the race sound's record and what its files share:
 * the set-up (race_sound_create.cpp), the synthesis from the running
 * race (race_sound_cars.cpp) and the clockwork with the audio callback
 * (race_sound_driver.cpp).
 */
#ifndef KIVO_AUDIO_RACE_RACE_SOUND_LOCAL_H
#define KIVO_AUDIO_RACE_RACE_SOUND_LOCAL_H

#include <atomic>
#include <mutex>

#include "audio/music/music.h"
#include "audio/race/race_sound.h"

typedef struct SDL_Thread SDL_Thread;

enum {
    RACE_SOUND_CARS = 6,
    RACE_CAR_SLOTS = 49,
    RACE_CAR_OWN_SLOTS = 5,
    RACE_WHEELS = 4,
    RACE_SURFACE_SLOTS = 11,
    RACE_AMBIENT_SLOTS = 10,
    RACE_EVENT_KINDS = 11,
    RACE_SOURCES = 7,
    RACE_QUEUE_MAX = 16,
    RACE_SEND_SPLIT = 24, /* voices below it feed reverb unit 0 */
    RACE_CHUNK_FRAMES = 512,
    RACE_REVERB_WORK = 0x40000,
};

typedef struct RaceMixLevels {
    uint8_t surface_on[RACE_SURFACE_SLOTS];
    float distance[6]; /* roll-off and reference of engine, exhaust, middle */
    float master;
} RaceMixLevels;

typedef struct RaceCarLayerState {
    int32_t reset; /* its voices start afresh on the next frame */
    uint8_t invert[RACE_SOURCES][2]; /* left, right */
    float car_level[3];              /* car slots 2 ... 4 */
    float wheel_level[RACE_WHEELS][RACE_SURFACE_SLOTS];
} RaceCarLayerState;

typedef struct RaceQueued {
    int32_t due;
    const SoundTone *tone;
    int32_t key, velocity;
    float level;
} RaceQueued;

typedef struct RaceListener {
    float position[3];
    float axes[3][3];
    int32_t kind; /* the camera's kind, -1 none */
    int32_t set;
    float previous[3];
    int32_t previous_valid;
    int32_t cut;
} RaceListener;

struct RaceSound {
    DiscVolume *disc;
    RaceEffectTable *effects;
    int32_t car_count;
    EngineLayerSet *engine_set[RACE_SOUND_CARS], *exhaust_set[RACE_SOUND_CARS];
    EngineLayerSet *road_set;
    RaceVoiceBank *bank;
    RaceLayerObject layers[RACE_SOUND_CARS][3]; /* engine, road, exhaust */
    RaceSlotHandle car_slots[RACE_SOUND_CARS][RACE_CAR_SLOTS];
    RaceSlotHandle ambient[RACE_AMBIENT_SLOTS];
    RaceSlotHandle cue;
    const SoundTone *slot_tone[RACE_CAR_SLOTS];
    const SoundTone *effect_tone[RACE_EFFECT_IDS];
    RaceMixLevels mix;
    RaceScene scene;
    int32_t reverb_depth;
    RaceSequenceTable sequences[RACE_SEQUENCES];
    RaceQueued queue[RACE_QUEUE_MAX];
    int32_t queued;
    double accumulator;
    int32_t tick;
    int32_t started;
    RaceListener view1, view2;
    int32_t second_listener;
    int32_t trace_frames;
    int32_t replaying;
    RaceCarLayerState car_state[RACE_SOUND_CARS];
    RacePopGenerator pops[RACE_SOUND_CARS];
    int32_t audible[RACE_SOUND_CARS];
    uint32_t car_random;
    float music_level, effect_level;
    int16_t curve[ENGINE_CURVE_VALUES];
    int32_t music_source_held;
    RaceSoundOutputStart start_output;
    RaceSoundOutputStop stop_output;
    int32_t last_countdown;

    /* the race music (race_music.cpp); the preparation thread touches
     * only the next track, the prepared flag and the prep_ values */
    char *disc_path;
    int32_t music_volume; /* 0..128, -1 no race music */
    int32_t music_wanted, music_preparing;
    std::atomic<int32_t> music_playing;
    BgmTrack *music_next;
    SDL_Thread *music_thread;
    int32_t prep_sequence, prep_entry;
    uint32_t prep_pick;
    std::atomic<int32_t> music_prepared, music_finished, music_silent;
    uint32_t music_random, music_pick;
    BgmPlaylistState playlist;
    int32_t playlist_valid, playlist_changed, playlist_save;
    int32_t racing_entry;
    int32_t last_start, last_finished;

    /* shared with the audio callback under the lock */
    std::mutex lock;
    RaceVoiceBlock block;
    int32_t reverb_volume;
    BgmTrack *music_current;
    int32_t music_identity;
    BgmMarkerCursor music_cursor;
    char music_title[BGM_TRACK_TEXT], music_second[BGM_TRACK_TEXT];
    float music_gain;
    /* the audio callback's own */
    ConsoleVoice voices[RACE_VOICES];
    int32_t seen_on[RACE_VOICES], seen_off[RACE_VOICES];
    ConsoleReverb reverb[2];
    int32_t reverb_on[2];
    int16_t *reverb_work;
    int32_t mix_buffer[2 * RACE_CHUNK_FRAMES];
    int32_t send[2][2 * RACE_CHUNK_FRAMES];
    RaceWind wind;
    int16_t music_pcm[2 * RACE_CHUNK_FRAMES], music_scratch[2 * RACE_CHUNK_FRAMES];
    std::atomic<int32_t> wind_tweak, speed_x100, paused;
};

/* race_sound_cars.cpp: one simulated frame of every car (the engine
 * driver's step 2) on the race's guest image. */
void race_sound_cars_frame(RaceSound *sound, RaceSession *session, const RaceListenerView *view);
/* race_sound_driver.cpp */
void race_sound_tick_once(RaceSound *sound);
void race_sound_queue(RaceSound *sound, int32_t sequence, float level);
/* race_music.cpp: the playlist read at creation (0 when memory is short)
 * and, with the preparation thread joined, stored at destruction. */
int race_music_open(RaceSound *sound, const char *disc_path);
void race_music_close(RaceSound *sound);

#endif
