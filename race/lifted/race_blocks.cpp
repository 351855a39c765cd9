/*
 * race_blocks.cpp: the career's races as prepared blocks, from the game's
 * own database: the RACE row of the event (with the game's fallback
 * prefixes), its course label, and the entry cars of its RACES list, for
 * a career event, a championship round (first, later or restored from a
 * saved context) and a licence test or mission. Also the event random
 * state read from the game image and the codes of championship rounds.
 */
#include "race/lifted/race_career.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_session_local.h"

namespace {

// The .idi files turn labels into ids and back, and the .dbt holds the rows themselves. A race is
// found through RACE.idi and RACE.dbt; COURSE.idi then names the course whose id the row carries.
const char kRaceIndex[] = DB_SPEC_DEFAULT_ROOT "/RACE.idi";
const char kRaceTable[] = DB_SPEC_DEFAULT_ROOT "/RACE.dbt";
const char kCourseIndex[] = DB_SPEC_DEFAULT_ROOT "/COURSE.idi";

// These four bytes only have to be present in the game image; their value is not read. The state
// handed out is the constant below.
const uint32_t kEventRngAddress = 0x621AE8u;
const uint32_t kEventRngSeed = 0x12345678u;
const int32_t kRacesEntriesMax = 256;
// The buffer for an ENEMY_CARS row may be larger than the row; a row narrower than the minimum is
// refused.
const uint32_t kEnemyRowCapacity = 32;
const uint32_t kEnemyRowMin = 24;
const int kRowEntries = 62;
const int kRowLaps = 67;

/* Context offsets. */
const int kContextActive = 32;
// Rounds count from 0 here, while the code's last two digits count from 1. The championship code
// fills bytes 0 to 31, before these flags.
const int kContextRound = 33;
const int kContextLastRound = 34;
// Entry i starts at 40 + 16 * i, with an 8-byte key and then a 4-byte paint. The 136-byte context
// has room for entries 0 to 5.
const int kContextEntries = 40;

/* A file of the volume, freed with the object. */
struct VolumeFile {
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    VolumeFile() = default;
    // Meant for one load per object: a second one would overwrite `bytes` without freeing the
    // first buffer. A failed read leaves null and size 0, so size checks refuse it too.
    void load(DiscVolume *volume, const char *path)
    {
        bytes = volume ? (uint8_t *)disc_read_file(volume, path, &size) : nullptr;
        if (!bytes)
            size = 0;
    }
    ~VolumeFile() { free(bytes); }
    // A copy would free the same buffer a second time.
    VolumeFile(const VolumeFile &) = delete;
    VolumeFile &operator=(const VolumeFile &) = delete;
};

/* The volume, the database files a race block reads, and the spec
 * database when opened; all released with the object. */
struct RaceFiles {
    DiscVolume *volume = nullptr;
    SpecDb *db = nullptr;
    VolumeFile race_idi, race_dbt, course_idi;

    // A constructor has no result, so failure shows as a null `volume`, and the tables stay empty.
    // Callers test `volume` or have_tables() before any lookup.
    explicit RaceFiles(const char *image_path)
    {
        const char *why = nullptr;
        volume = disc_open_volume(image_path, &why);
        if (!volume)
            return;
        race_idi.load(volume, kRaceIndex);
        race_dbt.load(volume, kRaceTable);
        course_idi.load(volume, kCourseIndex);
    }
    ~RaceFiles()
    {
        // The database was opened over the volume, so it is closed first. The file buffers are
        // separate and go afterwards with their members.
        db_specdb_close(db);
        disc_close_volume(volume);
    }
    RaceFiles(const RaceFiles &) = delete;
    RaceFiles &operator=(const RaceFiles &) = delete;

    int have_tables() const { return volume && race_idi.bytes && race_dbt.bytes && course_idi.bytes; }
    // Opens the database on the first call and keeps it for later ones. enemy_car() reads through
    // `db`, so this has to succeed before it.
    int open_db()
    {
        if (!db && volume)
            db = db_specdb_open(volume, nullptr);
        return db != nullptr;
    }
    int find_row(const char *prefixes, const char *code, uint8_t row[RACE_ROW_SIZE]) const
    {
        return db_find_race_row(prefixes, race_idi.bytes, race_idi.size, race_dbt.bytes, race_dbt.size, code,
                                nullptr, row);
    }
    /* The course label of a row, shorter than 32 characters. */
    const char *course_label(const uint8_t row[RACE_ROW_SIZE]) const
    {
        // The row's first two bytes are the course id. A label too long for the request's field
        // counts as missing, so the later copy cannot cut it short.
        const char *label = db_id_to_label(course_idi.bytes, course_idi.size, plat_read_u16le(row));
        return label && strlen(label) < sizeof(((RaceRequest *)0)->course) ? label : nullptr;
    }
    int race_id(const char *code, uint32_t *id) const
    {
        // Looks up this exact label without trying prefixes; the examination builder adds them
        // itself.
        return db_label_to_id(race_idi.bytes, race_idi.size, code, id);
    }
    /* The RACES list of a race id, held by `out`. */
    void races_list(uint32_t id, VolumeFile *out) const
    {
        char path[96];
        // The file name is the 64-bit key in 16 upper-case hex digits, table number in the high
        // half and race id in the low. Id 0x1A gives a name ending in 0000001A.
        snprintf(path, sizeof path, DB_SPEC_DEFAULT_ROOT "/RACES/%016llX",
                 (unsigned long long)((uint64_t)SPEC_RACE << 32 | id));
        out->load(volume, path);
    }
    /* The car id of an ENEMY_CARS key whose row is accepted. */
    int enemy_car(uint64_t key, uint32_t *car) const
    {
        // A key holds its table in the high 32 bits and the row id in the low 32. Keys of another
        // table are refused, and `car` is written only on success.
        if ((key >> 32) != SPEC_ENEMY_CARS)
            return 0;
        uint8_t row[kEnemyRowCapacity] = {};
        int32_t width = db_specdb_row(db, SPEC_ENEMY_CARS, (uint32_t)key, 0, row, sizeof row);
        if (width < (int32_t)kEnemyRowMin)
            return 0;
        // The row starts with the 64-bit id of the underlying car. Requests store 32-bit codes, so
        // an id with high bits set is refused rather than cut.
        uint64_t generic = plat_read_u64le(row);
        if (generic >> 32)
            return 0;
        *car = (uint32_t)generic;
        return 1;
    }
};

/* A RACES list's entry count when the list holds that many entries
 * (1 ... 256), else 0. */
int32_t races_count(const VolumeFile &list, uint64_t minimum)
{
    // `minimum` must be at least 8, the size of the list's header, or the subtraction below would
    // wrap around.
    if (!list.bytes || list.size < minimum)
        return 0;
    uint32_t n = plat_read_u32le(list.bytes);
    // Entries take 16 bytes after the 8-byte header. A file of 104 bytes has room for (104 - 8) /
    // 16 = 6, so a count of 7 gives 0.
    if (n < 1 || n > (uint32_t)kRacesEntriesMax || n > (list.size - 8) / 16)
        return 0;
    return (int32_t)n;
}

// `k` is not checked here and must be below the list's count. For k = 2 the key is at byte 40 and
// the paint at byte 48.
uint64_t races_key(const VolumeFile &list, int32_t k) { return plat_read_u64le(list.bytes + 8 + 16 * k); }
uint64_t races_paint(const VolumeFile &list, int32_t k) { return plat_read_u64le(list.bytes + 16 + 16 * k); }

/* The round count of a championship code: its characters at len - 4 and
 * len - 3 as two digits; 0 for an invalid code. The code is read from at
 * most `limit` bytes. */
int32_t championship_rounds(const char *code, size_t limit)
{
    if (!code)
        return 0;
    size_t length = strnlen(code, limit);
    // At most 31 characters, so that a round code of the same length still fits 32 bytes with its
    // NUL.
    if (length < 4 || length > 31)
        return 0;
    char tens = code[length - 4], units = code[length - 3];
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return 0;
    // "abc0501" has '0' and '5' in these places, which makes 5 rounds; its last "01" is the round
    // number. "00" yields 0 and so counts as invalid.
    return (tens - '0') * 10 + (units - '0');
}

void make_round_code(const char *code, size_t length, int32_t round, char out[32])
{
    // Replaces the last two characters: "abc0501" with round 1 becomes "abc0502". Callers have
    // checked the code with championship_rounds(), so the length is at least 4 and round + 1 is at
    // most 99, two digits.
    snprintf(out, 32, "%.*s%02d", (int)(length - 2), code, (int)(round + 1));
}

void fail_event(RaceBlock *out, const char *code, const char *reason, char *msg, size_t size)
{
    // The whole block is zeroed, so a caller cannot take a half-built race for a usable one.
    if (out)
        memset(out, 0, sizeof *out);
    race_message(msg, size, "cannot prepare career event %s: %s", code ? code : "(missing)", reason);
}

/* Clears what the examination builder fills: the request, the row and
 * the label. */
void clear_examination(RaceBlock *out)
{
    memset(&out->request, 0, sizeof out->request);
    memset(out->race_row, 0, sizeof out->race_row);
    // The tail is a union, so this clears just the label's bytes; the rest of a car record left
    // there stays.
    memset(out->tail.label, 0, sizeof out->tail.label);
}

// Returns 0 so that the builder can fail in a single return statement.
int fail_examination(RaceBlock *out, int mission, const char *label, const char *reason, char *msg, size_t size)
{
    if (out)
        clear_examination(out);
    race_message(msg, size, "cannot prepare %s %s: %s", mission ? "mission" : "licence", label ? label : "",
                 reason);
    return 0;
}

} // namespace

int race_init_event_rng(const char *image_path, uint32_t *state)
{
    if (!image_path || !state)
        return 0;
    uint64_t size = 0;
    uint8_t *image = core_read_image(image_path, &size);
    int found = image && core_find_guest_bytes(image, size, kEventRngAddress, 4) != nullptr;
    free(image);
    if (found)
        *state = kEventRngSeed;
    return found;
}

int race_next_round_code(const char *code, int32_t round, char out[32], int32_t *round_count)
{
    int32_t rounds = championship_rounds(code, 32);
    // `round` counts from 0. With 5 rounds, 0 to 4 are accepted and 5 ends the championship with
    // 0.
    if (rounds == 0 || round < 0 || round >= rounds || !out)
        return 0;
    make_round_code(code, strlen(code), round, out);
    if (round_count)
        *round_count = rounds;
    return 1;
}

int race_prepare_event_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *code,
                             const FullCarRecord *car, int championship, uint32_t *rng_state, char *msg,
                             size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!out || !image_path || !prefixes || !code || !car || !rng_state) {
        fail_event(out, code, "arguments", msg, size);
        return 0;
    }
    // The block is wiped before `car` is read, so `car` and `code` must not point into it.
    memset(out, 0, sizeof *out);
    CarSetupSlot setup;
    // The setup starts with the car's 64-bit id, and a request can hold only its low half, so an
    // id with high bits set is refused.
    if (!race_copy_current_setup(car, &setup) || plat_read_u64le(setup.bytes) >> 32) {
        fail_event(out, code, "owned setup", msg, size);
        return 0;
    }
    RaceFiles files(image_path);
    if (!files.volume) {
        fail_event(out, code, "disc", msg, size);
        return 0;
    }
    uint32_t race_id = 0;
    if (!files.have_tables() || !files.find_row(prefixes, code, out->race_row) || !files.race_id(code, &race_id)) {
        fail_event(out, code, "race lookup", msg, size);
        return 0;
    }
    const char *course = files.course_label(out->race_row);
    // The entry count includes the player's car. A count of 1 is allowed and asks for no
    // opponents.
    int32_t entries = game_race_row_value(out->race_row, 15);
    if (!course || entries < 1 || entries > RACE_OFFICIAL_MAX) {
        fail_event(out, code, "course or entry count", msg, size);
        return 0;
    }
    RaceRequest *r = &out->request;
    snprintf(r->course, sizeof r->course, "%s", course);
    r->official_count = entries;
    r->car_code[0] = (uint32_t)plat_read_u64le(setup.bytes);
    out->tail.car = *car;
    // The request points into its own block here and at the row below. After a bytewise copy of
    // the block, both pointers would still lead to the old one.
    r->owned_car[0] = &out->tail.car;
    r->race_row = out->race_row;
    r->championship = championship != 0;
    // Keeps the caller's pointer, so the state must live as long as the request is used.
    r->rng_state = rng_state;

    VolumeFile list;
    files.races_list(race_id, &list);
    int32_t n = races_count(list, 8);
    if (n == 0) {
        fail_event(out, code, "RACES list", msg, size);
        return 0;
    }
    uint8_t occupancy[kRacesEntriesMax] = {};
    int32_t picks[RACE_OFFICIAL_MAX] = {};
    // The draw works on a local copy that is written back after the last car is resolved. A retry
    // after a failure therefore starts from the same state.
    int32_t state = (int32_t)*rng_state;
    int picked;
    {
        RaceFpuScope fpu;
        fpu.enter();
        // With 6 entries this draws 5 list positions; picks[0] belongs to car 1, as car 0 is the
        // player's.
        picked = race_pick_opponent_slots(occupancy, n, entries - 1, &state, picks);
    }
    if (!picked) {
        fail_event(out, code, "opponent selection", msg, size);
        return 0;
    }
    if (!files.open_db()) {
        fail_event(out, code, "prepared car table", msg, size);
        return 0;
    }
    for (int32_t i = 1; i < entries; i++) {
        int32_t k = picks[i - 1];
        uint64_t key = races_key(list, k);
        if (!files.enemy_car(key, &r->car_code[i])) {
            fail_event(out, code, "prepared car table", msg, size);
            return 0;
        }
        // Both forms are kept: car_code holds the underlying car, tuned_entry the ENEMY_CARS key
        // it came from.
        r->tuned_entry[i] = key;
        r->entry_paint[i] = races_paint(list, k);
    }
    *rng_state = (uint32_t)state;
    return 1;
}

int race_load_championship_round(RaceBlock *out, const char *image_path, const char *prefixes,
                                 const char *round_code, const RaceRequest *first, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    RaceFiles files(image_path);
    const char *course = nullptr;
    // The order matters: the tables are checked before the lookup, and `out` before its row is
    // written. The new row must ask for as many cars as the first round had, because those cars
    // are reused. A failure here leaves the request as it was, though the row may already be
    // replaced.
    int ok = files.have_tables() && out && first && round_code &&
             files.find_row(prefixes, round_code, out->race_row) && (course = files.course_label(out->race_row)) &&
             game_race_row_value(out->race_row, 15) == first->official_count;
    if (!ok) {
        race_message(msg, size, "Cannot load championship round %s", round_code ? round_code : "");
        return 0;
    }
    // `first` may be this block's own request, which then moves on in place. Copied from another
    // block, owned_car[0] still points at that block's car, so that block must live on or the
    // pointer be set anew.
    if (first != &out->request)
        out->request = *first;
    snprintf(out->request.course, sizeof out->request.course, "%s", course);
    // The copied pointer would still lead to the first round's row.
    out->request.race_row = out->race_row;
    out->request.championship = 1;
    return 1;
}

int race_restore_championship_block(RaceBlock *out, const char *image_path, const char *prefixes,
                                    const uint8_t context[RACE_CHAMPIONSHIP_CONTEXT_SIZE], const FullCarRecord *car,
                                    uint32_t *rng_state, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!out || !context || !car || !rng_state || !context[kContextActive])
        return 0;
    /* the code comes from a save: without a NUL in its 32 bytes it is
     * no code */
    const char *code = (const char *)context;
    size_t length = strnlen(code, 32);
    int32_t rounds = length < 32 ? championship_rounds(code, 32) : 0;
    int32_t round = context[kContextRound];
    CarSetupSlot setup;
    // The stored last round must agree with the code: 5 rounds need a 4 in that byte and a current
    // round of 0 to 4. These refusals leave the message empty.
    if (rounds == 0 || round >= rounds || context[kContextLastRound] != rounds - 1 ||
        !race_copy_current_setup(car, &setup))
        return 0;

    RaceRequest first;
    memset(&first, 0, sizeof first);
    // A saved context describes a full field, so the load below refuses a round whose row asks for
    // another number.
    first.official_count = RACE_OFFICIAL_MAX;
    first.car_code[0] = (uint32_t)plat_read_u64le(setup.bytes);
    first.championship = 1;
    first.rng_state = rng_state;
    int ok = 1;
    {
        // The inner block closes this volume before race_load_championship_round() opens the disc
        // again.
        RaceFiles files(image_path);
        ok = files.open_db();
        // Entry 0 is skipped: the player's car comes from `car`, not from the context.
        for (int i = 1; ok && i < RACE_OFFICIAL_MAX; i++) {
            uint64_t key = plat_read_u64le(context + kContextEntries + 16 * i);
            ok = files.enemy_car(key, &first.car_code[i]);
            first.tuned_entry[i] = key;
            // The saved paint is a signed 32-bit number one below the request's: -1 becomes 0 and
            // 4 becomes 5. Widening with the sign first keeps -1 from turning into 0x100000000.
            first.entry_paint[i] = (uint64_t)((int64_t)(int32_t)plat_read_u32le(context + kContextEntries + 8 + 16 * i) + 1);
        }
    }
    char round_code[32];
    make_round_code(code, length, round, round_code);
    if (!ok || !race_load_championship_round(out, image_path, prefixes, round_code, &first, msg, size)) {
        race_message(msg, size, "Cannot restore championship %s", code);
        return 0;
    }
    // The load leaves the tail alone and `first` has no owned car, so both are filled in
    // afterwards.
    out->tail.car = *car;
    out->request.owned_car[0] = &out->tail.car;
    return 1;
}

int race_prepare_examination_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *label,
                                   int mission, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    size_t length = label ? strnlen(label, RACE_EXAM_LABEL_SIZE) : 0;
    // A label with no NUL in its 32 bytes is refused, and is not passed on for the message, which
    // would read past its end.
    if (!out || !image_path || !prefixes || length < 1 || length >= RACE_EXAM_LABEL_SIZE)
        return fail_examination(out, mission, length < RACE_EXAM_LABEL_SIZE ? label : nullptr, "arguments", msg,
                                size);
    // This also wipes the tail's label, so `label` must not point into the block.
    clear_examination(out);
    RaceFiles files(image_path);
    if (!files.volume)
        return fail_examination(out, mission, label, "disc", msg, size);
    if (!files.have_tables() || !files.find_row(prefixes, label, out->race_row))
        return fail_examination(out, mission, label, "RACE row", msg, size);
    uint32_t race_id = 0;
    if (!files.race_id(label, &race_id)) {
        int found = 0;
        for (int p = 0; p < 2 && !found; p++) {
            char candidate[80];
            uint8_t row[256];
            // `prefixes` holds two two-character prefixes with one character between them. For
            // "p1,p2" and label "abc" this tries "p1abc", then "p2abc", and takes the first with a
            // full RACE row.
            snprintf(candidate, sizeof candidate, "%.2s%s", prefixes + 3 * p, label);
            found = files.race_id(candidate, &race_id) &&
                    db_row_by_id(files.race_dbt.bytes, files.race_dbt.size, race_id, row, sizeof row) ==
                        RACE_ROW_SIZE;
        }
        if (!found)
            return fail_examination(out, mission, label, "RACE row", msg, size);
    }
    const char *course = files.course_label(out->race_row);
    if (!course)
        return fail_examination(out, mission, label, "COURSE label", msg, size);

    VolumeFile list;
    files.races_list(race_id, &list);
    if (!list.bytes || list.size < 24 || plat_read_u32le(list.bytes) == 0)
        return fail_examination(out, mission, label, "examination car", msg, size);
    int index = race_licence_index(label);
    // Indexes 4, 9 and 14 of each group of 16 up to 63 get the full field, such as 20 (20 % 16 =
    // 4). An unknown label gives -1 and stays an ordinary test.
    int six = !mission && index >= 0 && index <= 63 && (index % 16 == 4 || index % 16 == 9 || index % 16 == 14);
    int32_t maximum = mission || six ? RACE_OFFICIAL_MAX : 2;
    // The row's count is capped: a row with 6 entries gives an ordinary licence test 2 cars.
    int32_t entries = out->race_row[kRowEntries] < maximum ? out->race_row[kRowEntries] : maximum;
    uint32_t count = plat_read_u32le(list.bytes);
    if (entries == 0 || count > (list.size - 8) / 16 || !files.open_db())
        return fail_examination(out, mission, label, "examination car", msg, size);

    RaceRequest *r = &out->request;
    r->official_count = entries;
    r->exam_kind = mission ? 3 : six ? 2 : 1;
    r->assist_asm = 1;
    r->assist_tcs = 1;
    for (int32_t j = 0; j < entries; j++) {
        // Missions and full-field tests give each car its own list entry; an ordinary test uses
        // entry 0 for both. A list that is too short repeats its last entry: with 3 entries, car 4
        // gets entry 2.
        int32_t k = mission || six ? j : 0;
        if ((uint32_t)k >= count)
            k = (int32_t)count - 1;
        uint64_t key = races_key(list, k);
        r->entry_paint[j] = races_paint(list, k);
        if ((key >> 32) == SPEC_ENEMY_CARS) {
            if (!files.enemy_car(key, &r->car_code[j]))
                return fail_examination(out, mission, label, "examination car", msg, size);
            r->tuned_entry[j] = key;
        } else if ((key >> 32) == SPEC_GENERIC_CAR) {
            // A plain car key carries the car code itself; tuned_entry stays 0 from the clearing
            // above.
            r->car_code[j] = (uint32_t)key;
        } else {
            return fail_examination(out, mission, label, "examination car", msg, size);
        }
    }
    r->race_row = out->race_row;
    r->laps = out->race_row[kRowLaps];
    snprintf(r->course, sizeof r->course, "%s", course);
    snprintf(out->tail.label, sizeof out->tail.label, "%s", label);
    snprintf(r->exam_label, sizeof r->exam_label, "%s", label);
    return 1;
}

int race_prepare_licence_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *label,
                               char *msg, size_t size)
{
    return race_prepare_examination_block(out, image_path, prefixes, label, 0, msg, size);
}

int race_prepare_mission_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *label,
                               char *msg, size_t size)
{
    return race_prepare_examination_block(out, image_path, prefixes, label, 1, msg, size);
}
