/*
 * pit_motion.cpp: motion sets over pit packages and course Mot1 blocks:
 * opening, channels, the level-gated sequence clock, the key-stream
 * interpreter and the segment and cue queries.
 *
 * Every offset and count of a block is checked (in 64 bits) against the
 * block's size right before it is used, so a hostile package fails an
 * operation instead of reading outside. Built with the rounding flags:
 * the arithmetic between the switch to round toward zero and back stays
 * there.
 */
#include "present/pit/pit_local.h"

#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Plays animation clips and level-gated sequences stored in "Mot1" blocks and answers questions
// about them. A set has numbered channels, each with its own clock; the numbers below
// channel_count read the body block and the number equal to it reads the camera block. A caller
// opens a set, starts a channel by name, moves its clock and then evaluates. Evaluation turns the
// clock and a variation into one or two clips, then runs the object's key stream, which pulls
// literals and curve values from them. Clones share the package bytes through a user count but
// keep their own channels. Offsets are checked where they are followed, so opening a block says
// nothing about its deeper records.
#define PACKAGE_MIN_SIZE 20u
// Bytes that must follow each section offset. In a package of 1000 bytes the largest accepted
// offset is 872, which also covers the four-byte tag compare.
#define PACKAGE_TAIL 128u
#define BLOCK_MIN_SIZE 32u
#define OBJECT_SIZE 16u
#define NAMED_SIZE 16u
// record_at strides by this size for clips and for sequences alike, so it has to stay equal to
// SEQUENCE_SIZE.
#define CLIP_SIZE 32u
#define SEQUENCE_SIZE 32u
#define SEGMENT_SIZE 32u
#define CUE_LIST_SIZE 16u
#define CUE_KEY_SIZE 8u
#define KEY_SIZE 16u
#define MAX_BLOCKS 4096u
#define MIN_WORDS 2u
#define MAX_WORDS 4096u
// The 32nd nested push still succeeds; the 33rd fails the run.
#define STACK_DEPTH 32
// Bounds a key stream that has no end operation. The end operation counts too, so it must be among
// the first 512.
#define MAX_OPERATIONS 512
/* A hostile tiny sequence length must not make the wrap loop for ever. */
#define MAX_WRAPS 256

// Playback state of one channel. In clip mode the time is clip time; in sequence mode it is
// sequence time, from which resolve_clips derives the clip time.
typedef struct MotionChannel {
    int32_t active;
    int32_t object;
    int32_t clip;     /* negative: the channel plays a sequence */
    // Meaningful while clip is negative; cam_motion_start does not check it otherwise.
    int32_t sequence;
    float time;
} MotionChannel;

/* The package copy, shared by a set and its clones. */
typedef struct MotionPackage {
    // A plain counter without locking: clone and destroy calls on sets that share a package must
    // not overlap.
    uint32_t users;
    uint64_t size;
    uint8_t bytes[];
} MotionPackage;

// The block pointers lead into the package copy, or, when package is null, into memory the caller
// owns. The channels array is also indexed by channel_count itself for the camera, so the crew's
// six channels need at least seven entries.
struct MotionSet {
    MotionPackage *package;
    const uint8_t *body;
    uint64_t body_size;
    const uint8_t *camera;
    uint64_t camera_size;
    MotionChannel channels[MOTION_CHANNELS];
    uint32_t channel_count;
    int32_t borrowed;
};

typedef struct Block {
    const uint8_t *b;
    uint64_t size;
} Block;

// Offsets and lengths come in as 64-bit values, so a 32-bit offset plus a 16-bit count times a
// record size cannot wrap before the test.
static int block_fits(const Block *k, uint64_t offset, uint64_t length)
{
    return plat_range_ok(k->size, offset, length);
}

// These readers check nothing; the range has to be proven with block_fits first.
static uint32_t rd16(const Block *k, uint64_t at) { return plat_read_u16le(k->b + at); }
static uint32_t rd32(const Block *k, uint64_t at) { return plat_read_u32le(k->b + at); }
static float rdf(const Block *k, uint64_t at) { return plat_read_f32le(k->b + at); }

/* A NUL-terminated name at offset inside the block, or null; its length
 * to `length` where asked. */
static const char *block_name(const Block *k, uint64_t offset, size_t *length = NULL)
{
    // The result points into the block and lives as long as its bytes do.
    if (offset >= k->size)
        return NULL;
    /* names are a few bytes: a plain scan beats the library's setup */
    const uint8_t *start = k->b + offset, *end = k->b + k->size, *p = start;
    while (p < end && *p)
        p++;
    // A name that runs up to the block's end without a NUL is refused, so strcmp on a returned
    // name stays inside the block.
    if (p == end)
        return NULL;
    if (length)
        *length = (size_t)(p - start);
    return (const char *)start;
}

static int block_tables_ok(const Block *k)
{
    // The size comes first because the tag and the header fields up to byte 31 are read without
    // another check.
    if (k->size < BLOCK_MIN_SIZE || memcmp(k->b, "Mot1", 4) != 0)
        return 0;
    // The header holds the object table offset at 16 with its count at 20, and the named-entry
    // table offset at 28 with its count at 22. An empty table has length zero.
    return block_fits(k, rd32(k, 16), (uint64_t)rd16(k, 20) * OBJECT_SIZE) &&
           block_fits(k, rd32(k, 28), (uint64_t)rd16(k, 22) * NAMED_SIZE);
}

/* ---- records ---- */

static int object_at(const Block *k, int32_t a, uint64_t *out)
{
    // An object entry holds the clip count (u16 at 0), the sequence count (u16 at 2), the clip
    // table (4), the sequence table (8) and the key stream (12), the last three as offsets from
    // the block's start.
    uint32_t count = rd16(k, 20);
    uint64_t table = rd32(k, 16);
    if (a < 0 || (uint32_t)a >= count || !block_fits(k, table, (uint64_t)count * OBJECT_SIZE))
        return 0;
    *out = table + (uint64_t)a * OBJECT_SIZE;
    return 1;
}

/* Clip (which 0) or sequence (which 1) record b of object a. */
static int record_at(const Block *k, int32_t a, int which, int32_t b, uint64_t *out)
{
    uint64_t obj;
    if (!object_at(k, a, &obj))
        return 0;
    uint32_t count = rd16(k, obj + (which ? 2 : 0));
    // A table at 0x100 and b = 3 give 0x160. A negative b yields a huge offset here, but nothing
    // is read through it before the test below rejects it.
    uint64_t at = (uint64_t)rd32(k, obj + (which ? 8 : 4)) + (uint64_t)(uint32_t)b * CLIP_SIZE;
    if (b < 0 || (uint32_t)b >= count || !block_fits(k, at, CLIP_SIZE))
        return 0;
    *out = at;
    return 1;
}

// Decoded copy of a segment record. The list is the offset of 16-bit clip indices, one for each
// variation.
typedef struct Segment {
    uint64_t list;
    // Start and length are in sequence time; clip_start is the clip time that a forward segment
    // begins with.
    float start, clip_start, length;
    uint32_t clip_count;
    // The kind decides what happens while the segment's level is below the requested one: 0 is
    // still entered, 1 is passed over on entry but plays out once inside, 2 and above is also left
    // at once. A hold segment stops at its end where others loop.
    uint8_t reverse, kind, hold;
    uint64_t label;
    // The clock stays in the segment while this is at least the level asked for.
    int32_t level;
} Segment;

typedef struct Sequence {
    uint64_t segments;
    uint32_t count;
    // Where the clock wraps to the beginning. It is read from the record, not summed from the
    // segments; zero or less means no wrap.
    float length;
} Sequence;

static int sequence_read(const Block *k, uint64_t rec, Sequence *q)
{
    q->count = rd16(k, rec);
    q->segments = rd32(k, rec + 4);
    q->length = rdf(k, rec + 8);
    // At least one segment is required because segment_find answers 0 even when no start matches,
    // and segment_read then reads that record unchecked.
    return q->count >= 1 && block_fits(k, q->segments, (uint64_t)q->count * SEGMENT_SIZE);
}

static Segment segment_read(const Block *k, const Sequence *q, uint32_t i)
{
    // The index is not tested here: callers pass a result of segment_find or an index below count.
    uint64_t at = q->segments + (uint64_t)i * SEGMENT_SIZE;
    Segment s;
    s.list = rd32(k, at);
    s.start = rdf(k, at + 4);
    s.clip_start = rdf(k, at + 8);
    s.length = rdf(k, at + 12);
    s.clip_count = rd16(k, at + 16);
    s.reverse = k->b[at + 18];
    s.kind = k->b[at + 19];
    s.hold = k->b[at + 20];
    s.label = rd32(k, at + 24);
    s.level = (int32_t)rd32(k, at + 28);
    return s;
}

static float segment_start(const Block *k, const Sequence *q, uint32_t i)
{
    return rdf(k, q->segments + (uint64_t)i * SEGMENT_SIZE + 4);
}

/* The last segment whose start is at most t (the first when t lies before
 * the second). */
static uint32_t segment_find(const Block *k, const Sequence *q, float t)
{
    // With starts 0, 10 and 25, t = 10 gives segment 1, t = 9.9 gives 0 and t = -5 gives 0. A
    // boundary thus belongs to the later segment, which segment_hold has to take into account.
    uint32_t c = 0;
    for (uint32_t i = 1; i < q->count; i++)
        if (segment_start(k, q, i) <= t)
            c = i;
    return c;
}

static const char *segment_label(const Block *k, const Segment *s)
{
    // Offset 0 stands for no label. An unreadable name gives null as well, so callers test the
    // pointer before comparing.
    return s->label ? block_name(k, s->label) : NULL;
}

/* ---- the set ---- */

static Block set_block(const MotionSet *set, int32_t channel)
{
    Block k = {NULL, 0};
    // The test is > and not >= because channel_count itself is the camera's number. With three
    // channels, 0 to 2 read the body, 3 reads the camera and 4 is refused.
    if (!set || channel < 0 || (uint32_t)channel > set->channel_count)
        return k;
    if ((uint32_t)channel == set->channel_count) {
        k.b = set->camera;
        k.size = set->camera_size;
    } else {
        k.b = set->body;
        k.size = set->body_size;
    }
    // A set opened on a bare block has no body, so its channels below channel_count end up with
    // this empty block and set_channel rejects them.
    if (!k.b)
        k.size = 0;
    return k;
}

/* The channel and its block; null when the number is bad, there is no
 * block or (active) the channel was never started. */
static const MotionChannel *set_channel(const MotionSet *set, int32_t channel, int active, Block *k)
{
    *k = set_block(set, channel);
    if (!k->b)
        return NULL;
    const MotionChannel *c = &set->channels[channel];
    return active && !c->active ? NULL : c;
}

/* The channel's sequence (sequence mode only). */
static int channel_sequence(const Block *k, const MotionChannel *c, Sequence *q)
{
    uint64_t rec;
    // The clip sign is tested first, since the sequence number has been validated at start only
    // for channels in sequence mode.
    return c->clip < 0 && record_at(k, c->object, 1, c->sequence, &rec) && sequence_read(k, rec, q);
}

// Checks the whole section layout on the caller's bytes before allocating, then keeps a copy of
// its own, so the caller may release the package afterwards.
static MotionSet *set_open(const uint8_t *package, uint64_t size)
{
    if (!package || size < PACKAGE_MIN_SIZE)
        return NULL;
    // Four offsets sit at bytes 4 to 19, which is what the minimum size of 20 covers. They must
    // rise strictly; the first two lead to motion blocks, the last two to the sections
    // cam_motion_get_section returns.
    uint64_t offsets[4];
    for (int i = 0; i < 4; i++) {
        offsets[i] = plat_read_u32le(package + 4 + 4 * i);
        if (offsets[i] > size || size - offsets[i] < PACKAGE_TAIL || (i > 0 && offsets[i] <= offsets[i - 1]))
            return NULL;
    }
    if (memcmp(package + offsets[0], "Mot1", 4) != 0 || memcmp(package + offsets[1], "Mot1", 4) != 0 ||
        memcmp(package + offsets[2], "MDLS", 4) != 0 || memcmp(package + offsets[3], "MDLS", 4) != 0)
        return NULL;
    // A block ends where the next section starts: offsets 32 and 4128 make a body of 4096 bytes.
    // The strict order keeps these differences positive.
    Block body = {package + offsets[0], offsets[1] - offsets[0]};
    Block camera = {package + offsets[1], offsets[2] - offsets[1]};
    if (!block_tables_ok(&body) || !block_tables_ok(&camera))
        return NULL;
    MotionSet *set = (MotionSet *)calloc(1, sizeof(MotionSet));
    MotionPackage *copy = (MotionPackage *)malloc(sizeof(MotionPackage) + (size_t)size);
    // Both allocations are tested together; free accepts null, so one exit serves whichever of
    // them failed.
    if (!set || !copy) {
        free(set);
        free(copy);
        return NULL;
    }
    copy->users = 1;
    copy->size = size;
    memcpy(copy->bytes, package, (size_t)size);
    set->package = copy;
    // The pointers are formed anew on the copy; body.b and camera.b still refer to the caller's
    // bytes.
    set->body = copy->bytes + offsets[0];
    set->body_size = body.size;
    set->camera = copy->bytes + offsets[1];
    set->camera_size = camera.size;
    set->channel_count = 3;
    return set;
}

MotionSet *cam_motion_open_package(const uint8_t *package, uint64_t size) { return set_open(package, size); }

MotionSet *pit_crew_motion_open(const uint8_t *package, uint64_t size)
{
    MotionSet *set = set_open(package, size);
    // Raising the count moves the camera from number 3 to number 6. It has to happen before any
    // channel is started, as it does here, or number 3 would change its block.
    if (set)
        set->channel_count = 6;
    return set;
}

// Opens a single block without copying it: the caller must keep the bytes alive and unchanged for
// as long as the set or a clone of it exists. The block serves as the camera block, so channel 3
// is the one that can be started.
MotionSet *cam_motion_open(const uint8_t *block, uint64_t size)
{
    Block k = {block, size};
    if (!block || !block_tables_ok(&k))
        return NULL;
    MotionSet *set = (MotionSet *)calloc(1, sizeof(MotionSet));
    if (!set)
        return NULL;
    set->camera = block;
    set->camera_size = size;
    set->channel_count = 3;
    return set;
}

// The clone takes over the block pointers and the channel count but no playback: its channels have
// to be started before they can be advanced or evaluated. It needs its own cam_motion_destroy
// call, in any order with the original's.
MotionSet *cam_motion_clone(const MotionSet *set)
{
    if (!set)
        return NULL;
    MotionSet *c = (MotionSet *)malloc(sizeof(MotionSet));
    if (!c)
        return NULL;
    *c = *set;
    memset(c->channels, 0, sizeof(c->channels));
    c->borrowed = 1;
    if (c->package)
        c->package->users++;
    return c;
}

void cam_motion_destroy(MotionSet *set)
{
    if (!set)
        return;
    // The package goes with its last user. A block opened with cam_motion_open has no package and
    // stays with its owner.
    if (set->package && --set->package->users == 0)
        free(set->package);
    free(set);
}

// Looks the name up in the block's table and points the channel at the first match, with its clock
// at zero. On failure the channel keeps what it was playing.
int cam_motion_start(MotionSet *set, int32_t channel, const char *name)
{
    Block k;
    if (!name || !set_channel(set, channel, 0, &k))
        return 0;
    uint64_t table = rd32(&k, 28);
    uint32_t count = rd16(&k, 22);
    if (!block_fits(&k, table, (uint64_t)count * NAMED_SIZE))
        return 0;
    for (uint32_t i = 0; i < count; i++) {
        // An entry holds the name offset at 0, the object at 4, the clip at 6 and the sequence at
        // 8, the last three in 16 bits.
        uint64_t e = table + (uint64_t)i * NAMED_SIZE;
        const char *entry = block_name(&k, rd32(&k, e));
        // An unreadable name ends the search, even if a later entry would match.
        if (!entry)
            return 0;
        if (strcmp(entry, name) != 0)
            continue;
        int32_t object = (int32_t)rd16(&k, e + 4);
        // Sign extension matters: 0xFFFF becomes -1, which selects the sequence. The object number
        // stays unsigned.
        int32_t clip = (int16_t)rd16(&k, e + 6);
        int32_t sequence = (int16_t)rd16(&k, e + 8);
        uint64_t rec;
        // The record is proven before the channel is touched; for a sequence its segments are
        // checked later, by channel_sequence.
        if (!record_at(&k, object, clip < 0, clip < 0 ? sequence : clip, &rec))
            return 0;
        MotionChannel *c = &set->channels[channel];
        c->active = 1;
        c->object = object;
        c->clip = clip;
        c->sequence = sequence;
        c->time = 0.0f;
        return 1;
    }
    return 0;
}

/* ---- the clock ---- */

/* Loops or holds t inside segment s. */
static float segment_hold(const Segment *s, float t, float dt)
{
    // With start 10 and length 4, t = 19 loops to 10 + (9 - 2 * 4) = 11, while a hold segment
    // stops at 14. The zero-length test keeps the loop from dividing by zero.
    float end = s->start + s->length;
    if (s->hold)
        t = fminf(t, end);
    else if (s->length != 0.0f)
        t = s->start + ((t - s->start) - floorf((t - s->start) / s->length) * s->length);
    // At exactly the end segment_find would pick a following segment that starts there. A held t
    // of 14 with dt = 1 becomes 13.999 and stays inside. Rounding toward zero helps: even a nudge
    // below the float's precision takes a positive t to the next lower float.
    if (t >= end)
        t = t - dt * 0.001f;
    return t;
}

/* One step of the sequence clock from t by dt at level v. */
static float sequence_step(const Block *k, const Sequence *q, float t, float dt, int32_t v)
{
    // Example at v = 2 with starts 0, 10, 20, levels 0, 1, 2 and kinds 1, 1, 0: from 9.5 a step of
    // 1 lands in segment 1, whose level is too low, so the clock jumps to 20 and stops there.
    uint32_t ci = segment_find(k, q, t);
    Segment c = segment_read(k, q, ci);
    float next = t + dt;
    // A segment whose level reaches v keeps the clock; raising v is what releases it.
    if (c.level >= v)
        return segment_hold(&c, next, dt);
    uint32_t p = segment_find(k, q, next);
    Segment ps = segment_read(k, q, p);
    // This skip applies even when the clock has not left its segment, so a segment of kind 2 or
    // more is cut short as soon as v passes its level.
    if (ps.kind >= 2 && ps.level < v) {
        // With no segment left the answer is the sequence's length, which cam_motion_advance then
        // wraps.
        if (p + 1 >= q->count)
            return q->length;
        p++;
        next = segment_start(k, q, p);
        ps = segment_read(k, q, p);
    }
    // Still in the same segment: a kind 1 segment plays on here instead of being skipped by the
    // loop below.
    if (p == ci)
        return next;
    while (ps.kind != 0 && ps.level < v) {
        if (p + 1 >= q->count)
            return q->length;
        p++;
        next = segment_start(k, q, p);
        ps = segment_read(k, q, p);
    }
    return next;
}

// Works on a local copy of the time and stores it at the end, so a failed call leaves the clock
// where it was. A negative or non-finite dt is refused. The level matters in sequence mode alone.
int cam_motion_advance(MotionSet *set, int32_t channel, float dt, int32_t level)
{
    Block k;
    if (!set_channel(set, channel, 1, &k) || !isfinite(dt) || dt < 0.0f)
        return 0;
    MotionChannel *c = &set->channels[channel];
    // The switch must be paired with the restore below, which is why failures set ok instead of
    // returning.
    int round = pit_round_zero();
    int ok = 1;
    float t = c->time;
    uint64_t rec;
    Sequence q;
    if (c->clip >= 0) {
        if (!record_at(&k, c->object, 0, c->clip, &rec)) {
            ok = 0;
        } else {
            float end = rdf(&k, rec), loop = rdf(&k, rec + 4);
            t = t + dt;
            // With end 30 and loop 10, t = 35 becomes 10 + (25 - 20) = 15. When loop equals end
            // there is no span to wrap in and the time runs on.
            if (t >= end && end - loop != 0.0f) {
                float span = end - loop, r = t - loop;
                t = loop + (r - floorf(r / span) * span);
            }
        }
    } else if (!channel_sequence(&k, c, &q)) {
        ok = 0;
    } else {
        t = sequence_step(&k, &q, t, dt, level);
        // A length of zero or less is excluded because subtracting it could not bring t below it.
        if (q.length > 0.0f && t >= q.length) {
            for (int i = 0; i < MAX_WRAPS && t >= q.length; i++)
                t = t - q.length;
            // Past the bounded subtraction the remainder is taken in one go.
            if (t >= q.length)
                t = fmodf(t, q.length);
            // The wrapped time goes through the level gate again with no time added, so an opening
            // segment of kind 2 or more below the level is skipped at once.
            t = sequence_step(&k, &q, t, 0.0f, level);
        }
    }
    /* a package's infinities must not leave the clock without a time */
    if (ok && isfinite(t))
        c->time = t;
    else
        ok = 0;
    pit_round_restore(round);
    return ok;
}

int cam_motion_advance_free(MotionSet *set, int32_t channel, float dt)
{
    // At level 0 a segment of level 0 or higher loops or holds; negative levels let the clock move
    // on.
    return cam_motion_advance(set, channel, dt, 0);
}

// The time is stored unclamped, and lookups take the nearest fitting segment: the first for a time
// before the sequence, the last for one beyond it.
int cam_motion_set_time(MotionSet *set, int32_t channel, float time)
{
    Block k;
    if (!set_channel(set, channel, 1, &k) || !isfinite(time))
        return 0;
    set->channels[channel].time = time;
    return 1;
}

float cam_motion_get_time(const MotionSet *set, int32_t channel)
{
    Block k;
    // Started or not makes no difference here: an unstarted channel has a zeroed clock. A result
    // of 0 therefore does not prove that the channel is valid.
    const MotionChannel *c = set_channel(set, channel, 0, &k);
    return c ? c->time : 0.0f;
}

int cam_motion_seek_level(MotionSet *set, int32_t channel, int32_t level)
{
    // Moves the clock to the first segment, in record order, whose level is at least the one asked
    // for: levels 0, 0, 2, 5 and a request of 1 give the third. A plain clip is rewound instead.
    // Without such a segment the clock stays put.
    Block k;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c)
        return 0;
    uint64_t rec;
    if (c->clip >= 0) {
        if (!record_at(&k, c->object, 0, c->clip, &rec))
            return 0;
        set->channels[channel].time = 0.0f;
        return 1;
    }
    Sequence q;
    if (!channel_sequence(&k, c, &q))
        return 0;
    for (uint32_t i = 0; i < q.count; i++) {
        Segment s = segment_read(&k, &q, i);
        if (s.level >= level) {
            set->channels[channel].time = s.start;
            return 1;
        }
    }
    return 0;
}

/* ---- evaluation ---- */

/* The clips to evaluate and how they mix. */
typedef struct Resolved {
    // Offsets of clip records that record_at has accepted. The second is evaluated only when the
    // blend is not zero.
    uint64_t clip_a, clip_b;
    int32_t index_a;
    float time;
    float blend;  /* 0: clip A alone */
} Resolved;

static int resolve_clips(const Block *k, const MotionChannel *c, float x, Resolved *r)
{
    // Written so that NaN fails too, and done before the cast to an integer below. It applies to
    // plain clips as well, though they do not use x further.
    if (!isfinite(x) || !(x > -2147483648.0f) || !(x < 2147483648.0f))
        return 0;
    int64_t index_a, index_b;
    float blend = 0.0f;
    if (c->clip >= 0) {
        index_a = index_b = c->clip;
        r->time = c->time;
    } else {
        Sequence q;
        if (!channel_sequence(k, c, &q))
            return 0;
        Segment s = segment_read(k, &q, segment_find(k, &q, c->time));
        int64_t h = s.clip_count;
        if (h < 1 || !block_fits(k, s.list, (uint64_t)h * 2))
            return 0;
        // The variation picks two neighbouring list entries, clamped to the list. With three
        // clips, 1.25 gives entries 1 and 2 at blend 0.25; 5 gives entry 2 twice and no blend. The
        // cast truncates, so -0.5 gives entries 0 and 1 with blend -0.5, which is set to 0 further
        // down.
        int64_t kx = (int64_t)x;
        int64_t pa = kx < 0 ? 0 : kx > h - 1 ? h - 1 : kx;
        int64_t pb = kx + 1 < 0 ? 0 : kx + 1 > h - 1 ? h - 1 : kx + 1;
        if (pa != pb)
            blend = x - (float)kx;
        index_a = (int16_t)rd16(k, s.list + (uint64_t)pa * 2);
        index_b = (int16_t)rd16(k, s.list + (uint64_t)pb * 2);
        // With start 10, length 4, clip_start 2 and the clock at 11, a forward segment reads clip
        // time 3 and a reversed one (14 - 11) + 2 = 5.
        r->time = s.reverse ? (s.start + s.length - c->time) + s.clip_start : (c->time - s.start) + s.clip_start;
    }
    // Both clips must exist even if the blend turns out to be zero. Negative list entries fail
    // here.
    if (!record_at(k, c->object, 0, (int32_t)index_a, &r->clip_a) ||
        !record_at(k, c->object, 0, (int32_t)index_b, &r->clip_b))
        return 0;
    r->index_a = (int32_t)index_a;
    if (blend >= 1.0f) {
        r->clip_a = r->clip_b;
        r->index_a = (int32_t)index_b;
        blend = 0.0f;
    } else if (blend <= 0.0f) {
        blend = 0.0f;
    }
    r->blend = blend;
    return 1;
}

/* Curve `index` of the clip at time x; with no output its checks only. */
static int curve_eval(const Block *k, uint64_t clip, uint32_t index, float x, float *out)
{
    // The clip holds its curve count at 20 and the table of curve offsets at 24. A curve starts
    // with its number of key blocks and lists their offsets from byte 12.
    uint64_t table = rd32(k, clip + 24);
    if (index >= rd16(k, clip + 20) || !block_fits(k, table + (uint64_t)index * 4, 4))
        return 0;
    uint64_t curve = rd32(k, table + (uint64_t)index * 4);
    if (!block_fits(k, curve, 4))
        return 0;
    uint32_t blocks = rd32(k, curve);
    if (blocks < 1 || blocks > MAX_BLOCKS || !block_fits(k, curve + 12, (uint64_t)blocks * 4))
        return 0;
    uint64_t chosen = 0;
    uint32_t keys = 0;
    float first_start = 0.0f;
    for (uint32_t i = 0; i < blocks; i++) {
        uint64_t b = rd32(k, curve + 12 + (uint64_t)i * 4);
        if (!block_fits(k, b, 4))
            return 0;
        uint32_t words = rd32(k, b);
        // A block's length counts 32-bit words. Keys take four, but the last needs just its time
        // and value: 2 words are one key, 6 are two, 10 are three. A count below 2 wraps in this
        // unsigned sum and is rejected on the next line.
        uint32_t n = (words - 2) / 4 + 1;
        if (words < MIN_WORDS || words > MAX_WORDS || !block_fits(k, b + 8, (uint64_t)(n - 1) * KEY_SIZE + 8))
            return 0;
        float start = rdf(k, b + 8);
        // The first block is the default, also for times before it. Later ones replace it when
        // they start at or before x: with starts 0, 10 and 20, x = 12 takes the second. The loop
        // runs through to the end, so a bad block fails the curve whatever x is.
        if (i == 0) {
            first_start = start;
            chosen = b;
            keys = n;
        } else if (x > first_start && start <= x) {
            chosen = b;
            keys = n;
        }
    }
    uint64_t at = chosen + 8;
    // The check-only call ends after the same tests an evaluation makes, so both accept and refuse
    // the same data.
    if (!out)
        return 1;
    if (keys == 1) {
        *out = rdf(k, at + 4);
        return 1;
    }
    uint32_t j = 0;
    // The single-key return above keeps keys - 2 from wrapping. With key times 0, 5 and 9, x = 5
    // uses the first span, and 6 or 20 the second; times past the last key stay in the last span.
    while (j < keys - 2 && !(x <= rdf(k, at + (uint64_t)(j + 1) * KEY_SIZE)))
        j++;
    uint64_t a = at + (uint64_t)j * KEY_SIZE, b = a + KEY_SIZE;
    AssetMotionKey k0 = {rdf(k, a), rdf(k, a + 4), rdf(k, a + 8), rdf(k, a + 12)};
    // The two remaining fields of the end key are not read, because for a block's last key the
    // size check covers eight bytes only.
    AssetMotionKey k1 = {rdf(k, b), rdf(k, b + 4), 0.0f, 0.0f};
    *out = asset_eval_curve_span(&k0, &k1, x);
    return 1;
}

/* Node names compare by their first eight bytes (zeros after the NUL)
 * first; names that agree there and run longer compare in full. */
#define NAME_KEYS 64

static uint64_t name_key(const char *name)
{
    uint64_t key = 0;
    // The first character lands in the lowest byte, so "AB" gives 0x4241. The loop stops at the
    // NUL and reads nothing behind it.
    for (int i = 0; i < 8 && name[i]; i++)
        key |= (uint64_t)(uint8_t)name[i] << (8 * i);
    return key;
}

static int names_equal(const char *a, uint64_t a_key, const char *b, uint64_t b_key)
{
    if (a_key != b_key)
        return 0;
    // An empty top byte means fewer than eight characters, so equal keys already prove equal
    // names. With eight or more, the rest has to be compared.
    return (b_key >> 56) == 0 || strcmp(a, b) == 0;
}

// What a run should deliver. A null pointer, null name or zero count marks an output that is not
// wanted; its operations are still read so the cursor stays in step.
typedef struct EvalOutputs {
    const char *const *names;
    const uint64_t *keys; /* of the names, or null: compare in full */
    int32_t name_count;
    float (*matrices)[16];
    const char *scalar_name;
    float *scalar;
    float *camera;
    float *lens;
    // Filled from named scalars, but not counted among the outputs.
    float *eye_frame, *target_frame;
} EvalOutputs;

typedef struct Stream {
    const Block *k;
    uint64_t at;
    const Resolved *r;
} Stream;

static int take(Stream *s, uint64_t n, uint64_t *at)
{
    // On failure the cursor does not move.
    if (!block_fits(s->k, s->at, n))
        return 0;
    *at = s->at;
    s->at += n;
    return 1;
}

/* One value in both clips: a literal, or a curve index evaluated in clip A
 * (and clip B while they mix). Without `need` the value is only checked. */
static int stream_value(Stream *s, int curve, int need, float *a, float *b)
{
    uint64_t at;
    if (!curve) {
        // The cursor passes a literal whether or not the value is needed; otherwise the next
        // operation would be read from the wrong byte.
        if (!take(s, 4, &at))
            return 0;
        *a = *b = rdf(s->k, at);
        return 1;
    }
    if (!take(s, 2, &at))
        return 0;
    uint32_t index = rd16(s->k, at);
    float value = 0.0f;
    if (!curve_eval(s->k, s->r->clip_a, index, s->r->time, need ? &value : NULL))
        return 0;
    *a = *b = value;
    // At blend 0 clip B is left alone and b keeps clip A's value.
    return s->r->blend == 0.0f || curve_eval(s->k, s->r->clip_b, index, s->r->time, need ? b : NULL);
}

/* Values 0..n-1 by mask, mixed by the blend. */
static int stream_values(Stream *s, uint32_t mask, int n, int need, float *out, float *a, float *b)
{
    // Bit j set means value j is a curve index of two bytes, clear means a literal of four. Mask 5
    // with n = 3 reads 2 + 4 + 2 = 8 bytes.
    float blend = s->r->blend;
    for (int j = 0; j < n; j++) {
        if (!stream_value(s, (int)((mask >> j) & 1u), need, &a[j], &b[j]))
            return 0;
        // Values 2 and 6 at blend 0.25 mix to 1.5 + 1.5 = 3. At blend 0 the first is taken as it
        // is, without rounding through the formula.
        out[j] = blend == 0.0f ? a[j] : (1.0f - blend) * a[j] + blend * b[j];
    }
    return 1;
}

static void euler_quaternion(const float e[3], float q[4])
{
    // The quaternion is x, y, z, w and equals the product qz * qy * qx of the three axis
    // rotations; zero angles give 0, 0, 0, 1.
    float sa = sinf(e[0] * 0.5f), ca = cosf(e[0] * 0.5f);
    float sb = sinf(e[1] * 0.5f), cb = cosf(e[1] * 0.5f);
    float sc = sinf(e[2] * 0.5f), cc = cosf(e[2] * 0.5f);
    q[0] = cb * sa * cc - sb * ca * sc;
    q[1] = sb * ca * cc + cb * sa * sc;
    q[2] = cb * ca * sc - sb * sa * cc;
    q[3] = cb * ca * cc + sb * sa * sc;
}

// Mixes two orientations along the arc between their quaternions, which is why it takes the angles
// of both clips and not their mixed values.
static void rotation_matrix(const float a[3], const float b[3], float blend, float m[16])
{
    float qa[4], qb[4], q[4];
    euler_quaternion(a, qa);
    memcpy(q, qa, sizeof(q));
    if (blend != 0.0f) {
        euler_quaternion(b, qb);
        float d = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
        // A quaternion and its negative are the same rotation; turning one around makes the mix
        // take the shorter way.
        if (d < 0.0f) {
            for (int i = 0; i < 4; i++)
                qb[i] = -qb[i];
            d = -d;
        }
        // The arc cosine, written through asinf. The clamp is needed because rounding can carry
        // the dot product of two equal rotations past 1, where asinf yields NaN.
        float theta = 1.5707963f - asinf(fminf(fmaxf(d, -1.0f), 1.0f));
        float st = sinf(theta);
        // A zero sine would divide by zero; clip A's rotation, already in q, then stands. At theta
        // 1 and blend 0.5 each side weighs 0.479 / 0.841, about 0.57.
        if (st != 0.0f) {
            float wa = sinf((1.0f - blend) * theta), wb = sinf(blend * theta);
            for (int i = 0; i < 4; i++)
                q[i] = (wa * qa[i] + wb * qb[i]) / st;
        }
    }
    asset_quaternion_matrix(q[0], q[1], q[2], q[3], m);
}

static const float unit[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

static void identity(float m[16])
{
    memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

/* Runs the object's key stream; the output count, or -1. */
static int stream_run(const Block *k, int32_t object, const Resolved *r, const EvalOutputs *o)
{
    // Interprets one-byte operations with a current matrix and a stack. Unknown operations, reads
    // outside the block, unbalanced pops and a missing end all give -1; outputs written before
    // that point are not taken back.
    uint64_t obj;
    if (!object_at(k, object, &obj))
        return -1;
    Stream s = {k, rd32(k, obj + 12), r};
    float current[16], stack[STACK_DEPTH][16], m[16];
    int depth = 0, outputs = 0;
    /* Without node outputs the transforms are unobservable: their values
     * are still read and evaluated (a failing curve fails the run), the
     * matrix work is skipped. */
    int matrices = o->name_count > 0;
    identity(current);
    for (int ops = 0; ops < MAX_OPERATIONS; ops++) {
        uint64_t at;
        float v[9], a[9], b[9];
        if (!take(&s, 1, &at))
            return -1;
        switch (k->b[at]) {
        case 0:
            break;
        case 1:
            // An end inside an open push counts as a failure.
            return depth == 0 ? outputs : -1;
        case 2:
            if (depth == STACK_DEPTH)
                return -1;
            if (matrices)
                memcpy(stack[depth], current, sizeof(current));
            // The depth is tracked even when matrices are skipped, so the balance checks hold in
            // both cases.
            depth++;
            break;
        case 3:
            if (depth == 0)
                return -1;
            depth--;
            if (matrices)
                memcpy(current, stack[depth], sizeof(current));
            break;
        case 4: {
            size_t length;
            const char *name = block_name(k, s.at, &length);
            if (!name)
                return -1;
            // The name lies inline in the stream; block_name has found its NUL inside the block,
            // so the cursor may step over it without take.
            s.at += length + 1;
            if (o->keys) {
                /* the keys alone first: most names differ in them */
                uint64_t key = name_key(name);
                // There is no early exit: a name requested twice fills both slots and adds two to
                // the count.
                for (int32_t i = 0; i < o->name_count; i++) {
                    if (o->keys[i] == key && o->names[i] && names_equal(o->names[i], o->keys[i], name, key)) {
                        memcpy(o->matrices[i], current, sizeof(current));
                        outputs++;
                    }
                }
                break;
            }
            for (int32_t i = 0; i < o->name_count; i++) {
                if (o->names[i] && strcmp(o->names[i], name) == 0) {
                    memcpy(o->matrices[i], current, sizeof(current));
                    outputs++;
                }
            }
            break;
        }
        case 5:
            if (!take(&s, 1, &at) || !stream_values(&s, k->b[at], 3, matrices, v, a, b))
                return -1;
            if (!matrices)
                break;
            /* copied from a constant: a matrix cleared in place costs a
             * string store, more than the translation's own work */
            memcpy(m, unit, sizeof m);
            m[12] = v[0];
            m[13] = v[1];
            m[14] = v[2];
            asset_premultiply_matrix(current, m);
            break;
        case 10:
            if (!take(&s, 1, &at) || !stream_values(&s, k->b[at], 1, 1, v, a, b))
                return -1;
            // An unwanted lens is neither stored nor counted, which keeps the exact counts that
            // callers compare against valid.
            if (o->lens) {
                *o->lens = v[0];
                outputs++;
            }
            break;
        case 11:
            // Nine values need nine mask bits, hence two bytes here where the other operations
            // take one.
            if (!take(&s, 2, &at) || !stream_values(&s, rd16(k, at), 9, 1, v, a, b))
                return -1;
            if (o->camera) {
                memcpy(o->camera, v, sizeof(float) * 9);
                outputs++;
            }
            break;
        case 16: {
            if (!take(&s, 1, &at))
                return -1;
            uint32_t flags = k->b[at];
            size_t length;
            const char *name = block_name(k, s.at, &length);
            if (!name)
                return -1;
            s.at += length + 1;
            // Only bit 0 of the flags is used; it chooses between a curve and a literal.
            if (!stream_values(&s, flags & 1u, 1, 1, v, a, b))
                return -1;
            if (o->eye_frame && strcmp(name, "CameraCoord") == 0)
                *o->eye_frame = v[0];
            else if (o->target_frame && strcmp(name, "TargetCoord") == 0)
                *o->target_frame = v[0];
            if (o->scalar_name && strcmp(name, o->scalar_name) == 0) {
                *o->scalar = v[0];
                outputs++;
            }
            break;
        }
        case 19:
            if (!take(&s, 1, &at) || !stream_values(&s, k->b[at], 3, matrices, v, a, b))
                return -1;
            if (!matrices)
                break;
            // The separate angles go in rather than the mixed v, since rotations are blended as
            // quaternions.
            rotation_matrix(a, b, r->blend, m);
            asset_premultiply_matrix(current, m);
            break;
        default:
            return -1;
        }
    }
    return -1;
}

// Answers for the current clock without evaluating curves. On failure the caller's clip is left
// unchanged.
int cam_motion_clip_at(const MotionSet *set, int32_t channel, float variation, int32_t *clip)
{
    Block k;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c || !clip)
        return 0;
    int round = pit_round_zero();
    Resolved r;
    int ok = resolve_clips(&k, c, variation, &r);
    pit_round_restore(round);
    if (ok)
        *clip = r.index_a;
    return ok;
}

// Shared by the track, scalar and camera evaluations. The clock is only read, so several
// evaluations between two advances see the same pose.
static int channel_eval(const MotionSet *set, int32_t channel, float variation, const EvalOutputs *o)
{
    Block k;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c)
        return -1;
    int round = pit_round_zero();
    Resolved r;
    int n = resolve_clips(&k, c, variation, &r) ? stream_run(&k, c->object, &r, o) : -1;
    pit_round_restore(round);
    return n;
}

int cam_motion_eval_tracks(const MotionSet *set, int32_t channel, float variation, const char *const *names,
                           int32_t name_count, float (*out)[16])
{
    // The camera's number is refused here, unlike in the clock functions. A name count of zero is
    // allowed and just checks the stream, returning 0.
    if (!set || channel < 0 || (uint32_t)channel >= set->channel_count || name_count < 0 ||
        (name_count > 0 && (!names || !out)))
        return -1;
    EvalOutputs o = {};
    o.names = names;
    o.name_count = name_count;
    o.matrices = out;
    uint64_t keys[NAME_KEYS];
    // Up to 64 names get their keys on the stack; longer lists fall back to strcmp, with the same
    // result. A null name gets key 0 and is skipped by the null test in stream_run.
    if (name_count <= NAME_KEYS) {
        for (int32_t i = 0; i < name_count; i++)
            keys[i] = names[i] ? name_key(names[i]) : 0;
        o.keys = keys;
    }
    // Matrices go straight to the caller's array, so after -1 some of them may already be
    // overwritten.
    return channel_eval(set, channel, variation, &o);
}

int cam_motion_eval_tracks_plain(const MotionSet *set, int32_t channel, const char *const *names,
                                 int32_t name_count, float (*out)[16])
{
    // Variation 0 means the first clip of the segment's list, unmixed.
    return cam_motion_eval_tracks(set, channel, 0.0f, names, name_count, out);
}

int cam_motion_eval_scalar(const MotionSet *set, int32_t channel, float variation, const char *name, float *out)
{
    if (!name || !out)
        return 0;
    float value = 0.0f;
    EvalOutputs o = {};
    o.scalar_name = name;
    o.scalar = &value;
    // Exactly one hit is required: a name that is missing from the stream, or appears in it twice,
    // fails.
    if (channel_eval(set, channel, variation, &o) != 1)
        return 0;
    *out = value;
    return 1;
}

int cam_motion_get_camera_variant(const MotionSet *set, float variation, float camera[9], float *lens,
                                  float *eye_frame, float *target_frame)
{
    if (!set || !camera || !lens || !eye_frame || !target_frame)
        return 0;
    float cam[9] = {0}, l = 0.0f, ef = 0.0f, tf = 0.0f;
    EvalOutputs o = {};
    o.camera = cam;
    o.lens = &l;
    o.eye_frame = &ef;
    o.target_frame = &tf;
    // The camera values and the lens count one each. The two frames do not count and stay 0 when
    // the stream does not name them. The channel addressed is the camera's own, which must have
    // been started.
    if (channel_eval(set, (int32_t)set->channel_count, variation, &o) != 2)
        return 0;
    // Results pass through locals, so the caller's values stay untouched when the run fails.
    memcpy(camera, cam, sizeof(cam));
    *lens = l;
    *eye_frame = ef;
    *target_frame = tf;
    return 1;
}

int cam_motion_get_camera(const MotionSet *set, float camera[9], float *lens, float *eye_frame, float *target_frame)
{
    return cam_motion_get_camera_variant(set, 0.0f, camera, lens, eye_frame, target_frame);
}

/* ---- segments and cues ---- */

int cam_motion_get_segment(const MotionSet *set, int32_t channel, const char **label, float *start, float *end)
{
    Block k;
    Sequence q;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    // A channel playing a plain clip has no segments and fails here. On success the label may
    // still be null; otherwise it points into the block's bytes.
    if (!c || !label || !start || !end || !channel_sequence(&k, c, &q))
        return 0;
    Segment s = segment_read(&k, &q, segment_find(&k, &q, c->time));
    int round = pit_round_zero();
    *label = segment_label(&k, &s);
    *start = s.start;
    *end = s.start + s.length;
    pit_round_restore(round);
    return 1;
}

int cam_motion_find_label(const MotionSet *set, int32_t channel, const char *label, float *start, float *end)
{
    Block k;
    Sequence q;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c || !label || !start || !end || !channel_sequence(&k, c, &q))
        return 0;
    // The search starts at the first segment regardless of the clock, and the first one bearing
    // the label wins.
    for (uint32_t i = 0; i < q.count; i++) {
        Segment s = segment_read(&k, &q, i);
        const char *name = segment_label(&k, &s);
        if (name && strcmp(name, label) == 0) {
            int round = pit_round_zero();
            *start = s.start;
            *end = s.start + s.length;
            pit_round_restore(round);
            return 1;
        }
    }
    return 0;
}

int cam_motion_label_passed(const MotionSet *set, int32_t channel, const char *label)
{
    Block k;
    Sequence q;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c || !label || !channel_sequence(&k, c, &q))
        return 0;
    // Looks back from the segment before the current one: with the clock in segment 3 it tests 2,
    // 1 and 0, and in segment 0 nothing. It goes by position, so segments that were skipped count
    // as passed and a wrap to the start clears them.
    for (uint32_t i = segment_find(&k, &q, c->time); i-- > 0;) {
        Segment s = segment_read(&k, &q, i);
        const char *name = segment_label(&k, &s);
        if (name && strcmp(name, label) == 0)
            return 1;
    }
    return 0;
}

int cam_motion_variant_count(const MotionSet *set, int32_t channel)
{
    Block k;
    Sequence q;
    uint64_t rec;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c)
        return 0;
    if (c->clip >= 0)
        return record_at(&k, c->object, 0, c->clip, &rec) ? 1 : 0;
    if (!channel_sequence(&k, c, &q))
        return 0;
    // This is the count of the current segment, so it can change whenever the clock moves. The
    // list itself is not checked here.
    return (int)segment_read(&k, &q, segment_find(&k, &q, c->time)).clip_count;
}

/* The first key of the clip's named cue list inside [a, b]. */
static float clip_cue(const Block *k, uint64_t clip, const char *name, float a, float b)
{
    // The clip holds its cue list count at 22 and their offset at 28. A list entry has the name at
    // 0, the key count at 4 and the keys at 8; a key is a time followed by its value. A result of
    // 0 can mean no key in the window as well as unreadable data.
    uint32_t count = rd16(k, clip + 22);
    uint64_t lists = rd32(k, clip + 28);
    if (!block_fits(k, lists, (uint64_t)count * CUE_LIST_SIZE))
        return 0.0f;
    for (uint32_t i = 0; i < count; i++) {
        uint64_t e = lists + (uint64_t)i * CUE_LIST_SIZE;
        const char *cue = block_name(k, rd32(k, e));
        if (!cue)
            return 0.0f;
        if (strcmp(cue, name) != 0)
            continue;
        uint32_t keys = rd16(k, e + 4);
        uint64_t at = rd32(k, e + 8);
        if (!block_fits(k, at, (uint64_t)keys * CUE_KEY_SIZE))
            return 0.0f;
        for (uint32_t j = 0; j < keys; j++) {
            float t = rdf(k, at + (uint64_t)j * CUE_KEY_SIZE);
            // Both ends are inclusive, so a key lying on the border of two adjoining windows is
            // reported in both.
            if (a <= t && t <= b)
                return rdf(k, at + (uint64_t)j * CUE_KEY_SIZE + 4);
        }
        return 0.0f;
    }
    return 0.0f;
}

/* The sum over the segment's clips of their cue values for [a, b] in
 * sequence time. */
static float segment_cue(const Block *k, int32_t object, const Segment *s, const char *name, float a, float b)
{
    if (!block_fits(k, s->list, (uint64_t)s->clip_count * 2))
        return 0.0f;
    float sum = 0.0f;
    for (uint32_t i = 0; i < s->clip_count; i++) {
        int32_t index = (int16_t)rd16(k, s->list + (uint64_t)i * 2);
        uint64_t clip;
        // Clips that cannot be resolved are skipped rather than failing the sum. The window is
        // shifted into clip time: with start 10 and clip_start 2, 11 to 12 becomes 3 to 4.
        if (index >= 0 && record_at(k, object, 0, index, &clip))
            sum += clip_cue(k, clip, name, a - s->start + s->clip_start, b - s->start + s->clip_start);
    }
    return sum;
}

// Splits the step from f to g into windows inside segments. The case depends on whether both times
// lie in the same segment, on their order and on the segment's direction.
static float sequence_cue(const Block *k, const MotionChannel *c, const Sequence *q, const char *name, float f,
                          float g, float w)
{
    uint32_t qi = segment_find(k, q, f), ri = segment_find(k, q, g);
    Segment qs = segment_read(k, q, qi);
    float qe = qs.start + qs.length;
    if (qi == ri) {
        // The clock looped within the segment: with bounds 10 and 14, a step from 13 to 11 covers
        // 13 to 14 and 10 to 11. In a reversed segment the two window shapes change places.
        if (g < f && !qs.reverse)
            return segment_cue(k, c->object, &qs, name, qs.start, g) + segment_cue(k, c->object, &qs, name, f, qe);
        if (g < f)
            return segment_cue(k, c->object, &qs, name, g, f);
        if (qs.reverse)
            return segment_cue(k, c->object, &qs, name, qs.start, f) + segment_cue(k, c->object, &qs, name, g, qe);
        return segment_cue(k, c->object, &qs, name, f, g);
    }
    Segment rs = segment_read(k, q, ri);
    float re = rs.start + rs.length;
    // After a change of segment each side looks at most w far. With segments 0 to 10 and 10 to 20,
    // f = 9.5, g = 10.3 and w = 1, the windows are 9.5 to 10 and 10 to 10.3. Segments jumped over
    // in between add nothing.
    float first = qs.reverse ? segment_cue(k, c->object, &qs, name, fmaxf(f - w, qs.start), f)
                             : segment_cue(k, c->object, &qs, name, f, fminf(f + w, qe));
    float second = rs.reverse ? segment_cue(k, c->object, &rs, name, g, fminf(g + w, re))
                              : segment_cue(k, c->object, &rs, name, fmaxf(g - w, rs.start), g);
    return first + second;
}

// Works from the two times given, not from the channel's clock. For a plain clip the width is
// unused, and a from later than to matches no key and gives 0.
float cam_motion_cue_between(const MotionSet *set, int32_t channel, const char *name, float from, float to,
                             float width)
{
    Block k;
    const MotionChannel *c = set_channel(set, channel, 1, &k);
    if (!c || !name || !isfinite(from) || !isfinite(to) || !isfinite(width))
        return 0.0f;
    int round = pit_round_zero();
    float value = 0.0f;
    uint64_t clip;
    Sequence q;
    if (c->clip >= 0) {
        if (record_at(&k, c->object, 0, c->clip, &clip))
            value = clip_cue(&k, clip, name, from, to);
    } else if (channel_sequence(&k, c, &q)) {
        value = sequence_cue(&k, c, &q, name, from, to, width);
    }
    pit_round_restore(round);
    return value;
}

const uint8_t *cam_motion_get_section(const MotionSet *set, int32_t section, uint64_t *size)
{
    // Needs a package: a set opened on a bare block has no such sections. The pointer returned
    // leads into the shared copy and is valid until the last set using it is destroyed.
    if (!set || !set->package || (section != 0 && section != 1) || !size)
        return NULL;
    const MotionPackage *p = set->package;
    // Sections 0 and 1 are the package's third and fourth offsets, at bytes 12 and 16.
    uint64_t at = plat_read_u32le(p->bytes + 12 + 4 * section);
    if (!plat_range_ok(p->size, at, 20))
        return NULL;
    // The length comes from the section's own header at 16, hence the 20 bytes proven above, and
    // is itself tested against the package before it is handed out.
    uint64_t length = plat_read_u32le(p->bytes + at + 16);
    if (!plat_range_ok(p->size, at, length))
        return NULL;
    *size = length;
    return p->bytes + at;
}
