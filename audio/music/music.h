/*
 * music.h: the disc's streamed music. The index "/bgm/us/ads.inf" names
 * playlists of ADS tracks (console ADPCM, stereo, 8 to 48 kHz) under
 * "/bgm/us/"; a track is decoded whole into memory as a BgmTrack with its
 * texts and the cue times of its marker file, then played out resampled
 * to 48 kHz. The race and slideshow play orders come from the game's own
 * playlist script, run on a machine of their own, and live in a 2,064-byte
 * record that the game state keeps. MusicPlayer plays the track the menu
 * scripts ask for as their PCM stream through the program's one music
 * source.
 *
 * Readers take whole file images, check every offset and count before
 * reading and leave nothing allocated when they fail. Stereo PCM is
 * interleaved left/right. Results: 1 success / 0 failure unless a
 * function says otherwise.
 */
#ifndef KIVO_AUDIO_MUSIC_MUSIC_H
#define KIVO_AUDIO_MUSIC_MUSIC_H

#include <stddef.h>
#include <stdint.h>

#include "disc/fs/disc_fs.h"

enum {
    /* ads.inf's playlists hold 1 to 256 tracks */
    BGM_PLAYLIST_TRACKS_MAX = 256,
    /* the texts music_get_track_info hands out */
    BGM_TRACK_INFO_TEXT = 128,
    /* a track's title and artist, with their NUL */
    BGM_TRACK_TEXT = 96,
};

/* ------------------------------------------------------------------ */
/* The index "/bgm/us/ads.inf" ("MADS", version 2)                      */

/* 1 with the playlist's track count (1..256) and the offset of its 24-byte
 * track records when the name is one of the 27 playlist names and its
 * slot and records lie in the index. */
int bgm_index_find_playlist(const uint8_t *index, size_t size, const char *name, uint32_t *out_count,
                            uint32_t *out_records);
/* The text at `offset` when it is not 0 and NUL-terminated inside the
 * index, else null. */
const char *bgm_index_text(const uint8_t *index, size_t size, uint32_t offset);
/* The name of playlist slot 0 ... 26 of the index, null for another. */
const char *bgm_playlist_name(int32_t slot);
/* 0 when the playlist is absent or ads.inf cannot be read. */
int32_t music_count_tracks(DiscVolume *disc, const char *playlist);
/* Title, artist and third text (empty when absent, cut to 127 bytes) of
 * the "racing" playlist's track; 0 when `track` is not below its count. */
int music_get_track_info(DiscVolume *disc, int32_t track, char texts[3][BGM_TRACK_INFO_TEXT]);

/* ------------------------------------------------------------------ */
/* ADS tracks and their markers                                          */

/* The header of an ADS image ("SShd" then "SSbd"): format 16, header size
 * 24, an interleave that is a non-zero multiple of 16 of at most 65,536,
 * and a non-zero body inside the image that is a multiple of twice the
 * interleave. The rate and channel count are the caller's to check. */
typedef struct BgmAdsHeader {
    uint32_t rate, channels, interleave;
    uint64_t body_offset, body_size;
} BgmAdsHeader;
int bgm_ads_header(const uint8_t *file, size_t size, BgmAdsHeader *out);

typedef struct BgmTrack BgmTrack;

/* A track decoded into 16-bit stereo PCM at its own rate (8,000 to 48,000
 * Hz, at most 600 s), at position 0 and looping, without texts or
 * markers; none for a malformed image or when memory is short. */
BgmTrack *bgm_decode_ads(const uint8_t *file, size_t size);
/* Record (index modulo count) of the playlist, read from "/bgm/us/" with
 * its title and artist and the markers of its ".adm" companion; none when
 * the playlist, the name (at most 96 bytes, no "/", "\" or "..") or the
 * track is unusable. */
BgmTrack *bgm_track_load(DiscVolume *disc, const char *playlist, uint32_t index);
void bgm_track_destroy(BgmTrack *track);
/* `frames` stereo frames at 48 kHz, linearly interpolated on a fixed-point
 * position; silence without a track and after a play-once track's end.
 * Only the audio feeder thread advances a playing track. */
void bgm_track_mix(int16_t *out, int32_t frames, BgmTrack *track);
/* 1 once a play-once track's position reached its end (never for a
 * looping one). */
int bgm_track_finished(const BgmTrack *track);
void bgm_track_rewind(BgmTrack *track);
void bgm_track_set_once(BgmTrack *track, int once);
/* Seconds played at the source rate; 0 without a track. */
double bgm_track_seconds(const BgmTrack *track);
/* The title, and the artist through `out_artist` ("" without a track). */
const char *bgm_track_texts(const BgmTrack *track, const char **out_artist);
/* The marker count, with the marker times (units of the marker rate) and
 * their rate; 0 and none without markers. */
uint32_t bgm_track_markers(const BgmTrack *track, const uint32_t **out_markers, uint32_t *out_rate);
/* The PCM and its frame count at the source rate, and the rate. */
const int16_t *bgm_track_pcm(const BgmTrack *track, uint64_t *out_frames, uint32_t *out_rate);
/* The markers of a "BMRK" image: a new array of the count it returns, 0
 * (and none) for an image that fails any check. */
uint32_t bgm_read_markers(const uint8_t *file, size_t size, uint32_t **out_markers, uint32_t *out_rate);

/* The caller's place among a track's markers. */
typedef struct BgmMarkerCursor {
    int32_t next;     /* the next marker */
    int32_t identity; /* the track seen last */
} BgmMarkerCursor;

/* Seconds from now + 1/30 s to the next marker, NaN when there is none;
 * `out_crossed` says a marker was passed or the track changed (the cursor
 * then starts again at the first marker). */
double bgm_marker_wait(BgmMarkerCursor *cursor, const uint32_t *markers, uint32_t count, uint32_t rate, double now,
                       int32_t identity, int *out_crossed);

/* The race music's small steps. The end cue starts (timer = frames left /
 * 60 s, at least 1/60 s, level 1) only in modes 2 and 3, with both flags
 * clear, at most 60 frames left and no cue running (timer negative). */
void music_race_end_cue(float *timer, float *level, int32_t frames_left, int32_t mode, int32_t flag_a, int32_t flag_b);
/* elapsed / duration, at most 1; a negative elapsed counts as done. */
float music_fade_fraction(float elapsed, float duration);
/* level clamped to -1..1 times 32,768, truncated */
int32_t music_level_to_pcm(float level);
float music_scaled_level(float level, float factor, int enabled);
int music_mode_below_two(int32_t mode, int force);

/* ------------------------------------------------------------------ */
/* Play orders: BgmPlaylistState                                        */

enum {
    BGM_PLAYLIST_ENTRIES = 128,
    BGM_PLAYLIST_RECORD_SIZE = 2064,
};

/* One track of the record, tied to its disc track by the file name's hash. */
typedef struct BgmPlaylistEntry {
    uint64_t hash;
    uint8_t played, enabled;
    int8_t order; /* position in the play order, -1 none */
    int8_t index; /* track of the "racing" playlist, -1 none */
    uint8_t zero[4];
} BgmPlaylistEntry;

/* The record as the game saves it ("bgm_playlist_kz7", "slide_playlist_kz7"),
 * little-endian like the hosts this builds for. */
typedef struct BgmPlaylistState {
    uint32_t count; /* at most 128 */
    uint16_t cursor;
    uint8_t shuffled;
    uint8_t nothing_playable;
    uint16_t seed;
    uint8_t zero[6];
    BgmPlaylistEntry entries[BGM_PLAYLIST_ENTRIES];
} BgmPlaylistState;

/* The order the game's playlist script gives the "racing" tracks, from
 * "/config/config-main.adc" (seed: the next shuffle's, low 16 bits); 0
 * when any step fails, with the record partly filled. */
int music_build_race_playlist(BgmPlaylistState *out, DiscVolume *disc, uint32_t seed);
int music_build_slide_playlist(BgmPlaylistState *out, DiscVolume *disc, uint32_t seed);
/* The game's default jukebox library: the track indices the script lists,
 * at most `capacity`; 0 on any failure. */
int32_t music_build_library(DiscVolume *disc, int32_t *out_tracks, int32_t capacity);

/* Clears the played marks and gives the enabled entries a new order, at
 * random with `shuffle` (from the record's seed, which is renewed). */
void bgm_playlist_reset_order(BgmPlaylistState *state, int shuffle);
/* The entry to play next, marked played; -1 when nothing is playable. */
int32_t bgm_playlist_pick_next(BgmPlaylistState *state);
/* The "racing" track whose file name hashes to the entry's hash, -1 when
 * none or the entry is out of range. */
int32_t bgm_playlist_find_track(DiscVolume *disc, const BgmPlaylistState *state, int32_t entry);
uint64_t bgm_name_hash(const char *name);

/* The music code's shared generator: the next float in [0, 1) and the
 * next word added to `base`, each advancing *state. */
float music_random_float(uint32_t *state);
uint32_t music_random_add(uint32_t *state, uint32_t base);

/* ------------------------------------------------------------------ */
/* The PCM stream player                                                 */

typedef struct MusicPlayer MusicPlayer;

/* Listening contexts: whether the user's custom music is offered first. */
enum {
    MUSIC_CONTEXT_MENU = 0,
    MUSIC_CONTEXT_RACING = 1,
    MUSIC_CONTEXT_REPLAY_THEATER = 2,
    MUSIC_CONTEXT_SLIDESHOW = 3,
};

/* One for the run, over the disc image at that path; none when memory is
 * short. */
MusicPlayer *music_player_create(const char *image_path);
/* Gives the music source back, joins the worker, frees the track. */
void music_player_destroy(MusicPlayer *player);
/* Called every frame while the scripts want a stream: a changed request
 * decodes its track on "pregrid PCM preparation" (sequence -1: a pick from
 * `clock_ns` and the generator), which then plays at the volume (0..128)
 * while output is allowed; a loading screen (`output_allowed` 0) holds it. */
void music_player_request(MusicPlayer *player, const char *name, int32_t volume, uint64_t clock_ns, int32_t sequence,
                          int32_t loop, int32_t generation, int output_allowed);
/* The request with no name: the music source given back. */
void music_player_stop(MusicPlayer *player);
void music_player_set_context(MusicPlayer *player, int32_t context);
void music_player_set_paused(MusicPlayer *player, int paused);
/* 1 while a request is loading or playing. */
int music_player_is_active(MusicPlayer *player);

#endif
