/*
 * game_import_media.cpp: imports from console sources (raw copies of the
 * save folders, photos, films and replays sorted out of them, career
 * saves) and the console replay decoder of the race session.
 *
 * The console replay and career save layouts are not known yet: their
 * decoders answer with a message after every check that can be made
 * without them, so that callers take their failure paths.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    IMPORT_PATH_BYTES = 1200,
    IMPORT_TARGET_NAME = 64, /* sorted names stay below this many bytes */
    // The length field counts the bytes after these eight, so a 100-byte replay is stored as 108
    // bytes with 100 in the field. import_sort_file writes this framing and
    // import_decode_stored_replay checks it.
    REPLAY_FRAMING = 8,      /* "KZ7R", u32 length */
};

static const char kReplayUnknown[] = "console replays cannot be decoded yet (their layout is not known)";

// `text` is itself the printf format and may hold at most one %s, which `detail` fills; a null
// detail prints as nothing. A null `msg` or a zero size drops the message, which lets
// import_sort_file decode with no buffer at all.
static void import_message(char *msg, size_t size, const char *text, const char *detail)
{
    if (msg && size)
        snprintf(msg, size, text, detail ? detail : "");
}

/* ------------------------------------------------------------------ */
/* Replays                                                              */

ConsoleReplayDecoder *import_open_replay_decoder(DiscVolume *disc)
{
    // A null decoder is an ordinary answer: import_sort_file then passes over its replay branch,
    // while photos and films are still sorted.
    if (!disc)
        return nullptr;
    ConsoleReplayDecoder *decoder = (ConsoleReplayDecoder *)calloc(1, sizeof(ConsoleReplayDecoder));
    if (!decoder)
        return nullptr;
    // The disc is borrowed. import_console_media releases a decoder with a plain free, which
    // leaves the disc open, so the disc has to outlive the decoder.
    decoder->disc = disc;
    decoder->tables_present = core_name_tables() != nullptr && core_race_tables() != nullptr;
    return decoder;
}

// The common end of the disc, stored and import paths. `out` is not touched, so the import check
// can pass null for it.
int import_decode_replay(ConsoleReplayDecoder *decoder, const uint8_t *bytes, uint64_t size, ReplayRecord *out,
                         char *msg, size_t msg_size)
{
    if (!decoder || !bytes) {
        import_message(msg, msg_size, "no console replay to decode", nullptr);
        return 0;
    }
    import_message(msg, msg_size, kReplayUnknown, nullptr);
    return 0;
}

int import_decode_disc_replay(ConsoleReplayDecoder *decoder, const char *disc_path, ReplayRecord *out, char *msg,
                              size_t msg_size)
{
    // The prefix and the ban on ".." keep the path below the disc's replay folder: "/replay/a.bin"
    // passes, "/replay/../a.bin" does not. The ban is on the two characters anywhere, so
    // "/replay/a..b" is refused as well.
    if (!decoder || !disc_path || strncmp(disc_path, "/replay/", 8) != 0 || strstr(disc_path, "..")) {
        import_message(msg, msg_size, "replay: %s is not a disc replay path", disc_path);
        return 0;
    }
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(decoder->disc, disc_path, &size);
    if (!bytes) {
        import_message(msg, msg_size, "replay: %s is not on the disc", disc_path);
        return 0;
    }
    // The file's bytes are freed right after decoding, so a ReplayRecord must not keep pointers
    // into them.
    int ok = import_decode_replay(decoder, bytes, size, out, msg, msg_size);
    free(bytes);
    return ok;
}

int import_decode_stored_replay(ConsoleReplayDecoder *decoder, const char *name, ReplayRecord *out, char *msg,
                                size_t msg_size)
{
    char path[IMPORT_PATH_BYTES];
    char relative[IMPORT_PATH_BYTES];
    // The name rule comes from the race session's hook table. A null name, or a table without that
    // hook, answers 0, so the name is refused before a path is built from it.
    if (!decoder || !game_hook_replay_check_name(name)) {
        import_message(msg, msg_size, "replay: %s is not a replay name", name);
        return 0;
    }
    snprintf(relative, sizeof relative, "replays/%s", name);
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    if (!save_folder_path(path, sizeof path, relative) ||
        save_read_container_or_backup(path, &bytes, &size, nullptr) <= 0) {
        import_message(msg, msg_size, "replay: cannot read %s", name);
        return 0;
    }
    int ok = 0;
    // The size test has to come first: it guards the read of the eight framing bytes and keeps the
    // subtraction from wrapping below zero. The length must match exactly, so a payload with bytes
    // missing or added at the end is refused.
    if (size < REPLAY_FRAMING || memcmp(bytes, "KZ7R", 4) != 0 || plat_read_u32le(bytes + 4) != size - REPLAY_FRAMING)
        import_message(msg, msg_size, "not a stored console replay", nullptr);
    else
        ok = import_decode_replay(decoder, bytes + REPLAY_FRAMING, size - REPLAY_FRAMING, out, msg, msg_size);
    free(bytes);
    return ok;
}

int import_list_demo_replays(DiscVolume *disc, char (*names)[64], int maximum, int flags)
{
    /* where the game's configuration script lists its demonstrations is
     * not known: the demonstration cycle takes its empty-list path */
    return 0;
}

/* ------------------------------------------------------------------ */
/* Career saves                                                         */

int import_console_save(const char *path, uint8_t **out_payload, uint64_t *out_size, char *msg, size_t size)
{
    // Both outputs are cleared before the first return, so a caller may free the payload whatever
    // the result.
    if (out_payload)
        *out_payload = nullptr;
    if (out_size)
        *out_size = 0;
    // Opening the source still tests the path: a missing or unreadable one leaves
    // import_open_source's own message, and the layout message is kept for sources that do open.
    KzSource *source = import_open_source(path, msg, size);
    if (!source)
        return 0;
    import_source_close(source);
    import_message(msg, size, "Console career saves cannot be converted yet: their layout is not known.", nullptr);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Media                                                                */

/* "<prefix><folder>_<file><suffix>", lower case, bytes other than letters,
 * digits, '.' and '_' turned into '_', the middle cut so that the whole
 * stays below 64 bytes. */
static void import_target_name(char out[IMPORT_TARGET_NAME], const char *prefix, const char *folder, const char *file,
                               const char *suffix)
{
    // Room for two names of KZ_NAME_MAX bytes, the underscore between them and the terminating
    // NUL.
    char middle[2 * KZ_NAME_MAX + 2];
    snprintf(middle, sizeof middle, "%s_%s", folder, file);
    // Prefix and suffix are never cut. "kz7_" and ".png" leave 63 - 4 - 4 = 55 bytes for the
    // middle, "replay_kz7_" and ".ovx8" leave 47. The two together must stay within 63 bytes,
    // since the unsigned subtraction would wrap.
    size_t room = IMPORT_TARGET_NAME - 1 - strlen(prefix) - strlen(suffix);
    if (strlen(middle) > room)
        middle[room] = 0;
    // Folder "Save 1" and file "IMG-2.JPG" become "save_1_img_2.jpg", so a photo ends up as
    // "kz7_save_1_img_2.jpg.png". Different sources can meet in one name; import_sorted_target
    // then keeps the copy that is already there.
    for (char *c = middle; *c; c++) {
        if (*c >= 'A' && *c <= 'Z')
            *c = (char)(*c + 32);
        else if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '.' || *c == '_'))
            *c = '_';
    }
    snprintf(out, IMPORT_TARGET_NAME, "%s%s%s", prefix, middle, suffix);
}

// What one import_console_media call shares between its files. That call owns the decoder and the
// film. The decoder may be null; the film is a scratch record reused from file to file, which
// works because import_parse_film zeroes it first.
typedef struct ImportRun {
    ImportCounts *counts;
    ConsoleReplayDecoder *decoder;
    FilmRecord *film;
} ImportRun;

/* Writes a sorted copy unless the target exists (counted as skipped). */
static int import_sorted_target(ImportRun *run, const char *folder_name, const char *name, char *path, size_t size)
{
    char relative[IMPORT_PATH_BYTES];
    snprintf(relative, sizeof relative, "%s/%s", folder_name, name);
    char folder[IMPORT_PATH_BYTES];
    HostDirInfo info;
    if (!save_folder_path(folder, sizeof folder, folder_name) || !save_make_folders(folder) ||
        !save_folder_path(path, size, relative)) {
        run->counts->skipped++;
        return 0;
    }
    // Zero means that nothing exists at the path. A negative answer, where the path could not be
    // examined, is skipped too, so a sorted copy is started only where the place is known to be
    // free. Importing the same source again therefore leaves earlier copies alone.
    if (plat_path_info(path, 0, &info) != 0) {
        run->counts->skipped++;
        return 0;
    }
    return 1;
}

// Tries the kinds in a fixed order, photo, film, replay, and stops at the first that fits. A file
// that fits none adds nothing to the counts here and keeps just its raw copy.
static void import_sort_file(ImportRun *run, const char *f, const char *file, const uint8_t *bytes, uint64_t size)
{
    char name[IMPORT_TARGET_NAME], path[IMPORT_PATH_BYTES];
    // A JPEG file starts with the marker FF D8, followed by the FF of the next marker. The size
    // test keeps shorter files from being read past their end.
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        uint8_t *png = nullptr;
        size_t png_size = 0;
        import_target_name(name, "kz7_", f, file, ".png");
        // A file with a JPEG start that does not convert ends here; it is not tried as a film or
        // replay.
        if (!plat_jpeg_to_png(bytes, (size_t)size, &png, &png_size))
            return;
        if (import_sorted_target(run, "photos", name, path, sizeof path) && plat_write_file(path, png, png_size))
            run->counts->photos++;
        free(png);
        return;
    }
    // The parse only proves that this is a film. What gets stored is the console's own bytes, not
    // the FilmRecord, so the film must be parsed again when it is used.
    if (size <= SAVE_PAYLOAD_MAX && import_parse_film(bytes, size, run->film)) {
        import_target_name(name, "kz7_", f, file, ".ovx8film");
        if (import_sorted_target(run, "films", name, path, sizeof path) && save_write_container(path, bytes, size))
            run->counts->films++;
        return;
    }
    if (run->decoder && size + REPLAY_FRAMING <= SAVE_PAYLOAD_MAX) {
        /* only a check: the stored file keeps the console's bytes */
        if (!import_decode_replay(run->decoder, bytes, size, nullptr, nullptr, 0))
            return;
        import_target_name(name, "replay_kz7_", f, file, ".ovx8");
        uint8_t *framed = (uint8_t *)malloc((size_t)size + REPLAY_FRAMING);
        if (!framed)
            return;
        memcpy(framed, "KZ7R", 4);
        // Must be the size without the framing, because import_decode_stored_replay compares it
        // with the payload size less eight.
        plat_write_u32le(framed + 4, (uint32_t)size);
        memcpy(framed + REPLAY_FRAMING, bytes, (size_t)size);
        if (import_sorted_target(run, "replays", name, path, sizeof path) &&
            save_write_container(path, framed, size + REPLAY_FRAMING))
            run->counts->replays++;
        free(framed);
    }
}

/* The raw copy of one file under "imports/<folder>/". */
static int import_copy_raw(const char *f, const char *file, const uint8_t *bytes, uint64_t size)
{
    char relative[IMPORT_PATH_BYTES], path[IMPORT_PATH_BYTES];
    snprintf(relative, sizeof relative, "imports/%s", f);
    // The folder must exist before the file is written. `f` and `file` come from the source's
    // listing, where import_name_safe has refused separators and "..", so the joined path stays
    // inside "imports".
    if (!save_folder_path(path, sizeof path, relative) || !save_make_folders(path))
        return 0;
    snprintf(relative, sizeof relative, "imports/%s/%s", f, file);
    return save_folder_path(path, sizeof path, relative) && plat_write_file(path, bytes, size);
}

int import_console_media(DiscVolume *disc, const char *path, ImportCounts *out)
{
    ImportCounts counts;
    memset(&counts, 0, sizeof counts);
    // Zeros go out first, so the failing returns below leave the caller with empty counts.
    if (out)
        *out = counts;
    if (!save_folder()[0]) {
        import_fail("Saving is off: no save folder.");
        return 0;
    }
    char message[SAVE_STATUS_SIZE];
    KzSource *source = import_open_source(path, message, sizeof message);
    if (!source) {
        import_fail(message);
        return 0;
    }
    // Only the film record is essential. If its allocation fails the loop does not run and the
    // call ends with "out of memory"; a null decoder merely leaves replays unsorted.
    ImportRun run = {&counts, import_open_replay_decoder(disc), (FilmRecord *)malloc(sizeof(FilmRecord))};
    for (int i = 0; run.film && i < import_source_folder_count(source); i++) {
        const char *f = import_source_folder_name(source, i);
        counts.folders++;
        for (int j = 0; j < import_source_file_count(source, i); j++) {
            const char *file = import_source_file_name(source, i, j);
            uint64_t size = 0;
            uint8_t *bytes = import_source_read_file(source, i, j, &size);
            // A failed raw copy does not end the import: the file is counted as skipped and, if
            // its bytes were read, still sorted. Such a file can be counted as skipped twice when
            // its sorted target is refused too.
            if (!bytes || !import_copy_raw(f, file, bytes, size)) {
                fprintf(stderr, "import: cannot copy %s/%s\n", f, file);
                counts.skipped++;
            }
            if (bytes)
                import_sort_file(&run, f, file, bytes, size);
            free(bytes);
        }
    }
    // Noted before the record is freed, so that the clean-up below is shared by success and
    // failure.
    int ok = run.film != nullptr;
    free(run.film);
    free(run.decoder);
    import_source_close(source);
    if (!ok) {
        import_fail("out of memory");
        return 0;
    }
    fprintf(stderr, "import: %s: %d folders, %d photos, %d films, %d replays\n", path, counts.folders, counts.photos,
            counts.films, counts.replays);
    // import_fail writes to this same status, so clearing it keeps an earlier failure from showing
    // after a successful import.
    save_set_status("");
    if (out)
        *out = counts;
    return 1;
}
