/*
 * update_release.cpp: the release feed's latest-release document and the
 * versions it names. The document comes from the network, so the reader
 * is a small one of its own for exactly this document: objects, arrays,
 * strings and bare tokens, nesting bounded, every string it keeps bounded,
 * and any doubt about the keys it reads makes the whole document unusable
 * rather than half read.
 */
#include "frontend/integrations/integrations_local.h"

#include <stdio.h>
#include <string.h>

// Turns a release feed's JSON text into one accepted release: version, download address, size and
// SHA-256 digest. A cursor moves forward through the text, and the object and array walkers hand
// each value to a callback that must consume exactly that value, so a zero from any level ends the
// whole reading. update_parse_release reads the text twice with the same callbacks, first for the
// tag and the flags, then for the asset whose name is built from that tag. The version functions
// at the end serve that check and also stand alone.
const char update_program_version[] = "0.4.0";

enum {
    JSON_KEY_BYTES = 64,     /* keys of at most 63 bytes */
    JSON_DEPTH_MAX = 32,     /* nesting of a skipped value */
    JSON_TAG_BYTES = 64,
    JSON_NAME_BYTES = 160,
    JSON_DIGEST_BYTES = 80,
    // Too large for a 32-bit int, which is why json_skip casts JSON_DEPTH_MAX back to int to keep
    // its comparison signed.
    JSON_SIZE_MAX = 2147483648u
};

static const char json_sha256_prefix[] = "sha256:";

// Borrows the caller's text and frees nothing. `at` never passes `end`, and reads are bounded by
// `end` rather than by a terminating NUL.
typedef struct UpdateJson {
    const char *at, *end;
} UpdateJson;

static void json_blanks(UpdateJson *j)
{
    while (j->at < j->end && (*j->at == ' ' || *j->at == '\t' || *j->at == '\n' || *j->at == '\r'))
        j->at++;
}

static int json_peek(UpdateJson *j)
{
    json_blanks(j);
    // The cast keeps a byte such as 0xFF apart from the -1 that marks the end of the text.
    return j->at < j->end ? (unsigned char)*j->at : -1;
}

static int json_take(UpdateJson *j, char c)
{
    if (json_peek(j) != (unsigned char)c)
        return 0;
    j->at++;
    return 1;
}

static int json_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/* A string at the cursor into `out` (null: only skipped). 1 read, 0 not a
 * well-formed string; `*too_long` when it did not fit `size` - 1 bytes. */
static int json_string(UpdateJson *j, char *out, size_t size, int *too_long)
{
    if (!json_take(j, '"'))
        return 0;
    size_t n = 0;
    if (too_long)
        *too_long = 0;
    // The closing quote is left for the final json_take, which fails if the text ran out first. An
    // escaped quote is consumed together with its backslash below, so it does not end the loop.
    while (j->at < j->end && *j->at != '"') {
        char c = *j->at++;
        if (c == '\\') {
            if (j->at >= j->end)
                return 0;
            c = *j->at++;
            if (c == 'u') {
                if (j->end - j->at < 4 || !json_hex(j->at[0]) || !json_hex(j->at[1]) || !json_hex(j->at[2]) ||
                    !json_hex(j->at[3]))
                    return 0;
                j->at += 4;
                c = '?';
            } else if (c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
                c = ' ';
            }
        }
        if (out) {
            // One byte stays reserved for the NUL: a 64-byte buffer keeps 63 bytes, and a 64th
            // sets `*too_long`. Reading goes on to the closing quote either way, so the cursor
            // ends behind the string.
            if (n + 1 < size)
                out[n++] = c;
            else if (too_long)
                *too_long = 1;
        }
    }
    if (out && size)
        out[n] = 0;
    return json_take(j, '"');
}

static int json_token_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

/* A bare token (true, false, null, a number): its start and length. */
static int json_token(UpdateJson *j, const char **start, size_t *length)
{
    json_blanks(j);
    *start = j->at;
    while (j->at < j->end && json_token_char(*j->at))
        j->at++;
    *length = (size_t)(j->at - *start);
    return *length > 0;
}

static int json_skip(UpdateJson *j, int depth);

/* Walks the pairs of an object (after its '{'), handing each key to
 * `pair`, which reads or skips the value itself. */
typedef int (*JsonPairFn)(UpdateJson *j, const char *key, void *user, int depth);

// A repeated key reaches `pair` again, so what the later value does depends on the callback. With
// a null `pair` the values are skipped.
static int json_object(UpdateJson *j, JsonPairFn pair, void *user, int depth)
{
    if (!json_take(j, '{'))
        return 0;
    if (json_take(j, '}'))
        return 1;
    for (;;) {
        char key[JSON_KEY_BYTES];
        int too_long = 0;
        // Also refuses a trailing comma: after the ',' in {"a":1,} a string is required, but '}'
        // follows.
        if (!json_string(j, key, sizeof key, &too_long) || too_long || !json_take(j, ':'))
            return 0;
        if (!(pair ? pair(j, key, user, depth) : json_skip(j, depth)))
            return 0;
        if (json_take(j, '}'))
            return 1;
        if (!json_take(j, ','))
            return 0;
    }
}

typedef int (*JsonItemFn)(UpdateJson *j, void *user, int depth);

static int json_array(UpdateJson *j, JsonItemFn item, void *user, int depth)
{
    if (!json_take(j, '['))
        return 0;
    if (json_take(j, ']'))
        return 1;
    for (;;) {
        if (!(item ? item(j, user, depth) : json_skip(j, depth)))
            return 0;
        if (json_take(j, ']'))
            return 1;
        if (!json_take(j, ','))
            return 0;
    }
}

// Calls itself through json_object and json_array, so the depth limit is what bounds the stack.
// Bare tokens are not checked for meaning here: a skipped 12ab passes.
static int json_skip(UpdateJson *j, int depth)
{
    int c = json_peek(j);
    if (c == '"')
        return json_string(j, nullptr, 0, nullptr);
    if (c == '{' || c == '[') {
        // At depth 31 a container still opens and its values get depth 32; a further container
        // among those is refused.
        if (depth >= (int)JSON_DEPTH_MAX)
            return 0;
        return c == '{' ? json_object(j, nullptr, nullptr, depth + 1) : json_array(j, nullptr, nullptr, depth + 1);
    }
    const char *start;
    size_t length;
    return json_token(j, &start, &length);
}

/* A kept string: 1 read (or not a string, then skipped with `*present`
 * cleared), 0 when it is longer than its bound or malformed. */
static int json_kept_string(UpdateJson *j, char *out, size_t size, int *present, int depth)
{
    *present = 0;
    // `*present` is already cleared, so with a repeated key the last value decides: a string
    // followed by null counts as absent.
    if (json_peek(j) != '"')
        return json_skip(j, depth);
    int too_long = 0;
    if (!json_string(j, out, size, &too_long) || too_long)
        return 0;
    *present = 1;
    return 1;
}

/* ------------------------------------------------------------------ */
/* The document                                                         */

typedef struct ReleaseAsset {
    char name[JSON_NAME_BYTES];
    char url[UPDATE_URL_BYTES];
    char digest[JSON_DIGEST_BYTES];
    uint64_t size;
    int has_name, has_url, has_digest, has_size;
} ReleaseAsset;

// Must be zeroed before a reading, since a missing key leaves its field as it was. `asset` is
// scratch space refilled for each array element, while `taken` is a full copy that outlives it.
typedef struct ReleaseRead {
    /* first pass */
    char tag[JSON_TAG_BYTES];
    int has_tag, draft, prerelease;
    /* second pass: the archive wanted, and the asset taken for it */
    const char *wanted;
    int assets;
    ReleaseAsset asset, taken;
    int has_taken;
} ReleaseRead;

/* "true" or "false"; anything else makes the document unusable. */
static int json_flag(UpdateJson *j, int *out)
{
    const char *start;
    size_t length;
    if (!json_token(j, &start, &length))
        return 0;
    // The length is compared first, so memcmp stays inside the token and "trueish" does not match.
    if (length == 4 && memcmp(start, "true", 4) == 0)
        *out = 1;
    else if (length == 5 && memcmp(start, "false", 5) == 0)
        *out = 0;
    else
        return 0;
    return 1;
}

/* An unsigned decimal of at most 2,147,483,648. */
static int json_size(UpdateJson *j, uint64_t *out)
{
    const char *start;
    size_t length;
    if (!json_token(j, &start, &length))
        return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < length; i++) {
        if (start[i] < '0' || start[i] > '9')
            return 0;
        value = value * 10 + (uint64_t)(start[i] - '0');
        // Checked after each digit, so a long run of digits stops before 64 bits can overflow. For
        // 2147483649 the value goes from 214748364 to 2147483649 and is refused; signs, fractions
        // and exponents fail the digit test above.
        if (value > JSON_SIZE_MAX)
            return 0;
    }
    *out = value;
    return 1;
}

static int release_asset_pair(UpdateJson *j, const char *key, void *user, int depth)
{
    ReleaseAsset *a = (ReleaseAsset *)user;
    if (strcmp(key, "name") == 0)
        return json_kept_string(j, a->name, sizeof a->name, &a->has_name, depth);
    if (strcmp(key, "browser_download_url") == 0)
        return json_kept_string(j, a->url, sizeof a->url, &a->has_url, depth);
    if (strcmp(key, "digest") == 0)
        return json_kept_string(j, a->digest, sizeof a->digest, &a->has_digest, depth);
    if (strcmp(key, "size") == 0) {
        // Set before the number is read, which is harmless because a failure there ends the whole
        // reading.
        a->has_size = 1;
        return json_size(j, &a->size);
    }
    return json_skip(j, depth);
}

static int release_ends_with(const char *text, const char *end)
{
    size_t n = strlen(text), m = strlen(end);
    return n >= m && memcmp(text + n - m, end, m) == 0;
}

static int release_asset(UpdateJson *j, void *user, int depth)
{
    ReleaseRead *r = (ReleaseRead *)user;
    if (json_peek(j) != '{')
        return json_skip(j, depth);
    // Without this, an asset lacking a digest would inherit the one from the asset before it.
    memset(&r->asset, 0, sizeof r->asset);
    if (!json_object(j, release_asset_pair, &r->asset, depth + 1))
        return 0;
    // In the first pass `wanted` is null, so assets are parsed but none is taken. In the second
    // the first match stays, and update_parse_release then requires the full name to be equal.
    if (r->wanted && !r->has_taken && r->asset.has_name && release_ends_with(r->asset.name, r->wanted)) {
        r->taken = r->asset;
        r->has_taken = 1;
    }
    return 1;
}

static int release_pair(UpdateJson *j, const char *key, void *user, int depth)
{
    ReleaseRead *r = (ReleaseRead *)user;
    if (strcmp(key, "tag_name") == 0)
        return json_kept_string(j, r->tag, sizeof r->tag, &r->has_tag, depth);
    if (strcmp(key, "draft") == 0)
        return json_flag(j, &r->draft);
    if (strcmp(key, "prerelease") == 0)
        return json_flag(j, &r->prerelease);
    // Peeking does not consume the '[', so json_array can still take it; an `assets` value of
    // another type falls through to the skip.
    if (strcmp(key, "assets") == 0 && json_peek(j) == '[') {
        r->assets = 1;
        return json_array(j, release_asset, r, depth + 1);
    }
    return json_skip(j, depth);
}

/* One reading of the whole document; 0 when it is not well formed. */
static int release_read(const char *json, size_t length, ReleaseRead *r)
{
    UpdateJson j = {json, json + length};
    if (!json_object(&j, release_pair, r, 0))
        return 0;
    json_blanks(&j);
    // Anything but blanks after the closing brace makes the document unusable.
    return j.at == j.end;
}

static int release_digest(const char *text, char out[UPDATE_DIGEST_HEX + 1])
{
    size_t prefix = sizeof json_sha256_prefix - 1;
    // The length test keeps the loop below inside the text and refuses digests that are too short
    // or too long.
    if (strncmp(text, json_sha256_prefix, prefix) != 0 || strlen(text + prefix) != UPDATE_DIGEST_HEX)
        return 0;
    for (size_t i = 0; i < (size_t)UPDATE_DIGEST_HEX; i++) {
        char c = text[prefix + i];
        if (!json_hex(c))
            return 0;
        // Stored in lower case, so "AB12" becomes "ab12" and equal digests have one spelling.
        out[i] = c >= 'A' && c <= 'F' ? (char)(c - 'A' + 'a') : c;
    }
    out[UPDATE_DIGEST_HEX] = 0;
    return 1;
}

int update_parse_release(const char *json, size_t length, const UpdateFeed *feed, UpdateRelease *out)
{
    // A NUL inside the text would cut a kept string short for strlen and strcmp, so it is refused
    // up front.
    if (!json || !feed || !out || length > UPDATE_FEED_LIMIT || memchr(json, 0, length))
        return 0;
    ReleaseRead r;
    memset(&r, 0, sizeof r);
    if (!release_read(json, length, &r) || r.draft || r.prerelease || !r.has_tag)
        return 0;

    // One leading v is dropped, so "v1.2.3" gives "1.2.3", the form used in the archive name and
    // in the result.
    const char *version = r.tag[0] == 'v' || r.tag[0] == 'V' ? r.tag + 1 : r.tag;
    uint32_t parts[3];
    static const uint32_t zero[3] = {0, 0, 0};
    // The order matters: `parts` is filled only once parsing succeeds. Version 0.0.0 is refused
    // because it is not newer than zero.
    if (strlen(version) >= UPDATE_VERSION_BYTES || !update_parse_version(version, parts) ||
        !update_version_newer(parts, zero))
        return 0;

    char wanted[UPDATE_VERSION_BYTES + 64];
    snprintf(wanted, sizeof wanted, "KivoEngine-%s%s", version, feed->archive_suffix);
    // A second reading is needed because the tag may come after the assets in the document, and
    // the wanted name depends on it.
    ReleaseRead second;
    memset(&second, 0, sizeof second);
    second.wanted = wanted;
    if (!release_read(json, length, &second) || !second.has_taken)
        return 0;
    const ReleaseAsset *a = &second.taken;
    if (strcmp(a->name, wanted) != 0 || !a->has_url || !a->has_size || a->size == 0 || !a->has_digest)
        return 0;

    char prefix[UPDATE_HOST_BYTES + UPDATE_OWNER_BYTES + 64];
    int n = snprintf(prefix, sizeof prefix, "https://%s/%s/KivoEngine/releases/download/", feed->web_host, feed->owner);
    // A truncated prefix would match too much, so it is refused. The address must begin with this
    // host, owner and path, and ".." anywhere in it is refused, even within a file name.
    if (n <= 0 || (size_t)n >= sizeof prefix || strncmp(a->url, prefix, (size_t)n) != 0 || strstr(a->url, ".."))
        return 0;

    // Clearing has to come before the digest is written. Earlier failures leave `out` untouched,
    // but a bad digest leaves it cleared or partly filled, so its content counts only when 1 is
    // returned.
    memset(out, 0, sizeof *out);
    if (!release_digest(a->digest, out->digest))
        return 0;
    memcpy(out->version, version, strlen(version) + 1);
    memcpy(out->url, a->url, strlen(a->url) + 1);
    out->size = a->size;
    return 1;
}

/* ------------------------------------------------------------------ */
/* Versions                                                             */

int update_parse_version(const char *text, uint32_t out[3])
{
    if (!text)
        return 0;
    const char *p = text;
    for (int part = 0; part < 3; part++) {
        if (part > 0 && *p++ != '.')
            return 0;
        if (*p < '0' || *p > '9')
            return 0;
        // Refuses leading zeros, so "1.02.0" fails while "1.0.0" passes, and each version has a
        // single spelling.
        if (*p == '0' && p[1] >= '0' && p[1] <= '9')
            return 0;
        uint32_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (uint32_t)(*p++ - '0');
            if (value > UPDATE_VERSION_MAX)
                return 0;
        }
        out[part] = value;
    }
    return *p == 0;
}

int update_version_newer(const uint32_t a[3], const uint32_t b[3])
{
    // The first differing part decides, compared as numbers: 1.10.0 is newer than 1.9.9 because 10
    // > 9. Equal versions are not newer.
    for (int i = 0; i < 3; i++)
        if (a[i] != b[i])
            return a[i] > b[i];
    return 0;
}
