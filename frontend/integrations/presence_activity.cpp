/*
 * presence_activity.cpp: the texts presence sends: JSON strings, the
 * course's picture key, the nonce of each command and the activity
 * object. Every text is bounded; one that does not fit fails the whole
 * activity rather than sending it cut.
 */
#include "frontend/integrations/integrations_local.h"

#include <stdio.h>
#include <string.h>

// Turns a mode, car and course into the JSON object that presence_poll sends.
// presence_build_activity escapes each text into its own fixed buffer, derives a picture key from
// the course, and joins the pieces. The helpers return the text's length or -1, and any -1 ends
// the build. Nonces are separate: a seed starts a state that each new nonce advances.
enum {
    PRESENCE_COURSE_ESCAPED = 768,
    PRESENCE_MODE_ESCAPED = 192,
    PRESENCE_CAR_ESCAPED = 512
};

// Returns the length without the terminator, or -1 if it does not fit: a"b becomes 4 characters
// and needs a size of 5. Bytes from 128 up pass unchanged, so UTF-8 survives. After a failure
// `out` may hold an unterminated part.
int presence_json_escape(const char *text, char *out, size_t size)
{
    if (!text || !out || size == 0)
        return -1;
    size_t n = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        char piece[8];
        size_t length;
        unsigned char c = *p;
        if (c == '"' || c == '\\') {
            piece[0] = '\\';
            piece[1] = (char)c;
            length = 2;
        } else if (c == 8 || c == 9 || c == 10 || c == 12 || c == 13) {
            piece[0] = '\\';
            piece[1] = c == 8 ? 'b' : c == 9 ? 't' : c == 10 ? 'n' : c == 12 ? 'f' : 'r';
            length = 2;
        } else if (c < 32) {
            length = (size_t)snprintf(piece, sizeof piece, "\\u%04x", c);
        } else {
            piece[0] = (char)c;
            length = 1;
        }
        if (n + length >= size)
            return -1;
        memcpy(out + n, piece, length);
        n += length;
    }
    out[n] = 0;
    return (int)n;
}

// Lowers ASCII letters and turns each run of other bytes between them or digits into one dash:
// "Tsukuba Circuit (Wet)" gives "tsukuba-circuit-wet". Non-ASCII letters count as separators, so a
// name without ASCII letters or digits gives an empty slug and 0.
int presence_course_slug(const char *course, char *out, size_t size)
{
    if (!course || !out || size == 0)
        return -1;
    size_t n = 0;
    int dash = 0;
    for (const unsigned char *p = (const unsigned char *)course; *p; p++) {
        unsigned char c = *p;
        int alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            // The dash is only noted here and written before the next letter or digit, so none
            // starts or ends the slug.
            dash = n > 0;
            continue;
        }
        if (n + dash + 1 > PRESENCE_SLUG_MAX || n + dash + 1 >= size)
            return -1;
        if (dash)
            out[n++] = '-';
        dash = 0;
        out[n++] = (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    out[n] = 0;
    return (int)n;
}

uint64_t presence_nonce_seed(int64_t unix_time, uint32_t process_id, uint64_t ticks)
{
    uint64_t seed = (uint64_t)unix_time ^ ((uint64_t)process_id << 32) ^ 0x9e3779b97f4a7c15ull ^ ticks;
    // The xorshift steps in presence_make_nonce would turn a zero state into zero for ever.
    return seed ? seed : 1;
}

void presence_make_nonce(uint64_t *state, char out[PRESENCE_NONCE_BYTES])
{
    uint8_t b[16];
    uint64_t x = *state;
    for (int i = 0; i < 16; i++) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b[i] = (uint8_t)(x >> 24);
    }
    *state = x;
    // These set the version 4 and variant bits of a random UUID: 0xab in byte 6 becomes 0x4b, 0xff
    // in byte 8 becomes 0xbf.
    b[6] = (uint8_t)((b[6] & 0x0f) | 0x40);
    b[8] = (uint8_t)((b[8] & 0x3f) | 0x80);
    snprintf(out, PRESENCE_NONCE_BYTES, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
             b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

int presence_build_activity(const PresenceStatus *status, uint64_t start_time, char *out, size_t size)
{
    if (!status || !out || size == 0)
        return -1;
    const char *course = status->course && status->course[0] ? status->course : nullptr;
    char mode[PRESENCE_MODE_ESCAPED], car[PRESENCE_CAR_ESCAPED], course_text[PRESENCE_COURSE_ESCAPED];
    char slug[PRESENCE_SLUG_MAX + 1];
    // A null mode or car counts as empty and is left out below; only a text that does not fit
    // fails.
    if (presence_json_escape(status->mode ? status->mode : "", mode, sizeof mode) < 0 ||
        presence_json_escape(status->car ? status->car : "", car, sizeof car) < 0)
        return -1;
    if (course && (presence_json_escape(course, course_text, sizeof course_text) < 0 ||
                   presence_course_slug(course, slug, sizeof slug) < 0))
        return -1;

    /* "details": the mode, " · " and the course */
    char details[PRESENCE_MODE_ESCAPED + PRESENCE_COURSE_ESCAPED + 8];
    // The separator appears only between two texts: "Race" and "Suzuka" give "Race · Suzuka",
    // either alone stands bare.
    snprintf(details, sizeof details, "%s%s%s", mode, course && mode[0] ? " \xc2\xb7 " : "", course ? course_text : "");
    // Each optional member carries its own trailing comma, which stays valid JSON because
    // "timestamps" always follows.
    char details_member[sizeof details + 16] = "", state_member[sizeof car + 16] = "";
    if (details[0])
        snprintf(details_member, sizeof details_member, "\"details\":\"%s\",", details);
    if (car[0])
        snprintf(state_member, sizeof state_member, "\"state\":\"%s\",", car);
    char assets[(size_t)PRESENCE_COURSE_ESCAPED + (size_t)PRESENCE_SLUG_MAX + 160];
    if (course)
        snprintf(assets, sizeof assets,
                 "\"assets\":{\"large_image\":\"track-%s\",\"large_text\":\"%s\",\"small_image\":\"kivoengine\","
                 "\"small_text\":\"Kivo Engine\"},",
                 slug, course_text);
    else
        snprintf(assets, sizeof assets, "\"assets\":{\"large_image\":\"kivoengine\",\"large_text\":\"Kivo Engine\"},");

    // Built here first, so `out` is untouched when the result is too long.
    char body[PRESENCE_ACTIVITY_MAX + 1];
    int n = snprintf(body, sizeof body, "{%s%s%s\"timestamps\":{\"start\":%llu},\"instance\":false}", details_member,
                     state_member, assets, (unsigned long long)start_time);
    if (n < 0 || n > PRESENCE_ACTIVITY_MAX || (size_t)n >= size)
        return -1;
    memcpy(out, body, (size_t)n + 1);
    return n;
}
