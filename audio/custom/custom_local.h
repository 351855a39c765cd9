/*
 * custom_local.h: what the custom music library's files share: the
 * library record, the decoder of one track, the text rules and the
 * library file's reader and writer.
 */
#ifndef KIVO_AUDIO_CUSTOM_CUSTOM_LOCAL_H
#define KIVO_AUDIO_CUSTOM_CUSTOM_LOCAL_H

#include "audio/custom/custom.h"

#include "audio/music/music.h"
#include "platform/host/host.h"

#include <SDL.h>

#include <atomic>

enum {
    /* 32,768 frames of 48 kHz stereo: about 0.68 s buffered at most */
    MUSIC_RING_FRAMES = 32768,
    /* the thread tops the ring up in chunks while it holds less than this */
    MUSIC_RING_LOW = 8192,
    MUSIC_CHUNK_FRAMES = 2048,
    MUSIC_RATE = 48000,
    /* the longest library file line: "track=", the flag, two TABs, the
     * longest title and path and a margin for a carriage return */
    MUSIC_LINE_MAX = 1182,
};

struct MusicLibrary {
    MusicLibraryState state;
    SDL_mutex *state_lock;
    /* held for one short copy at a time, on the audio feeder thread too */
    SDL_SpinLock ring_lock;
    SDL_mutex *status_lock;
    SDL_Thread *thread;
    std::atomic<int> stop;
    std::atomic<int> enabled;
    std::atomic<uint32_t> generation;
    std::atomic<int> last_context;
    std::atomic<int> ring_context;
    std::atomic<uint32_t> ring_generation;
    std::atomic<uint32_t> ring_read;
    std::atomic<uint32_t> ring_write;
    std::atomic<int> request_playlist;
    std::atomic<int> request_track;
    std::atomic<uint32_t> finished;
    std::atomic<int> playable[MUSIC_CONTEXTS];
    std::atomic<uint64_t> frames_out;
    std::atomic<int> peak;
    int16_t ring[MUSIC_RING_FRAMES * 2];
    char file_path[MUSIC_PATH];
    char status[MUSIC_STATUS];
    char disc_path[MUSIC_PATH];
};

/* --- text rules (custom_text.cpp) --- */
/* Not empty, shorter than `limit` bytes, valid UTF-8, no control bytes. */
int music_text_clean(const char *text, size_t limit);
/* "vx8:" and a number below 256, nothing else: 1 with the number. */
int music_disc_track_number(const char *path, uint32_t *out);
/* `path` as stored: a disc track unchanged, any other path made absolute.
 * 0 for text that is not clean, "://", a double quote or a bad number. */
int music_resolve_track_path(const char *path, char *out, size_t size);
/* The title of a file: its name, cut to 124 bytes and "..." when long. */
int music_title_from_path(const char *path, char *out, size_t size);

/* --- the library file (custom_file.cpp) --- */
/* Parses the file's bytes into `out` (emptied first): 1 when valid. */
int music_library_parse(const char *bytes, size_t size, MusicLibraryState *out);
/* The file text of `state`; free() it. Null without memory. */
char *music_library_format(const MusicLibraryState *state, size_t *out_size);
void music_library_state_clear(MusicLibraryState *state);

/* --- the library (custom_library.cpp) --- */
/* Recomputes which contexts can play and restarts streaming. */
void music_library_refresh(MusicLibrary *library);
void music_library_set_status(MusicLibrary *library, const char *text);
/* Copies audio.custom_music into the enabled flag. */
void music_library_sync_setting(MusicLibrary *library);

/* --- one track being decoded (custom_decoder.cpp) --- */
typedef struct MusicLibav MusicLibav;

typedef struct MusicDecoder {
    /* a 48 kHz 16-bit stereo WAV file read directly */
    HostFile *wav;
    uint64_t wav_offset, wav_left;
    /* a disc track */
    BgmTrack *disc;
    /* anything else, through FFmpeg */
    MusicLibav *libav;
} MusicDecoder;

/* The data chunk of a RIFF WAVE file that is 48 kHz 16-bit stereo PCM:
 * 1 with its offset and length; 0 for any other file (FFmpeg's then). */
int music_riff_find_pcm(HostFile *file, uint64_t *data_offset, uint64_t *data_length);
int music_decoder_open(MusicDecoder *decoder, const char *path, const char *disc_path);
/* Up to `frames` stereo frames: the count delivered, -1 at the end. */
int32_t music_decoder_read(MusicDecoder *decoder, int16_t *out, int32_t frames);
void music_decoder_close(MusicDecoder *decoder);

/* --- streaming (custom_stream.cpp) --- */
int music_stream_thread(void *library);

#endif
