/*
 * The race display's frame as the race overlay hands it to the display:
 * a race on the test disc with the guest values of the shown car set by
 * the test (steering, pit board, sign threshold, lap record, the limit
 * counter of car 0) and a licence test's counters and target times;
 * the field label's lines of a field with phantoms.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/config/app_hooks.h"
#include "platform/video.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"
#include "tests/ui/ui_window.h"

namespace {

// Its address doubles as the RaceHud handle. The hooks push to the global directly and don't look
// at the handle.
std::vector<HudFrame> frames;

// Only the font, place and words of a text are kept; its colour and the remaining argument are
// dropped.
struct TextCall {
    std::string font, text;
    float x, y;
};
std::vector<TextCall> texts;
/* the replay flag of every load of the race frame's colour correction */
std::vector<int> grades;
// What the fake colour correction load hands out; a test sets it before it draws.
int32_t grade_words[4];

/* A race display that keeps every frame it is asked to draw. */
struct DisplayHooks {
    // Empties only the frames. The texts, grades and grade words carry over from earlier tests, so
    // a test that reads them clears or sets them first.
    DisplayHooks()
    {
        frames.clear();
        RacePresentHooks h = {};
        h.hud_create = [](void *, DiscVolume *) { return (RaceHud *)&frames; };
        // Stores a copy of the frame, so the checks can read it after the overlay has returned.
        h.hud_draw = [](void *, RaceHud *, const HudFrame *f, float) { frames.push_back(*f); };
        h.hud_draw_text = [](void *, RaceHud *, const char *font, float x, float y, int32_t, const uint8_t *,
                             const char *text) {
            texts.push_back({font, text, x, y});
            return 1;
        };
        h.raceui_load_race_color_correction = [](void *, int replay, int32_t out[4]) {
            grades.push_back(replay);
            memcpy(out, grade_words, sizeof grade_words);
            return 1;
        };
        race_set_present_hooks(&h);
    }
    ~DisplayHooks() { race_set_present_hooks(nullptr); }
};

/* The frame the overlay draws now; fails the test without one. */
HudFrame drawn(RaceContext *c)
{
    // Emptied first, so the count below speaks of this one drawing.
    frames.clear();
    // What the overlay prints is swallowed. Google Test allows one capture of stdout at a time, so
    // each must be fetched before the next begins.
    testing::internal::CaptureStdout();
    race_draw_overlay(c);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frames.size(), 1u);
    // The expectation above doesn't stop the test, so an empty frame is returned where back()
    // would read from an empty vector.
    return frames.empty() ? HudFrame{} : frames.back();
}

void start_race(RaceContextPtr &c, int opponents)
{
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, opponents, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    // The steps come before any test writes to guest memory, so they can't overwrite the values
    // under test.
    for (int i = 0; i < 3; i++)
        race_step(c.c, 1.0 / 60.0);
}

TEST(RaceDisplay, TheFrameCarriesTheShownCarsGuestValues)
{
    RaceFlowDisc disc;
    DisplayHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c, 1);
    const RaceSession *s = race_session_of(c.c);
    uint32_t car = race_session_car_address(s, 0);
    ASSERT_NE(car, 0u);

    // Written straight into the car's guest record, with no race step between here and the
    // drawing; a step could replace the values.
    guest_write_f32(car + 1376, -0.5f);
    guest_write_u8(car + 1385, 2);
    guest_write_u32(car + 1820, 83456);
    guest_write_u16(car + 1810, 77);
    HudFrame f = drawn(c.c);
    EXPECT_FLOAT_EQ(f.steering, -0.5f);
    EXPECT_EQ(f.controller_kind, 2);
    EXPECT_EQ(f.best_time, 83456u);
    EXPECT_EQ(f.penalty_frames, 77);
    EXPECT_EQ(f.split_screen, 0);
    // The player and the one opponent.
    EXPECT_EQ(f.official_cars, 2);
    EXPECT_EQ(f.map_cars, 2);
    EXPECT_EQ(f.licence, 0) << "an arcade race is no licence test";
    for (uint32_t t : f.target_times)
        EXPECT_EQ(t, 0u);
    for (int i = 0; i < 2; i++) {
        float x, z;
        EXPECT_EQ(f.car_state[i], race_session_map_dot(s, i, &x, &z)) << i;
        EXPECT_FLOAT_EQ(f.car_x[i], x);
        EXPECT_FLOAT_EQ(f.car_z[i], z);
    }
    RaceCarStatus st;
    ASSERT_EQ(race_session_car_status(s, 0, &st), 1);
    EXPECT_EQ(f.start_length, st.context_value);
    EXPECT_EQ(f.meter_style, 0) << "the first view is the in-car one";

    // A record of zero stands for no lap and is shown as the largest time, not as 0.
    guest_write_u32(car + 1820, 0);
    EXPECT_EQ(drawn(c.c).best_time, 359999999u) << "no lap yet";
    // The 77 penalty frames are still in the car's record; the finished flag alone hides them.
    guest_write_u8(car + 1462, 1);
    EXPECT_EQ(drawn(c.c).penalty_frames, 0) << "car 0 finished";
}

TEST(RaceDisplay, ThePitBoardAndTheSignFollowTheirWindows)
{
    RaceFlowDisc disc;
    DisplayHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c, 0);
    uint32_t car = race_session_car_address(race_session_of(c.c), 0);
    // The board shows when bit 0x100 is set and the timer lies from 90 to 645, both ends included.
    // The rows sit on each edge and one step outside it. 0x0FF sets every lower bit but not the
    // one that counts, and 0xFFFF is out of the window whether read as 65535 or as -1.
    const struct {
        uint16_t flags, timer;
        int32_t shown;
    } boards[] = {
        {0x100, 90, 1}, {0x100, 645, 1}, {0x100, 89, 0}, {0x100, 646, 0}, {0x0FF, 300, 0}, {0x101, 0xFFFF, 0},
    };
    for (const auto &k : boards) {
        guest_write_u16(car + 1468, k.flags);
        guest_write_u16(car + 1470, k.timer);
        EXPECT_EQ(drawn(c.c).refuelling, k.shown) << std::hex << k.flags << " " << std::dec << k.timer;
    }
    const float nan = std::nanf("");
    // With float_on set, the sign shows from the threshold upwards, and a NaN on either side hides
    // it. Without it the threshold of 9 is ignored and the limit comes from units: 2 gives 200000,
    // so 199900 is too little, and 0 lets a value of 0 through but not -1.
    const struct {
        uint8_t float_on;
        float threshold;
        uint8_t units;
        float value;
        int32_t code;
    } signs[] = {
        {1, 3.0f, 0, 3.0f, 2},  {1, 3.0f, 0, 2.99f, 0}, {1, nan, 0, 3.0f, 0},        {1, 3.0f, 0, nan, 0},
        {0, 9.0f, 2, 2.0e5f, 2}, {0, 9.0f, 2, 1.999e5f, 0}, {0, 9.0f, 0, 0.0f, 2}, {0, 9.0f, 0, -1.0f, 0},
    };
    for (const auto &k : signs) {
        // The switch, the threshold and the units sit at fixed guest addresses; only the compared
        // value belongs to the car.
        guest_write_u8(0x620DA4, k.float_on);
        guest_write_f32(0x620340, k.threshold);
        guest_write_u8(0x620DB0, k.units);
        guest_write_f32(car + 1764, k.value);
        EXPECT_EQ(drawn(c.c).sign0_code, k.code) << (int)k.float_on << " " << k.threshold << " " << k.value;
    }
}

TEST(RaceDisplay, ALicenceTestShowsItsCountersAndTargetTimes)
{
    RaceFlowDisc disc;
    DisplayHooks hooks;
    RaceContextPtr c(disc.path);
    std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
    // Minutes and seconds are single bytes, and the milliseconds are a 16-bit number with its low
    // byte first: 345 is stored as 0x59, 0x01. Together they make 60000 + 2000 + 345 = 62345.
    row[118] = 1, row[119] = 2, row[26] = 345 & 0xFF, row[27] = 345 >> 8; /* 1'02"345 */
    // This is the third target time. The second is left at zero in the row, which the frame
    // reports as 359999999, one millisecond short of a hundred hours.
    row[122] = 0, row[123] = 59, row[30] = 999 & 0xFF, row[31] = 999 >> 8; /* 0'59"999 */
    row[0x3E] = 1; /* the licence's one car */
    RaceRequest r = disc.disc.request(1);
    // The request points into the vector, so row has to outlive the start of the race.
    r.race_row = row.data();
    r.exam_kind = 1;
    char msg[256];
    ASSERT_EQ(race_start_prepared(c.c, &r, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    race_step(c.c, 1.0 / 60.0);
    uint32_t race = race_session_guest_race(race_session_of(c.c));
    // Negative on purpose: the count must come through as a signed 16-bit value.
    guest_write_i16(race + 65596, -3);
    guest_write_u8(race + 63582, 5);
    // The limit is in seconds and the counter in frames at 60 a second; what is left is rounded
    // down. 30 seconds less 90 frames is 28.5, shown as 28, and 255 less one frame gives 254. If
    // either is zero the result is -1, which differs from the 0 of a limit just used up.
    const struct {
        uint8_t limit;
        int16_t counted;
        int32_t left;
    } limits[] = {{30, 90, 28}, {30, 0, -1}, {0, 90, -1}, {1, 60, 0}, {255, 1, 254}};
    for (const auto &k : limits) {
        guest_write_u8(race + 63580, k.limit);
        guest_write_i16(race + 65598, k.counted);
        HudFrame f = drawn(c.c);
        EXPECT_EQ(f.licence, 1);
        EXPECT_EQ(f.keep_leader, k.left) << (int)k.limit << " " << k.counted;
        EXPECT_EQ(f.pylon_count, -3);
        EXPECT_EQ(f.pylon_total, 5);
        EXPECT_EQ(f.several_cars, 0) << "one car";
        EXPECT_EQ(f.target_times[0], 62345u);
        EXPECT_EQ(f.target_times[1], 359999999u);
        EXPECT_EQ(f.target_times[2], 59999u);
    }
}

/* A failed licence test's finish: the race frame is neither graded nor
 * covered by the display (a black screen stands behind the result),
 * until then and for any other award as usual. */
TEST(RaceDisplay, AFailedLicenceTestShowsNoGradeAndNoDisplayOnceFinished)
{
    RaceFlowDisc disc;
    DisplayHooks hooks;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    race_step(c.c, 1.0 / 60.0);
    // DisplayHooks leaves this list alone, so loads from earlier tests are dropped here.
    grades.clear();
    drawn(c.c);
    EXPECT_EQ(grades, std::vector<int>{0}) << "a live race loads the race's correction";
    // The same context then starts the licence test, so the arcade race is ended first.
    race_end(c.c);

    std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
    row[0x3E] = 1;
    RaceRequest r = disc.disc.request(1);
    r.race_row = row.data();
    r.exam_kind = 1;
    char text[256];
    ASSERT_EQ(race_start_prepared(c.c, &r, text, sizeof text), 1) << text;
    ASSERT_EQ(race_load_scene(c.c), 1);
    race_step(c.c, 1.0 / 60.0);
    const RaceSession *s = race_session_of(c.c);
    uint32_t car = race_session_car_address(s, 0);
    // The award is not in the race record itself but in the context whose guest address the record
    // holds.
    uint32_t context = guest_get(race_session_guest_race(s), RACE_CONTEXT);
    ASSERT_NE(car, 0u);
    ASSERT_NE(context, 0u);
    // Both the grade and the display go only when the car has finished and the award is 0 or -1.
    // An award of 0 alone isn't enough, since it is also there while driving, and -2 counts as
    // undecided.
    const struct {
        int32_t award;
        uint8_t finished;
        int shown;
    } cases[] = {
        {0, 0, 1},  /* still driving */
        {-2, 1, 1}, /* finished, the award not decided yet */
        {0, 1, 0},  {-1, 1, 0}, {1, 1, 1}, {3, 1, 1},
    };
    for (const auto &k : cases) {
        guest_write_i32(context + GUEST_CONTEXT_EXAM, k.award);
        guest_write_u8(car + 1462, k.finished);
        grades.clear();
        // The helper drawn() can't be used here, because it expects exactly one frame and some of
        // these rows want none.
        frames.clear();
        testing::internal::CaptureStdout();
        race_draw_overlay(c.c);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(grades.size(), (size_t)k.shown) << k.award << " " << (int)k.finished;
        EXPECT_EQ(frames.size(), (size_t)k.shown) << k.award << " " << (int)k.finished;
    }
}

/* A grade whose key's first byte 1 swaps red and blue. */
int swap_grade(void *, const uint8_t key[16], uint8_t tone[768], uint8_t matrix[9])
{
    // In these matrices 128 stands for one. The first row takes red from blue and the last takes
    // blue from red, so 200, 100, 50 becomes 50, 100, 200.
    static const uint8_t swap[9] = {0, 0, 128, 0, 128, 0, 128, 0, 0};
    static const uint8_t same[9] = {128, 0, 0, 0, 128, 0, 0, 0, 128};
    // A straight tone curve for all three channels, so that any change of colour comes from the
    // matrix.
    for (int i = 0; i < 256; i++)
        tone[i * 3] = tone[i * 3 + 1] = tone[i * 3 + 2] = (uint8_t)i;
    memcpy(matrix, key[0] == 1 ? swap : same, 9);
    return 1;
}

/* The overlay over an orange race frame; the pixel at x, y. */
std::vector<int> overlay_pixel(RaceContext *c, const std::vector<std::pair<int, int>> &at)
{
    video_begin_frame();
    video_set_virtual_screen(640.0f, 448.0f);
    static const uint8_t orange[4] = {200, 100, 50, 255};
    video_draw_quad(nullptr, 0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 0.0f, 1.0f, 1.0f, orange);
    // The orange has to be in the frame before the overlay starts, since the grade works on what
    // is already drawn.
    video_flush_quads();
    testing::internal::CaptureStdout();
    race_draw_overlay(c);
    testing::internal::GetCapturedStdout();
    video_flush_quads();
    int w = 0, h = 0;
    uint8_t *pixels = video_read_frame(&w, &h);
    video_end_frame();
    // Three channel values for each point, one after another. The points are pixels of the frame
    // read back, not units of the virtual screen, and a point outside the picture gives -1 for
    // each channel.
    std::vector<int> out;
    for (auto [x, y] : at)
        for (int ch = 0; ch < 3; ch++)
            out.push_back(pixels && x < w && y < h ? pixels[((size_t)y * (size_t)w + (size_t)x) * 4 + (size_t)ch] : -1);
    free(pixels);
    return out;
}

/* The race's colour correction over the frame drawn, through the
 * registered grade; a failed licence test's finish leaves the frame
 * ungraded under an opaque black screen. */
TEST(RaceDisplayDrawn, TheFrameIsGradedUntilAFailedLicenceTestIsOver)
{
    ASSERT_EQ(ui_test_window_open(), 0);
    VideoGradeHooks grade = {nullptr, swap_grade};
    video_set_grade_hooks(&grade);
    {
        // The inner block destroys the context and the display hooks before the grade hooks are
        // removed and the window is closed.
        RaceFlowDisc disc;
        DisplayHooks hooks;
        RaceContextPtr c(disc.path);
        std::string msg;
        ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
        ASSERT_EQ(race_load_scene(c.c), 1);
        race_step(c.c, 1.0 / 60.0);
        // The words are global, so they are set here rather than relied on.
        memset(grade_words, 0, sizeof grade_words);
        EXPECT_EQ(overlay_pixel(c.c, {{320, 200}}), (std::vector<int>{200, 100, 50})) << "all-zero words: as drawn";
        // On a little-endian machine the word 1 has 1 as its first byte, which is what swap_grade
        // looks for.
        grade_words[0] = 1;
        EXPECT_EQ(overlay_pixel(c.c, {{320, 200}, {4, 4}}), (std::vector<int>{50, 100, 200, 50, 100, 200}));
        race_end(c.c);

        std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
        row[0x3E] = 1;
        RaceRequest r = disc.disc.request(1);
        r.race_row = row.data();
        r.exam_kind = 1;
        char text[256];
        ASSERT_EQ(race_start_prepared(c.c, &r, text, sizeof text), 1) << text;
        ASSERT_EQ(race_load_scene(c.c), 1);
        race_step(c.c, 1.0 / 60.0);
        const RaceSession *s = race_session_of(c.c);
        uint32_t context = guest_get(race_session_guest_race(s), RACE_CONTEXT);
        // The award already counts as failed here, but the car hasn't finished, so the grade
        // stays.
        guest_write_i32(context + GUEST_CONTEXT_EXAM, 0);
        EXPECT_EQ(overlay_pixel(c.c, {{320, 200}}), (std::vector<int>{50, 100, 200})) << "still driving";
        guest_write_u8(race_session_car_address(s, 0) + 1462, 1);
        // Nine zeros are three points of three channels. The points lie in the middle and near two
        // opposite corners, so a black quad that is too small would be noticed.
        EXPECT_EQ(overlay_pixel(c.c, {{320, 200}, {4, 4}, {636, 476}}), std::vector<int>(9, 0)) << "failed: black";
        // The car is still marked finished; only the award changes, and the graded picture
        // returns.
        guest_write_i32(context + GUEST_CONTEXT_EXAM, 1);
        EXPECT_EQ(overlay_pixel(c.c, {{320, 200}}), (std::vector<int>{50, 100, 200})) << "passed";
        race_end(c.c);
    }
    video_set_grade_hooks(nullptr);
    ui_test_window_close();
}

TEST(RaceDisplay, TheFieldLabelListsTheFieldInItsLayout)
{
    RaceHooks race_hooks;
    RaceDisc disc;
    std::string path = race_disc_with_phantoms(disc, 20);
    PhantomsOn on;
    DisplayHooks hooks;
    RaceContextPtr c(path);
    // The two rows sit on either side of a change of layout. Twenty cars give a heading and 19
    // names, with the official car left out; 21 give a heading, the official car and 20 phantoms,
    // 22 lines in a smaller font. An empty text means that only the font and the place are
    // checked.
    const struct {
        int field;
        std::vector<TextCall> some; /* the heading, then a few names where they go */
        size_t lines;
    } cases[] = {
        {20,
         {{"hm_16#1*86,88", "Field: 20 cars - 19 extra", 46, 2},
          {"hm_16#1*70,70", "", 46, 18},
          {"hm_16#1*70,70", "", 330, 18},
          {"hm_16#1*70,70", "", 46, 153}},
         20},
        {21,
         {{"hm_16#1*70,70", "Field: 21 cars", 12, 2},
          {"hm_16#1*45,45", "", 12, 18},
          {"hm_16#1*45,45", "", 12, 63},
          {"hm_16#1*45,45", "", 168, 18},
          {"hm_16#1*45,45", "", 480, 36}},
         22},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.field);
        // Has to come before the start, as it sets the size of the next field.
        race_set_next_field_size(k.field);
        std::string msg;
        testing::internal::CaptureStderr();
        int ok = start_arcade(c.c, 0, &msg);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(ok, 1) << msg;
        texts.clear();
        // Called too early on purpose. The list must still be empty afterwards, so the count below
        // holds only the lines of the second call.
        race_draw_field_label(c.c);
        EXPECT_TRUE(texts.empty()) << "no label before the scene is ready";
        ASSERT_EQ(race_load_scene(c.c), 1);
        race_draw_field_label(c.c);
        ASSERT_EQ(texts.size(), k.lines);
        const RaceSession *s = race_session_of(c.c);
        EXPECT_EQ(texts[0].text, k.some[0].text);
        for (const auto &want : k.some) {
            bool found = false;
            // An entry without a text may match any line but the first, so the heading can't pass
            // for a name.
            for (size_t i = 0; i < texts.size(); i++)
                found |= texts[i].font == want.font && texts[i].x == want.x && texts[i].y == want.y &&
                         (!want.text.empty() || i > 0);
            EXPECT_TRUE(found) << want.font << " at " << want.x << "," << want.y;
        }
        /* names in order: the official car first in the big field, then the
         * phantoms */
        size_t first = k.field > 20 ? 2 : 1;
        for (int i = 0; i + first < texts.size(); i++)
            EXPECT_EQ(texts[i + first].text, race_session_phantom_name(s, i)) << i;
        // The next row starts another race on the same context.
        race_end(c.c);
    }
}

} // namespace
