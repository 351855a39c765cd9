/*
 * pages_clip.cpp: comparison clips, the 32 filmed frames of a comparison
 * kept on disk in "launcher-comparisons" beside launcher.ini so that it
 * shows at once next time. A clip is only taken when its key (the row,
 * both configurations and the drawable size) matches; reading and
 * writing run on "launcher comparison" threads.
 */
#include "frontend/studio/pages/pages.h"

#include "game/game.h"
#include "platform/host/host.h"

#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A clip file holds these eight bytes, the key, then width, height, full width and frames per side
// as 32-bit numbers, all low byte first. After that comes each frame as a packed length and that
// many zlib bytes, side 0 before side 1. clip_read_frames and clip_write_frames must change
// together.
static const char clip_magic[8] = {'K', 'I', 'V', 'O', 'C', 'L', 'P', '1'};
/* any fixed start: clips keyed with another are filmed again */
static const uint64_t clip_seed = 0x6b69766f636c7031ull;
// Raised before a writer thread starts and lowered as that thread's last step, so zero means no
// clip is still being written.
static SDL_atomic_t clip_writers;

// The zeroed memory matters: null frame pointers let clip_job_free take a half-filled job, and a
// maximum of 0 means no limit to clip_read_frames.
ClipJob *clip_job_create(void)
{
    return (ClipJob *)calloc(1, sizeof(ClipJob));
}

void clip_job_free(ClipJob *job)
{
    if (!job)
        return;
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < CLIP_FRAMES_PER_SIDE; i++)
            free(job->pixels[side][i]);
    free(job);
}

// FNV-1a over one more piece; the hash so far goes in and the new one comes out, so the order of
// the calls is part of the key.
static uint64_t clip_fnv(uint64_t hash, const void *bytes, size_t size)
{
    const uint8_t *p = (const uint8_t *)bytes;
    for (size_t i = 0; i < size; i++) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Both option records are hashed as raw bytes, so a change in their layout changes the keys and
// older clips no longer match.
uint64_t clip_key(const char *row, const AppOptionFields *left, const AppOptionFields *right, int32_t width,
                  int32_t height)
{
    uint64_t hash = clip_fnv(clip_seed, row, strlen(row));
    hash = clip_fnv(hash, left, sizeof *left);
    hash = clip_fnv(hash, right, sizeof *right);
    uint8_t tail[12];
    const int32_t values[3] = {width, height, CLIP_FRAMES_PER_SIDE};
    // Shifting keeps the bytes the same on any machine: 640 becomes 80 02 00 00 in hex.
    for (int i = 0; i < 3; i++)
        for (int b = 0; b < 4; b++)
            tail[i * 4 + b] = (uint8_t)((uint32_t)values[i] >> (8 * b));
    return clip_fnv(hash, tail, sizeof tail);
}

// Makes a file name from a row name, so "Anti-Aliasing" gives "anti-aliasing". A run of other
// characters becomes one dash, written once a later letter or digit turns up, so the slug neither
// starts nor ends with one.
void clip_slug(const char *name, char out[CLIP_SLUG_BYTES])
{
    size_t n = 0;
    int gap = 0;
    for (const char *p = name; *p && n < CLIP_SLUG_BYTES - 1; p++) {
        char c = *p;
        int letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) {
            gap = n > 0;
            continue;
        }
        // The dash needs room for itself, the next character and the closing zero; with less room
        // it is dropped.
        if (gap && n < CLIP_SLUG_BYTES - 2)
            out[n++] = '-';
        gap = 0;
        out[n++] = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
    out[n] = 0;
}

// The path depends on the row but not on the settings, so each new film of a row replaces the
// last. Returns 0 when there is no ini path or when the result is too long, and out may then hold
// a cut path.
int clip_path(char *out, size_t size, const char *launcher_ini, const char *row)
{
    if (!launcher_ini || !launcher_ini[0])
        return 0;
    const char *slash = strrchr(launcher_ini, '/'), *back = strrchr(launcher_ini, '\\');
    const char *cut = slash > back ? slash : back;
    char slug[CLIP_SLUG_BYTES];
    clip_slug(row, slug);
    int n = cut ? snprintf(out, size, "%.*s/launcher-comparisons/%s.clip", (int)(cut - launcher_ini), launcher_ini,
                           slug)
                : snprintf(out, size, "./launcher-comparisons/%s.clip", slug);
    return n > 0 && (size_t)n < size && n <= CLIP_PATH_MAX;
}

static int clip_read_u32(FILE *file, uint32_t *out)
{
    uint8_t b[4];
    if (fread(b, 1, 4, file) != 4)
        return 0;
    *out = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return 1;
}

static int clip_read_frames(ClipJob *job, FILE *file)
{
    uint8_t head[8];
    uint32_t header[4];
    if (fread(head, 1, 8, file) != 8 || memcmp(head, clip_magic, 8) != 0 || fread(head, 1, 8, file) != 8)
        return 0;
    uint64_t key = 0;
    for (int b = 0; b < 8; b++)
        key |= (uint64_t)head[b] << (8 * b);
    // The same row filmed with other settings or at another size lies under the same file name, so
    // a mismatch here is an ordinary miss.
    if (key != job->key)
        return 0;
    for (uint32_t &v : header)
        if (!clip_read_u32(file, &v))
            return 0;
    job->width = header[0];
    job->height = header[1];
    job->full_width = header[2];
    if (job->width < 1 || job->width > CLIP_SIZE_MAX || job->height < 1 || job->height > CLIP_SIZE_MAX ||
        header[3] != CLIP_FRAMES_PER_SIDE)
        return 0;
    /* a frame can be no larger than the drawable the key was made for:
     * a stale or hostile header asks for nothing more */
    if ((job->max_width && job->width > job->max_width) || (job->max_height && job->height > job->max_height))
        return 0;
    // Four bytes a pixel: 640 by 448 makes 1146880. compressBound is the most zlib can need for
    // that, so one packed buffer serves every frame and a larger stored length is refused.
    uLong raw = (uLong)job->width * job->height * 4, bound = compressBound(raw);
    uint8_t *packed = (uint8_t *)malloc(bound);
    int ok = packed != nullptr;
    for (int side = 0; ok && side < 2; side++)
        for (int i = 0; ok && i < CLIP_FRAMES_PER_SIDE; i++) {
            uint32_t length = 0;
            ok = clip_read_u32(file, &length) && length > 0 && length <= bound &&
                 fread(packed, 1, length, file) == length;
            if (!ok)
                break;
            uint8_t *pixels = (uint8_t *)malloc(raw);
            // Stored before the checks, so that clip_job_free releases it when unpacking fails.
            job->pixels[side][i] = pixels;
            uLongf out = raw;
            ok = pixels && uncompress(pixels, &out, packed, length) == Z_OK && out == raw;
        }
    free(packed);
    return ok;
}

// Sets done last, after result and the frames, because the main thread looks at the job as soon as
// done is set. The job stays with the main thread, which frees it.
int clip_read_thread(void *data)
{
    ClipJob *job = (ClipJob *)data;
    FILE *file = plat_fopen(job->path, "rb");
    job->result = file && clip_read_frames(job, file);
    if (file)
        fclose(file);
    SDL_AtomicSet(&job->done, 1);
    return 0;
}

static int clip_write_u32(FILE *file, uint32_t v)
{
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    return fwrite(b, 1, 4, file) == 4;
}

static int clip_write_frames(const ClipJob *job, FILE *file)
{
    uint8_t key[8];
    for (int b = 0; b < 8; b++)
        key[b] = (uint8_t)(job->key >> (8 * b));
    if (fwrite(clip_magic, 1, 8, file) != 8 || fwrite(key, 1, 8, file) != 8 || !clip_write_u32(file, job->width) ||
        !clip_write_u32(file, job->height) || !clip_write_u32(file, job->full_width) ||
        !clip_write_u32(file, CLIP_FRAMES_PER_SIDE))
        return 0;
    uLong raw = (uLong)job->width * job->height * 4, bound = compressBound(raw);
    uint8_t *packed = (uint8_t *)malloc(bound);
    int ok = packed != nullptr;
    for (int side = 0; ok && side < 2; side++)
        for (int i = 0; ok && i < CLIP_FRAMES_PER_SIDE; i++) {
            // compress2 takes the room in length and leaves the packed size there, so it is set
            // anew for each frame.
            uLongf length = bound;
            ok = job->pixels[side][i] && compress2(packed, &length, job->pixels[side][i], raw, 1) == Z_OK &&
                 clip_write_u32(file, (uint32_t)length) && fwrite(packed, 1, length, file) == length;
        }
    free(packed);
    return ok;
}

// Owns the job and frees it, so the caller must not touch it once the thread runs. The frames go
// to a ".tmp" file that is renamed when complete, so a reader does not meet half a clip.
int clip_write_thread(void *data)
{
    ClipJob *job = (ClipJob *)data;
    char folder[CLIP_PATH_BYTES], temporary[CLIP_PATH_BYTES + 8];
    snprintf(folder, sizeof folder, "%s", job->path);
    char *slash = strrchr(folder, '/');
    if (slash) {
        *slash = 0;
        save_make_folders(folder);
    }
    snprintf(temporary, sizeof temporary, "%s.tmp", job->path);
    FILE *file = job->width > 0 && job->height > 0 && job->width <= CLIP_SIZE_MAX && job->height <= CLIP_SIZE_MAX
                     ? plat_fopen(temporary, "wb")
                     : nullptr;
    /* whole frames at a time rather than the C library's small default */
    if (file)
        setvbuf(file, nullptr, _IOFBF, 1 << 20);
    int written = file && clip_write_frames(job, file);
    /* an older clip never outlives a rewrite attempt */
    if (file && fclose(file) != 0) {
        // The last buffered bytes go out in fclose, so a failure there means the file is
        // incomplete even if each write succeeded.
        plat_remove_file(job->path);
        plat_remove_file(temporary);
    } else {
        plat_remove_file(job->path);
        if (!written || !plat_rename_file(temporary, job->path))
            plat_remove_file(temporary);
    }
    // The job goes before the count drops; whoever sees zero pending knows that this thread has
    // finished with its files and memory.
    clip_job_free(job);
    SDL_AtomicAdd(&clip_writers, -1);
    return 0;
}

// SDL_AtomicAdd returns the value before the change, so count is added again to give the new
// total.
int clip_writers_add(int count)
{
    return SDL_AtomicAdd(&clip_writers, count) + count;
}

int clip_writers_pending(void)
{
    return SDL_AtomicGet(&clip_writers);
}
