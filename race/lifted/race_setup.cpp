/*
 * race_setup.cpp: the race's set-up in the game's own records, first
 * phase (before the course is loaded): the fixed records of every race,
 * the race row and the examinations' rules, the course id, the player's
 * driving options, the mode code and the spectator words. The cars'
 * setups are the second phase (race_setup_cars.inc). Also the tyre pick of a
 * request's tyre choice.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "platform/host/host.h"
#include "race/lifted/race_session_local.h"
#include "sim/car/car_params_layout.h"

namespace {

/* Fixed game words every race start writes; their meaning is the game's. */
#define GUEST_ECONOMY_UNIT 0x6244E8u   /* 1: the fuel economy shown in US miles per gallon */
#define GUEST_RANDOM_STATE 0x874D50u   /* the cars' random generator, seeded */
#define GUEST_RANDOM_SEED 0xBA8350BDu
#define GUEST_WORD_A46A94 0xA46A94u
#define GUEST_COURSE_DATA_LINK (RACE_GUEST_COURSE + 4u)
#define RACE_DEFAULT_COURSE_ID 10u
#define RACE_COURSE_INDEX "/specdb/VX8_US2560/COURSE.idi"
/* The mode handlers and mode numbers the set-up chooses. */
#define MODE_HANDLER_SPLIT 0x676C48u
#define MODE_HANDLER_TIME_TRIAL 0x680140u
#define MODE_HANDLER_PRACTICE 0x67FC70u
#define MODE_HANDLER_MACHINE_TEST 0x680EE0u
#define MODE_HANDLER_MISSION 0x6815E0u
#define MODE_HANDLER_LICENCE_SIX 0x683C20u
#define MODE_HANDLER_LICENCE 0x6807A8u
#define MODE_HANDLER_CHAMPIONSHIP 0x684BF0u
#define MODE_HANDLER_EVENT 0x684678u
// Byte offsets into a race row. Each is read as one unsigned byte, so the entry count and the laps
// are 0 to 255.
#define RACE_ROW_OFFICIAL_COUNT 0x3Eu
#define RACE_ROW_LAPS 0x43u
#define LICENCE_DRIVER_WORD 0x100u

/* A write of the set-up's table: where, when and what. */
enum SetupWhen : uint8_t { ALWAYS, TIME_TRIAL_OR_SPLIT, SPLIT, TIME_TRIAL };
// The first two targets take a row's address as a guest address; the last two take it as an offset
// inside a car's entry, which kRaceGuestEntries locates.
enum SetupTarget : uint8_t {
    AT_ADDRESS,       /* the guest address itself */
    AT_EACH_SLOT,     /* address + 4 i for every official car i */
    AT_EACH_ENTRY,    /* entry i + address for every official car i */
    AT_ENTRY_1,       /* entry 1 + address */
};
// CONSTANT alone reads the row's constant field. The other values are worked out from the request
// by value_of, so their rows carry 0 there.
enum SetupValue : uint8_t {
    CONSTANT,
    LAPS,             /* the request's laps, 2 below 1 */
    OFFICIAL_COUNT,
    ENTRY_ADDRESS,    /* entry i */
    DRIVER,           /* car 0 the player's driver, then the ghost's or the computer's */
    FOLLOW_INDEX,     /* the car this one is placed behind */
    SPLIT_BOOST,
    SPLIT_HANDICAP,
    SPLIT_DAMAGE,
};
// The width is in bytes, 1 or 4. A new row must stand after every row it is meant to override,
// since nothing else settles which write wins.
struct SetupWrite {
    SetupWhen when;
    SetupTarget target;
    SetupValue value;
    uint8_t width;
    uint32_t address;
    uint32_t constant;
};

#define CTX(offset) (RACE_GUEST_CONTEXT + (offset))
#define MODE(offset) (RACE_GUEST_MODE_OBJECT + (offset))
#define RACE(offset) (RACE_GUEST_RACE + (offset))

/* In the game's order: later rows override earlier ones. */
const SetupWrite kSetupWrites[] = {
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, GUEST_ECONOMY_UNIT, 1},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, GUEST_RANDOM_STATE, GUEST_RANDOM_SEED},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, GUEST_WORD_A46A94, 0x687FF0u},
    {ALWAYS, AT_ADDRESS, LAPS, 4, CTX(GUEST_CONTEXT_LAPS), 0},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, CTX(GUEST_CONTEXT_CAR_LIST), RACE_GUEST_CAR_LIST},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, CTX(GUEST_CONTEXT_SETTINGS), RACE_GUEST_SETTINGS},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, CTX(GUEST_CONTEXT_COURSE_ID), RACE_DEFAULT_COURSE_ID},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, CTX(GUEST_CONTEXT_COURSE), RACE_GUEST_COURSE},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, CTX(GUEST_CONTEXT_MODE_OBJECT), RACE_GUEST_MODE_OBJECT},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, MODE(GUEST_MODE_VTABLE), RACE_MODE_HANDLER_ORDINARY},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, MODE(GUEST_MODE_RACE), RACE_GUEST_RACE},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, MODE(GUEST_MODE_NUMBER), 1},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, GUEST_COURSE_DATA_LINK, RACE_GUEST_COURSE_FILE},
    {ALWAYS, AT_ADDRESS, CONSTANT, 1, RACE(RACE_SETUP_MARK.offset), 0xFF},
    {ALWAYS, AT_ADDRESS, CONSTANT, 1, RACE_GUEST_SETTINGS + RACE_SETTINGS_MARK, 2},
    {ALWAYS, AT_ADDRESS, OFFICIAL_COUNT, 4, RACE_GUEST_CAR_LIST + GUEST_CAR_LIST_COUNT, 0},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, RACE_GUEST_CAR_LIST + GUEST_CAR_LIST_ENTRIES, RACE_GUEST_ENTRY_ARRAY},
    {ALWAYS, AT_EACH_SLOT, ENTRY_ADDRESS, 4, RACE_GUEST_ENTRY_ARRAY, 0},
    {ALWAYS, AT_EACH_ENTRY, DRIVER, 4, GUEST_ENTRY_DRIVER, 0},
    {ALWAYS, AT_EACH_ENTRY, FOLLOW_INDEX, 4, GUEST_ENTRY_FOLLOW_INDEX, 0},
    {ALWAYS, AT_EACH_ENTRY, CONSTANT, 4, GUEST_ENTRY_OFFICIAL, 1},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, RACE_GUEST_PLAYER_DRIVER + RACE_DRIVER_CLASS_WORD, GUEST_DRIVER_CLASS},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, RACE_GUEST_PLAYER_DRIVER + RACE_DRIVER_ON_WORD, 1},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, GUEST_COMPUTER_DRIVER + RACE_DRIVER_CLASS_WORD, GUEST_DRIVER_CLASS},
    {TIME_TRIAL_OR_SPLIT, AT_ADDRESS, CONSTANT, 4, RACE_GUEST_SECOND_DRIVER + RACE_DRIVER_CLASS_WORD,
     GUEST_DRIVER_CLASS},
    {TIME_TRIAL_OR_SPLIT, AT_ADDRESS, CONSTANT, 4, RACE_GUEST_SECOND_DRIVER + RACE_DRIVER_ON_WORD, 1},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, RACE(RACE_CONTEXT.offset), RACE_GUEST_CONTEXT},
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, RACE(RACE_MODE_CLASS.offset), RACE_CLASS_ORDINARY},
    /* a word: its first byte is the empty-tank rule the race reads */
    {ALWAYS, AT_ADDRESS, CONSTANT, 4, RACE(RACE_LIMIT_EMPTY_TANK.offset), 80},
    {ALWAYS, AT_ADDRESS, OFFICIAL_COUNT, 4, RACE(RACE_CAR_COUNT.offset), 0},
    {SPLIT, AT_ADDRESS, CONSTANT, 4, RACE(RACE_MODE_CLASS.offset), RACE_CLASS_SPLIT},
    {SPLIT, AT_ADDRESS, CONSTANT, 4, MODE(GUEST_MODE_VTABLE), MODE_HANDLER_SPLIT},
    {SPLIT, AT_ENTRY_1, CONSTANT, 4, GUEST_ENTRY_DRIVER, RACE_GUEST_SECOND_DRIVER},
    {SPLIT, AT_ADDRESS, SPLIT_BOOST, 4, CTX(GUEST_CONTEXT_SPLIT_BOOST), 0},
    {SPLIT, AT_ADDRESS, SPLIT_HANDICAP, 4, CTX(GUEST_CONTEXT_SPLIT_HANDICAP), 0},
    {SPLIT, AT_ADDRESS, SPLIT_DAMAGE, 4, CTX(GUEST_CONTEXT_SPLIT_TYRE_DAMAGE), 0},
    {TIME_TRIAL, AT_ADDRESS, CONSTANT, 4, RACE(RACE_MODE_CLASS.offset), RACE_CLASS_TIME_TRIAL},
    {TIME_TRIAL, AT_ADDRESS, CONSTANT, 4, MODE(GUEST_MODE_VTABLE), MODE_HANDLER_TIME_TRIAL},
    {TIME_TRIAL, AT_ADDRESS, CONSTANT, 4, MODE(GUEST_MODE_NUMBER), 2},
    {TIME_TRIAL, AT_ADDRESS, CONSTANT, 4, RACE(RACE_LIMIT_EMPTY_TANK.offset), 0},
};

// If a request sets both the split battle and the time trial, both groups of rows are written, and
// the time trial's class and handler win because they stand later in the table.
bool applies(SetupWhen when, const RaceRequest *r)
{
    switch (when) {
    case ALWAYS:
        return true;
    case TIME_TRIAL_OR_SPLIT:
        return r->time_trial || r->split_battle;
    case SPLIT:
        return r->split_battle;
    case TIME_TRIAL:
        return r->time_trial;
    }
    return false;
}

// The index i matters only for the per-car values. Rows with a single address pass 0, and
// AT_ENTRY_1 passes 1.
uint32_t value_of(const SetupWrite &w, const RaceRequest *r, int32_t i)
{
    int32_t n = r->official_count;
    switch (w.value) {
    case CONSTANT:
        return w.constant;
    case LAPS:
        // A request for 0 laps gives 2 and one for 5 stays 5. When the request has a race row,
        // write_event replaces this with the row's own laps.
        return (uint32_t)(r->laps < 1 ? 2 : r->laps);
    case OFFICIAL_COUNT:
        return (uint32_t)n;
    case ENTRY_ADDRESS:
        return kRaceGuestEntries[i];
    case DRIVER:
        // All the computer's cars share one driver record: with three cars in an ordinary race,
        // car 0 gets the player's and cars 1 and 2 the same computer driver.
        return i == 0 ? RACE_GUEST_PLAYER_DRIVER : r->time_trial ? RACE_GUEST_SECOND_DRIVER : GUEST_COMPUTER_DRIVER;
    case FOLLOW_INDEX:
        // Outside a time trial the cars form a ring. With four of them, car 0 follows 3, car 1
        // follows 0, car 2 follows 1 and car 3 follows 2; a lone car follows itself.
        return r->time_trial ? 0u : i == 0 ? (uint32_t)(n - 1) : (uint32_t)(i - 1);
    case SPLIT_BOOST:
        return (uint32_t)r->split_boost_level;
    case SPLIT_HANDICAP:
        return (uint32_t)r->split_handicap;
    case SPLIT_DAMAGE:
        return (uint32_t)r->split_tire_damage;
    }
    return 0;
}

// A width of 1 leaves the three bytes after the address alone, which the two mark rows need; any
// other width writes a whole word.
void put(uint32_t address, uint32_t value, uint8_t width)
{
    if (width == 1)
        guest_write_u8(address, (uint8_t)value);
    else
        guest_write_u32(address, value);
}

// Rows run strictly in table order, because several addresses are written twice, such as the mode
// class first as ordinary and then as split or time trial.
void write_table(const RaceRequest *r)
{
    for (const SetupWrite &w : kSetupWrites) {
        if (!applies(w.when, r))
            continue;
        switch (w.target) {
        case AT_ADDRESS:
            put(w.address, value_of(w, r, 0), w.width);
            break;
        case AT_EACH_SLOT:
            for (int32_t i = 0; i < r->official_count; i++)
                put(w.address + 4u * (uint32_t)i, value_of(w, r, i), w.width);
            break;
        case AT_EACH_ENTRY:
            for (int32_t i = 0; i < r->official_count; i++)
                put(kRaceGuestEntries[i] + w.address, value_of(w, r, i), w.width);
            break;
        case AT_ENTRY_1:
            // Entry 1 is written whatever the official count is; only the split battle's driver
            // row uses this target.
            put(kRaceGuestEntries[1] + w.address, value_of(w, r, 1), w.width);
            break;
        }
    }
}

/* A RACE row as the race-settings record and its conversion. */
void write_race_row(const uint8_t *row)
{
    // The row is kept twice: as it stands in the settings record, and converted in a record of its
    // own. The conversion is built in host memory first and then copied in.
    guest_copy_in(RACE_GUEST_SETTINGS, row, RACE_ROW_SIZE);
    uint8_t settings[RACE_SETTINGS_SIZE];
    race_row_to_guest_settings(row, settings);
    guest_copy_in(RACE_GUEST_CONVERSION, settings, sizeof settings);
}

/* The event's race row: its mode, its laps, an examination's entry count
 * and class. */
int write_event(const RaceRequest *r, char *msg, size_t size)
{
    // An imported row on its own fills only the settings records; the mode, laps and class stay as
    // the table left them. If there is a race row too, it is written second and replaces this one.
    if (r->imported_race_row)
        write_race_row(r->imported_race_row);
    // Having no race row is an ordinary case, not a failure, so the set-up goes on with the
    // table's values.
    if (!r->race_row)
        return 1;
    const uint8_t *row = r->race_row;
    write_race_row(row);
    // The examination kind is tested before the championship flag, so an examination keeps its own
    // handler even when both are set. The mode number below is chosen in the same order.
    uint32_t handler = r->exam_kind == 3   ? MODE_HANDLER_MISSION
                       : r->exam_kind == 2 ? MODE_HANDLER_LICENCE_SIX
                       : r->exam_kind == 1 ? MODE_HANDLER_LICENCE
                       : r->championship   ? MODE_HANDLER_CHAMPIONSHIP
                                           : MODE_HANDLER_EVENT;
    int32_t number = r->exam_kind == 3 ? 10 : r->exam_kind != 0 ? 3 : r->championship ? 14 : 13;
    guest_write_u32(MODE(GUEST_MODE_VTABLE), handler);
    guest_write_i32(MODE(GUEST_MODE_NUMBER), number);
    // The row's lap byte is stored as it stands, without the minimum that the LAPS value applies.
    guest_write_i32(CTX(GUEST_CONTEXT_LAPS), row[RACE_ROW_LAPS]);
    if (r->exam_kind == 0)
        return 1;
    // Kind 1 admits at most 2 cars, kinds 2 and 3 at most 6. A row count of 8 under kind 3 gives
    // 6, and the request must then have exactly 6 official cars.
    int32_t limit = r->exam_kind == 1 ? 2 : 6;
    int32_t allowed = row[RACE_ROW_OFFICIAL_COUNT] < limit ? row[RACE_ROW_OFFICIAL_COUNT] : limit;
    // By now the table and the row are already in guest memory, so a refusal leaves a partly
    // written set-up behind along with the message.
    if (r->official_count != allowed) {
        race_message(msg, size, "invalid licence entry count");
        return 0;
    }
    uint32_t cls = r->exam_kind == 3 ? RACE_CLASS_MISSION : r->exam_kind == 2 ? RACE_CLASS_LICENCE_SIX : RACE_CLASS_LICENCE;
    guest_set(RACE_GUEST_RACE, RACE_MODE_CLASS, cls);
    return 1;
}

/* The examinations' drivers: licence tests drive as 0x100 + car. */
void write_examination_drivers(const RaceRequest *r)
{
    // In kinds 2 and 3 only car 0 gets the licence driver word; the other cars get both aids and
    // the option flag switched on instead.
    if (r->exam_kind >= 2) {
        guest_write_u32(kRaceGuestEntries[0] + GUEST_ENTRY_DRIVER_WORD, LICENCE_DRIVER_WORD);
        for (int32_t i = 1; i < r->official_count; i++)
            for (uint32_t at : {GUEST_ENTRY_ASM, GUEST_ENTRY_TCS, GUEST_ENTRY_OPTION_FLAG})
                guest_write_u32(kRaceGuestEntries[i] + at, 1);
    } else if (r->exam_kind == 1) {
        // Every car of kind 1 gets its own word, 0x100 for car 0 and 0x101 for car 1, and a follow
        // index of 0 in place of the ring the table wrote.
        for (int32_t i = 0; i < r->official_count; i++) {
            guest_write_u32(kRaceGuestEntries[i] + GUEST_ENTRY_FOLLOW_INDEX, 0);
            guest_write_u32(kRaceGuestEntries[i] + GUEST_ENTRY_DRIVER_WORD, LICENCE_DRIVER_WORD + (uint32_t)i);
        }
    }
}

/* The course's database id, 10 when the index does not know it. */
void write_course_id(DiscVolume *volume, const char *label)
{
    uint64_t size = 0;
    void *index = disc_read_file(volume, RACE_COURSE_INDEX, &size);
    uint32_t id = 0;
    // The id is stored only when the lookup succeeds. With no index file or an unknown label, the
    // default written by the table stays in the context.
    if (index && db_label_to_id(index, size, label, &id))
        guest_write_u32(CTX(GUEST_CONTEXT_COURSE_ID), id);
    free(index);
    // The id is read back from the context, so the settings get the found id or the default alike.
    // This has to come after the race row is copied in, or the row's bytes could replace it.
    guest_write_u32(RACE_GUEST_SETTINGS + RACE_SETTINGS_COURSE_ID, guest_read_u32(CTX(GUEST_CONTEXT_COURSE_ID)));
}

/* A driver's gearbox and aids: aid level 2 with both ASM and TCS, 1 with
 * TCS alone, 0 otherwise (ASM alone reaches no aid). */
void write_driving_options(uint32_t entry, int32_t manual, int32_t assist_asm, int32_t assist_tcs)
{
    int level = assist_asm && assist_tcs ? 2 : assist_tcs ? 1 : 0;
    // Any non-zero choice is stored as exactly 1.
    guest_write_u32(entry + GUEST_ENTRY_MANUAL, manual != 0);
    guest_write_u32(entry + GUEST_ENTRY_ASM, level == 2);
    guest_write_u32(entry + GUEST_ENTRY_TCS, level != 0);
}

} // namespace

// Each step overrides parts of the one before, so the order matters: the table's defaults, the
// event, the examination's drivers, the course, the driving options, then the mode code. Returns 0
// with a message only when the event is refused.
int race_setup_first_phase(RaceSession *s, const RaceRequest *r, char *msg, size_t size)
{
    write_table(r);
    if (!write_event(r, msg, size))
        return 0;
    write_examination_drivers(r);

    char label[32];
    // The precision stops both the reading and the writing at 31 characters, so the label always
    // fits with its terminator.
    snprintf(label, sizeof label, "%.31s", r->course);
    write_course_id(s->volume, label);

    write_driving_options(kRaceGuestEntries[0], r->manual, r->assist_asm, r->assist_tcs);
    // The second car of a time trial takes the 16 bytes from car 0's gearbox word onward, so this
    // must run after car 0's options are written. The count of 2 makes sure that car is in the
    // race.
    if (r->time_trial && r->official_count == 2) {
        uint8_t words[16];
        guest_copy_out(words, kRaceGuestEntries[0] + GUEST_ENTRY_MANUAL, sizeof words);
        guest_copy_in(kRaceGuestEntries[1] + GUEST_ENTRY_MANUAL, words, sizeof words);
    }
    if (r->split_battle)
        write_driving_options(kRaceGuestEntries[1], r->manual_2p, r->assist_asm_2p, r->assist_tcs_2p);

    // Only codes 12 and 15 change the handler and the class, and they win over whatever the event
    // chose.
    if (r->mode_code == 12) {
        guest_write_u32(MODE(GUEST_MODE_VTABLE), MODE_HANDLER_PRACTICE);
        guest_set(RACE_GUEST_RACE, RACE_MODE_CLASS, RACE_CLASS_PRACTICE);
    } else if (r->mode_code == 15) {
        guest_write_u32(MODE(GUEST_MODE_VTABLE), MODE_HANDLER_MACHINE_TEST);
        guest_set(RACE_GUEST_RACE, RACE_MODE_CLASS, RACE_CLASS_MACHINE_TEST);
    }
    // Any non-zero code becomes the mode number, even one without a handler above; 0 keeps the
    // number already set.
    if (r->mode_code != 0)
        guest_write_i32(MODE(GUEST_MODE_NUMBER), r->mode_code);

    for (uint32_t k = 0; k < 4; k++)
        guest_write_u32(MODE(GUEST_MODE_SPECTATOR) + 4 * k, r->spectator != 0);
    // An imported context replaces the first and third of the four words just written: they become
    // 3, 1, 3, 1 for a spectator and 2, 0, 2, 0 otherwise.
    if (r->imported_context) {
        guest_write_u32(MODE(GUEST_MODE_SPECTATOR), r->spectator ? 3 : 2);
        guest_write_u32(MODE(GUEST_MODE_SPECTATOR) + 8, r->spectator ? 3 : 2);
    }
    guest_write_u32(MODE(GUEST_MODE_ORDINARY_RACE), r->ordinary_race != 0);
    return 1;
}

// Writes the first front and the first rear tyre of the wanted level into the car's setup. A side
// without a match keeps the part it had, and a car file that cannot be read changes nothing. The
// file buffer is released here with free.
void race_session_pick_tyres(uint32_t setup, uint32_t car_code, int32_t level, const SpecDbOps *ops)
{
    if (!ops || !ops->read_car_file)
        return;
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)ops->read_car_file(ops->db, (SpecCode)car_code, &size);
    if (!file)
        return;
    if (size >= 8) {
        // The stored count is limited by what the file can hold after its 8-byte header: 100 bytes
        // leave room for 5 records of 16, whatever the count says.
        uint64_t count = plat_read_u32le(file), room = (size - 8) / 16;
        int front = 0, rear = 0;
        for (uint64_t i = 0; i < count && i < room && !(front && rear); i++) {
            const uint8_t *e = file + 8 + 16 * i;
            uint64_t code = plat_read_u64le(e);
            // A record starts with an 8-byte part code, followed by its level in 4 bytes.
            if (plat_read_u32le(e + 8) != (uint32_t)level)
                continue;
            // The upper half of the code tells the kind of part, but the setup slot receives all
            // 64 bits.
            if (!front && code >> 32 == SPEC_FRONTTIRE) {
                guest_write_u64(setup + SLOT_PART_FRONTTIRE, code);
                front = 1;
            } else if (!rear && code >> 32 == SPEC_REARTIRE) {
                guest_write_u64(setup + SLOT_PART_REARTIRE, code);
                rear = 1;
            }
        }
    }
    free(file);
}
