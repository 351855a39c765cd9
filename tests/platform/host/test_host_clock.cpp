/*
 * Checks the conversion of seconds since 1970 into a local date and a local clock time. Each test
 * walks a table of zone, seconds and expected fields: it sets the zone, converts, and compares.
 * The zone is state of the whole process, so both tests put UTC0 back at their end.
 */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

namespace {

void use_time_zone(const char *zone)
{
#ifdef _WIN32
    _putenv_s("TZ", zone);
    // The C library keeps the zone it has read; this call makes it read TZ again.
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

TEST(HostClock, LocalDatesFollowTheTimeZone)
{
    // TZ offsets count westward: EST5 lies five hours behind UTC, so second 0 is still 31 December
    // 1969, and JST-9 lies nine ahead.
    const struct {
        const char *zone;
        int64_t seconds;
        int32_t year, month, day;
    } cases[] = {
        {"UTC0", 0, 1970, 1, 1},
        {"EST5", 0, 1969, 12, 31},
        {"UTC0", 1798416000, 2026, 12, 28},
        {"UTC0", 1709249400, 2024, 2, 29},
        {"JST-9", 1709249400, 2024, 3, 1},
    };
    for (const auto &c : cases) {
        use_time_zone(c.zone);
        int32_t year = -1, month = -1, day = -1;
        ASSERT_TRUE(plat_local_date(c.seconds, &year, &month, &day)) << c.zone << " " << c.seconds;
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
    }
    /* a time no calendar holds clears the date */
    int32_t year = -1, month = -1, day = -1;
    EXPECT_FALSE(plat_local_date(INT64_MAX, &year, &month, &day));
    // The OR is 0 only when all three fields are 0; fields left at -1 would show.
    EXPECT_EQ(year | month | day, 0);
    EXPECT_TRUE(plat_local_date(0, nullptr, nullptr, nullptr));
    use_time_zone("UTC0");
}

TEST(HostClock, LocalClockTimesFollowTheTimeZone)
{
    const struct {
        const char *zone;
        int64_t seconds;
        int32_t hour, minute;
    } cases[] = {
        {"UTC0", 0, 0, 0},
        {"EST5", 0, 19, 0},
        {"UTC0", 1709249400, 23, 30},
        {"JST-9", 1709249400, 8, 30},
        {"IST-5:30", 59, 5, 30},
    };
    // In the last case 59 seconds plus 5:30 is 5:30:59; the seconds are dropped, not rounded up to
    // minute 31.
    for (const auto &c : cases) {
        use_time_zone(c.zone);
        int32_t hour = -1, minute = -1;
        ASSERT_TRUE(plat_local_clock(c.seconds, &hour, &minute)) << c.zone << " " << c.seconds;
        EXPECT_EQ(hour, c.hour) << c.zone << " " << c.seconds;
        EXPECT_EQ(minute, c.minute) << c.zone << " " << c.seconds;
    }
    int32_t hour = -1, minute = -1;
    EXPECT_FALSE(plat_local_clock(INT64_MAX, &hour, &minute));
    EXPECT_EQ(hour | minute, 0);
    use_time_zone("UTC0");
}

} // namespace
