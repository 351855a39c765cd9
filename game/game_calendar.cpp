/*
 * game_calendar.cpp: the career calendar. Days count from 1 January 2000
 * in the proleptic Gregorian calendar (day numbers fit 32 bits), game days
 * from 2 April 2005 (day 1918), and week day 0 is Sunday. Also the console
 * diary history kept in calendar.original_events.
 */
#include "game/game_local.h"

#include <string.h>

/* days from 1 January 1970 to 1 January 2000 */
enum { CALENDAR_EPOCH_FROM_1970 = 10957 };

// Counts in years that start on 1 March, which puts the leap day at the end of the year, so the
// month lengths before it never change. For 1 January 2000 it gets y 1999, era 4, yoe 399, doy 306
// and doe 146037, and returns 10957, the value of CALENDAR_EPOCH_FROM_1970.
static int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    // January and February belong to the year that began the March before.
    y -= m <= 2;
    // C++ division truncates toward zero, so negative years are shifted first to round down: year
    // -1 must land in era -1, not era 0, to keep yoe within 0..399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // The month becomes 0 for March up to 11 for February, and (153 * month + 2) / 5 is the number
    // of days before it: April gives 155 / 5 = 31.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the distance from 1 March of year 0 to 1
    // January 1970.
    return era * 146097 + doe - 719468;
}

static int leap_year(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Returns 1 and sets *out only for a date that exists; on failure *out is untouched, so callers
// must test the result before they use the day.
static int game_date_to_day(int64_t year, int64_t month, int64_t day, int64_t *out)
{
    static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    /* years beyond these give day numbers past 32 bits */
    if (year < -5000000 || year > 5000000 || month < 1 || month > 12 || day < 1)
        return 0;
    // The comparison adds 1 to February's 28 in a leap year, so 29 February 2000 passes and 29
    // February 1900 fails. The month was checked above, which keeps the table index in range.
    if (day > kDays[month - 1] + (month == 2 && leap_year(year)))
        return 0;
    int64_t n = days_from_civil(year, month, day) - CALENDAR_EPOCH_FROM_1970;
    if (n < INT32_MIN || n > INT32_MAX)
        return 0;
    *out = n;
    return 1;
}

// The inverse of days_from_civil, with the same March years and eras. It checks nothing itself;
// calendar_day_arg has already limited the day to 32 bits.
static void game_day_to_date(int64_t day, int64_t *year, int64_t *month, int64_t *mday)
{
    int64_t z = day + CALENDAR_EPOCH_FROM_1970 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365. The last term matters on the final
    // day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, while 146000 would give 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Turns the day of the March year back into a month index: doy 306 gives 1532 / 153 = 10,
    // which is January, and the year below then goes up by one.
    int64_t mp = (5 * doy + 2) / 153;
    *mday = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = yoe + era * 400 + (*month <= 2);
}

static int game_week_day(int64_t day)
{
    /* 1 January 2000 was a Saturday */
    int64_t w = (day + 6) % 7;
    // The remainder is negative for days before the epoch, so it is moved into 0..6: day -7 gives
    // -1 and then 6, a Saturday like day 0.
    return (int)(w < 0 ? w + 7 : w);
}

/* Three numbers as a date: either three arguments or one array of three. */
static int calendar_date_args(int32_t argc, const AdhocValue *argv, int64_t *out_day)
{
    AdhocValue parts[3];
    // Arguments past the third are ignored here, while the array form needs exactly one argument.
    if (argc >= 3) {
        parts[0] = argv[0];
        parts[1] = argv[1];
        parts[2] = argv[2];
    } else {
        AdhocObject *array = argc == 1 ? adhoc_as_object(&argv[0], ADHOC_KIND_ARRAY) : nullptr;
        if (!array || adhoc_array_length(array) != 3)
            return 0;
        for (int i = 0; i < 3; i++)
            adhoc_array_get(&parts[i], array, i);
    }
    for (int i = 0; i < 3; i++)
        if (!adhoc_is_number(&parts[i]))
            return 0;
    return game_date_to_day(game_value_i64(&parts[0]), game_value_i64(&parts[1]), game_value_i64(&parts[2]), out_day);
}

static int calendar_day_arg(int32_t argc, const AdhocValue *argv, int64_t *out)
{
    if (argc < 1 || !adhoc_is_number(&argv[0]))
        return 0;
    int64_t day = game_value_i64(&argv[0]);
    // The 32-bit limit also means that the offsets added later cannot overflow the 64-bit sums.
    if (day < INT32_MIN || day > INT32_MAX)
        return 0;
    *out = day;
    return 1;
}

// These values double as indexes into kNames in game_bind_calendar_natives, so both lists must
// keep the same order.
enum { CAL_DATE_TO_DAY, CAL_DAY_TO_DATE, CAL_DAY_TO_GAME_DAY, CAL_GAME_DAY_TO_DAY, CAL_DAY_TO_WEEK_DAY };

static int32_t calendar_native(AdhocContext *vm, AdhocObject *, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    int64_t day;
    // The data pointer holds the operation number itself and is never dereferenced. A case that
    // rejects its arguments breaks out of the switch to the shared error at the end.
    switch ((int)(intptr_t)data) {
    case CAL_DATE_TO_DAY:
        if (!calendar_date_args(argc, argv, &day))
            break;
        adhoc_make_int(out, day);
        return 0;
    case CAL_DAY_TO_DATE: {
        if (!calendar_day_arg(argc, argv, &day))
            break;
        int64_t parts[3];
        game_day_to_date(day, &parts[0], &parts[1], &parts[2]);
        AdhocObject *array = adhoc_new_array(vm);
        for (int64_t part : parts) {
            AdhocValue v;
            adhoc_make_int(&v, part);
            adhoc_array_push(vm, array, &v);
        }
        adhoc_make_object_value(out, array);
        return 0;
    }
    case CAL_DAY_TO_GAME_DAY:
        if (!calendar_day_arg(argc, argv, &day))
            break;
        // Days before the start of the game give negative game days, which are not an error.
        adhoc_make_int(out, day - GAME_DAY_OF_GAME_START);
        return 0;
    case CAL_GAME_DAY_TO_DAY:
        // The sum is checked as well, so that the result is again a day number that the other
        // natives accept.
        if (!calendar_day_arg(argc, argv, &day) || day + GAME_DAY_OF_GAME_START > INT32_MAX)
            break;
        adhoc_make_int(out, day + GAME_DAY_OF_GAME_START);
        return 0;
    case CAL_DAY_TO_WEEK_DAY:
        if (!calendar_day_arg(argc, argv, &day))
            break;
        adhoc_make_int(out, game_week_day(day));
        return 0;
    }
    return adhoc_error(vm, "invalid calendar date");
}

void game_bind_calendar_natives(AdhocContext *vm, AdhocObject *cls)
{
    static const char *const kNames[] = {"dateToDay", "dayToDate", "dayToGameDay", "gameDayToDay", "dayToWeekDay"};
    if (!vm || !cls)
        return;
    // The count is written by hand: a new operation needs an enum value, a name at the same index
    // and a larger bound here.
    for (int i = 0; i < 5; i++)
        game_bind_native(vm, cls, kNames[i], calendar_native, (void *)(intptr_t)i, cls);
}

/* today of a calendar object as three int values, or 0 */
static int calendar_today_ints(AdhocContext *vm, AdhocObject *calendar, int require_ints, int64_t parts[3])
{
    AdhocObject *today = game_array_member(vm, calendar, "today");
    if (!today || adhoc_array_length(today) != 3)
        return 0;
    for (int i = 0; i < 3; i++) {
        AdhocValue v;
        adhoc_array_get(&v, today, i);
        // game_calendar_event insists on integers, while game_today takes any number. On failure
        // some of parts may already be written.
        if (require_ints ? !game_value_is_int(&v) : !adhoc_is_number(&v))
            return 0;
        parts[i] = game_value_i64(&v);
    }
    return 1;
}

int game_today(AdhocContext *vm, AdhocObject *game, int64_t *out_day, int32_t *out_packed)
{
    int64_t parts[3];
    AdhocObject *calendar = game_object_member(vm, game, "calendar");
    if (!calendar || !calendar_today_ints(vm, calendar, 0, parts) ||
        !game_date_to_day(parts[0], parts[1], parts[2], out_day))
        return 0;
    // Packs the year into bits 0..15, the month into 16..23 and the day into 24..31: 2 April 2005
    // becomes 0x020407D5. Only the low 16 bits of the year survive.
    if (out_packed)
        *out_packed = (int32_t)((uint32_t)(parts[0] & 0xFFFF) | (uint32_t)parts[1] << 16 | (uint32_t)parts[2] << 24);
    return 1;
}

// Returns 1 with the 16 bytes of the day asked for, 0 when the history has no entry for it, and -1
// for bad input or malformed data. After -1, out may be partly filled.
int game_calendar_event(AdhocContext *vm, AdhocObject *calendar, int32_t argc, const AdhocValue *argv,
                        uint8_t out[16])
{
    int64_t today_parts[3], today, asked;
    if (!vm || !calendar || !out || !core_calendar() || !calendar_today_ints(vm, calendar, 1, today_parts) ||
        !game_date_to_day(today_parts[0], today_parts[1], today_parts[2], &today))
        return -1;
    // With fewer than three arguments the day asked for is today, so n is 0 and the answer is 0
    // unless the history is malformed.
    asked = today;
    if (argc >= 3) {
        for (int i = 0; i < 3; i++)
            if (!game_value_is_int(&argv[i]))
                return -1;
        if (!game_date_to_day(argv[0].payload.i, argv[1].payload.i, argv[2].payload.i, &asked))
            return -1;
    }
    int64_t n = today - asked;
    AdhocValue member;
    int32_t length = 0;
    AdhocObject *events = nullptr;
    // A missing or nil history counts as empty, but a member of another type is an error.
    if (adhoc_get_member(vm, calendar, "original_events", &member) && member.tag != ADHOC_NIL) {
        events = adhoc_as_object(&member, ADHOC_KIND_ARRAY);
        if (!events)
            return -1;
        length = adhoc_array_length(events);
    }
    if (n <= 0 || n > length)
        return 0;
    AdhocValue entry_value;
    // The last entry belongs to yesterday and older days lie before it. With 10 entries, n = 1
    // reads index 9 and n = 10 reads index 0; today and later dates were turned away above.
    adhoc_array_get(&entry_value, events, (int32_t)(length - n));
    AdhocObject *entry = adhoc_as_object(&entry_value, ADHOC_KIND_ARRAY);
    if (!entry || adhoc_array_length(entry) != 16)
        return -1;
    for (int i = 0; i < 16; i++) {
        AdhocValue v;
        adhoc_array_get(&v, entry, i);
        if (!adhoc_is_number(&v))
            return -1;
        out[i] = (uint8_t)game_value_i64(&v);
    }
    return 1;
}
