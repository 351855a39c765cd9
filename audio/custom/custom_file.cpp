/*
 * custom_file.cpp: the library file, a small line-based UTF-8 text:
 *
 *   KivoMusic=1
 *   context=C,P                     (five of them, any place after the magic)
 *   playlist=NAME                   opens a playlist
 *   shuffle=0|1 / catalog=1         inside one
 *   track=E<TAB>TITLE<TAB>PATH      inside one, E is 0 or 1
 *   end=                            closes it
 *
 * A file that breaks any rule is refused whole, so that a half-read
 * library never replaces the one on disk at the next save.
 */
#include "audio/custom/custom_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns the library state into text and back. music_library_parse clears the caller's state, cuts
// the bytes into lines and hands each one to music_parse_line, which passes context and track
// values to their own parsers; between lines only the pointer to the open playlist is carried
// along. The state is filled in place, so after a result of 0 it may be half-filled and must not
// be used. A cleared state has -1 in each context because 0 is a valid playlist index.
void music_library_state_clear(MusicLibraryState *state)
{
    memset(state, 0, sizeof *state);
    for (int c = 0; c < MUSIC_CONTEXTS; c++)
        state->context[c] = -1;
}

/* A decimal integer (an optional minus for `negative`) ending at `stop`:
 * 1 with its value, refusing more than a few digits. */
static int music_parse_int(const char *s, const char *stop, int negative, int32_t *out)
{
    int sign = 1;
    if (negative && s < stop && *s == '-') {
        sign = -1;
        s++;
    }
    // An empty number fails here, as does one over four digits, so the sum stays at 9999 or less
    // and cannot overflow.
    if (s >= stop || stop - s > 4)
        return 0;
    int32_t n = 0;
    for (; s < stop; s++) {
        if (*s < '0' || *s > '9')
            return 0;
        n = n * 10 + (*s - '0');
    }
    *out = sign * n;
    return 1;
}

static int music_parse_context(const char *value, MusicLibraryState *out)
{
    const char *comma = strchr(value, ',');
    int32_t context, playlist;
    if (!comma || !music_parse_int(value, comma, 0, &context) ||
        !music_parse_int(comma + 1, comma + 1 + strlen(comma + 1), 1, &playlist))
        return 0;
    // Checked against the fixed limit only, since the playlists usually follow;
    // music_library_parse compares with the real count at the end.
    if (context < 0 || context >= MUSIC_CONTEXTS || playlist < -1 || playlist >= MUSIC_PLAYLISTS)
        return 0;
    out->context[context] = playlist;
    return 1;
}

static int music_parse_track(const char *value, MusicPlaylist *playlist)
{
    if ((value[0] != '0' && value[0] != '1') || value[1] != '\t' || playlist->count >= MUSIC_TRACKS)
        return 0;
    const char *title = value + 2;
    const char *tab = strchr(title, '\t');
    if (!tab)
        return 0;
    size_t title_length = size_t(tab - title);
    if (title_length >= MUSIC_TITLE)
        return 0;
    // The slot past the last track is filled first and counts only once count goes up, after both
    // texts pass.
    MusicTrack *track = &playlist->tracks[playlist->count];
    memcpy(track->title, title, title_length);
    track->title[title_length] = 0;
    if (!music_text_clean(track->title, MUSIC_TITLE) || !music_text_clean(tab + 1, MUSIC_PATH))
        return 0;
    memcpy(track->path, tab + 1, strlen(tab + 1) + 1);
    track->enabled = value[0] - '0';
    playlist->count++;
    return 1;
}

/* One line without its ending; `open` is the playlist being read. */
static int music_parse_line(const char *line, MusicLibraryState *out, MusicPlaylist **open)
{
    if (strncmp(line, "context=", 8) == 0)
        return music_parse_context(line + 8, out);
    if (strncmp(line, "playlist=", 9) == 0) {
        if (*open || out->count >= MUSIC_PLAYLISTS || !music_text_clean(line + 9, MUSIC_NAME))
            return 0;
        *open = &out->playlists[out->count++];
        memcpy((*open)->name, line + 9, strlen(line + 9) + 1);
        return 1;
    }
    // Context lines were handled above and may stand inside a playlist; everything from here on
    // needs an open one. Unknown and blank lines fall through to 0.
    if (!*open)
        return 0;
    if (strcmp(line, "shuffle=0") == 0 || strcmp(line, "shuffle=1") == 0) {
        (*open)->shuffle = line[8] - '0';
        return 1;
    }
    if (strcmp(line, "catalog=1") == 0) {
        (*open)->catalog = 1;
        return 1;
    }
    if (strncmp(line, "track=", 6) == 0)
        return music_parse_track(line + 6, *open);
    if (strcmp(line, "end=") == 0) {
        *open = nullptr;
        return 1;
    }
    return 0;
}

int music_library_parse(const char *bytes, size_t size, MusicLibraryState *out)
{
    music_library_state_clear(out);
    // A zero byte would end the string calls early and hide the rest of its line.
    if (memchr(bytes, 0, size))
        return 0;
    char line[MUSIC_LINE_MAX + 1];
    MusicPlaylist *open = nullptr;
    size_t at = 0;
    int first = 1;
    while (at < size) {
        const char *start = bytes + at;
        const char *feed = (const char *)memchr(start, '\n', size - at);
        size_t length = feed ? size_t(feed - start) : size - at;
        if (length > MUSIC_LINE_MAX)
            return 0;
        // Steps past the whole line before the CR cut shortens length: "end=\r\n" advances by 6
        // but is parsed as the 4 characters "end=".
        at += length + (feed ? 1 : 0);
        const char *cr = (const char *)memchr(start, '\r', length);
        if (cr)
            length = size_t(cr - start);
        memcpy(line, start, length);
        line[length] = 0;
        if (first) {
            if (strcmp(line, "KivoMusic=1") != 0)
                return 0;
            first = 0;
            continue;
        }
        if (!music_parse_line(line, out, &open))
            return 0;
    }
    // Refuses empty input, where no magic line was seen, and a last playlist without its "end=".
    if (first || open)
        return 0;
    // -1 passes; with two playlists, "context=0,2" is refused.
    for (int c = 0; c < MUSIC_CONTEXTS; c++)
        if (out->context[c] >= out->count)
            return 0;
    return 1;
}

// The caller frees the returned text; null means no memory, with out_size left unset.
char *music_library_format(const MusicLibraryState *state, size_t *out_size)
{
    size_t capacity = 64 + MUSIC_CONTEXTS * 32;
    for (int p = 0; p < state->count; p++)
        capacity += 128 + size_t(state->playlists[p].count) * (MUSIC_LINE_MAX + 2);
    // The capacity must cover the worst case, because snprintf returns the length it wanted and n
    // would run past the end. A track line reaches 6 + 1 + 1 + 127 + 1 + 1023 = 1159 characters,
    // which MUSIC_LINE_MAX has to hold.
    char *text = (char *)malloc(capacity);
    if (!text)
        return nullptr;
    size_t n = (size_t)snprintf(text, capacity, "KivoMusic=1\n");
    for (int c = 0; c < MUSIC_CONTEXTS; c++)
        n += (size_t)snprintf(text + n, capacity - n, "context=%d,%d\n", c, state->context[c]);
    for (int p = 0; p < state->count; p++) {
        const MusicPlaylist *list = &state->playlists[p];
        n += (size_t)snprintf(text + n, capacity - n, "playlist=%s\nshuffle=%d\n", list->name, list->shuffle ? 1 : 0);
        if (list->catalog)
            n += (size_t)snprintf(text + n, capacity - n, "catalog=1\n");
        for (int t = 0; t < list->count; t++)
            n += (size_t)snprintf(text + n, capacity - n, "track=%d\t%s\t%s\n", list->tracks[t].enabled ? 1 : 0,
                                  list->tracks[t].title, list->tracks[t].path);
        n += (size_t)snprintf(text + n, capacity - n, "end=\n");
    }
    *out_size = n;
    return text;
}
